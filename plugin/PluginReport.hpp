#pragma once
// The text of a report the plug-in sends the host (PluginBase::NotifyHost): a first line
// "mxfxmp-report 1", then one "key: value" line per fact, in the order added. Keys and the
// meaning of each are documented in plugin/include/mxfxmp/plugin.h.

#include <cstdint>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

class PluginReport {
public:
    PluginReport() : text_("mxfxmp-report 1\n") {}

    // A value's line ends are replaced by spaces: one fact, one line.
    PluginReport& Add(std::string_view key, std::string_view value);
    PluginReport& Add(std::string_view key, std::uint64_t value);

    const std::string& Text() const noexcept { return text_; }

private:
    std::string text_;
};

} // namespace XMP_PLUGIN
