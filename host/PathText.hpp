#pragma once
// Paths as the UTF-8 text that the plug-in, the command line and messages use. On Windows a
// path is wide and its narrow form is not UTF-8, so every crossing goes through these two.

#include <filesystem>
#include <string>
#include <string_view>

namespace mxfxmp::host {

inline std::string Utf8Path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path PathFromUtf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace mxfxmp::host
