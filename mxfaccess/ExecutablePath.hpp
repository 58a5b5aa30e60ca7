#pragma once
// Where the shared dictionary lives: "Dictionaries/mxf_file.bin" in the folder of the
// host's executable. Asking the system for the executable's path is the one platform
// dependent step; it lives in ExecutablePathPosix.cpp and ExecutablePathWindows.cpp.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

// Paths are limited to this many UTF-16 units, terminator included, as the
// system buffer they are read into.
inline constexpr std::size_t kExecutablePathUnits = 1024;

#ifdef _WIN32
inline constexpr char16_t kPathSeparator = u'\\';
inline constexpr std::u16string_view kSharedDictionaryRelativePath = u"Dictionaries\\mxf_file.bin";
#else
inline constexpr char16_t kPathSeparator = u'/';
inline constexpr std::u16string_view kSharedDictionaryRelativePath = u"Dictionaries/mxf_file.bin";
#endif

// The full path of the running executable, or nullopt when the system cannot give it
// whole (the call failed, or the path does not fit kExecutablePathUnits units).
std::optional<std::u16string> QueryExecutablePath();

// The shared dictionary's path beside `executable`, or an empty string when there is
// no executable path, the path has no separator, it is kExecutablePathUnits units or
// longer (cut short), or the result would not fit kExecutablePathUnits units.
std::u16string DictionaryPathBesideExecutable(const std::optional<std::u16string>& executable);

} // namespace XMP_PLUGIN
