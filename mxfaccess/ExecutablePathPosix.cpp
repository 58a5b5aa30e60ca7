// The executable's path on Linux: the /proc/self/exe link, converted to UTF-16.
#ifndef _WIN32

#include "mxfaccess/ExecutablePath.hpp"
#include "sdk/foundation/UnicodeConversions.hpp"

#include <unistd.h>

#include <vector>

namespace XMP_PLUGIN {

std::optional<std::u16string> QueryExecutablePath() {
    // UTF-8 needs at most 3 bytes per UTF-16 unit, so a larger buffer than that cannot
    // hold a path that would still fit in kExecutablePathUnits units.
    std::vector<char> buffer(kExecutablePathUnits * 3 + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::nullopt;
    try {
        std::u16string path = orvcore::utility::ConvertUTF8ToUTF16(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        if (path.size() >= kExecutablePathUnits) return std::nullopt;
        return path;
    } catch (const orvcore::utility::UnicodeConversionError&) {
        return std::nullopt;
    }
}

} // namespace XMP_PLUGIN

#endif
