// The executable's path on Windows: GetModuleFileNameW of the process's own module.
#ifdef _WIN32

#include "mxfaccess/ExecutablePath.hpp"

#include <windows.h>

namespace XMP_PLUGIN {

std::optional<std::u16string> QueryExecutablePath() {
    wchar_t buffer[kExecutablePathUnits];
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(kExecutablePathUnits));
    // A full buffer means the path was cut short.
    if (n == 0 || n >= kExecutablePathUnits) return std::nullopt;
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), n);
}

} // namespace XMP_PLUGIN

#endif
