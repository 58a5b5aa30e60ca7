#pragma once
// Reports the plug-in sends through the notifier ("mxfxmp-report 1" and "key: value" lines), as
// the host reads them, and the lines it prints for the user from them.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/PluginHost.hpp"

namespace mxfxmp::host {

struct ReportFields {
    std::int32_t code = 0;
    std::vector<std::pair<std::string, std::string>> fields; // in the order sent

    // The first value of a key.
    std::optional<std::string> Value(std::string_view key) const;
    // Every value of a key, in order ("changed" comes once per property).
    std::vector<std::string> Values(std::string_view key) const;
};

// Nothing when the notice is not a report of this form (an error the notifier carried instead).
std::optional<ReportFields> ParseReport(const PluginNotice& notice);

// The reports of one code among an instance's notices, in order.
std::vector<ReportFields> ReportsOf(const std::vector<PluginNotice>& notices, std::int32_t code);

// What an update report says, for the user: "MXF file: AS-11 metadata rewritten in place in the
// header partition (1,234 bytes written)" and the properties whose items changed. Only what the
// report states is said.
std::vector<std::string> DescribeUpdate(const ReportFields& report);

// What a restore or recovery report (901) says.
std::string DescribeRestore(const ReportFields& report);

// What a read warning (902) says: its cause and the offset it names, or a plain sentence when it
// gives none.
std::string DescribeReadWarning(const ReportFields& report);

} // namespace mxfxmp::host
