#pragma once
// The text of a report the plug-in hands its host through the error notifier: a first line
// naming the form and its version, then one "key: value" line per fact. Values never hold a line
// break (one is turned into a space), so every line of a report is one fact.

#include <cstdint>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

// Notification codes of the reports (severity 0).
inline constexpr std::int32_t kReportUpdate = 900;
inline constexpr std::int32_t kReportRecovery = 901;
inline constexpr std::int32_t kReportReadWarning = 902;

class ReportText {
public:
    ReportText() : text_("mxfxmp-report 1\n") {}

    ReportText& add(std::string_view key, std::string_view value)
    {
        text_.append(key).append(": ");
        for (const char c : value) text_.push_back(c == '\n' || c == '\r' ? ' ' : c);
        text_.push_back('\n');
        return *this;
    }
    ReportText& add(std::string_view key, std::uint64_t value) { return add(key, std::to_string(value)); }

    const std::string& str() const { return text_; }

private:
    std::string text_;
};

} // namespace XMP_PLUGIN
