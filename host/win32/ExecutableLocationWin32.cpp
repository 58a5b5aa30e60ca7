// The executable's folder from GetModuleFileNameW, whose buffer grows until the path fits:
// a cut-short path is not always terminated, so only the returned count is trusted.

#include "host/ExecutableLocation.hpp"

#include "host/HostError.hpp"
#include "host/win32/WideText.hpp"

#include <windows.h>

#include <string>

namespace mxfxmp::host {

std::filesystem::path ExecutableDirectory()
{
    // The longest path Windows supports is 32767 units.
    constexpr std::size_t kLongestPath = 32768;
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            throw HostError("finding the host executable", win32::SystemMessage(GetLastError()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() >= kLongestPath)
            throw HostError("finding the host executable", "its path is too long");
        path.resize(path.size() * 2);
    }
    return std::filesystem::path(path).parent_path();
}

} // namespace mxfxmp::host
