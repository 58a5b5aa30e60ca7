// Building the text of a report.

#include "plugin/PluginReport.hpp"

namespace XMP_PLUGIN {

// Appends each fact to text_ as one line and returns the report, so that calls can be chained.
PluginReport& PluginReport::Add(std::string_view key, std::string_view value)
{
    text_.append(key);
    text_.append(": ");
    for (const char c : value)
        text_.push_back(c == '\n' || c == '\r' ? ' ' : c);
    text_.push_back('\n');
    return *this;
}

PluginReport& PluginReport::Add(std::string_view key, std::uint64_t value)
{
    // The temporary string outlives the call, so the view stays valid.
    return Add(key, std::string_view(std::to_string(value)));
}

} // namespace XMP_PLUGIN
