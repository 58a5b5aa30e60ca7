// LoadLibrary-based loading of the plug-in DLL.

#include "host/SharedLibrary.hpp"

#include "host/HostError.hpp"
#include "host/win32/WideText.hpp"

#include <windows.h>

namespace mxfxmp::host {

SharedLibrary::SharedLibrary(const std::filesystem::path& path)
{
    // An absolute path, and the DLL's own folder searched for what it imports: the plug-in
    // found beside the host is the one loaded, never one elsewhere on the search path.
    const std::wstring full = std::filesystem::absolute(path).wstring();
    HMODULE module = LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr)
        throw HostError("loading the plug-in " + win32::Utf8(path.wstring()),
                        win32::SystemMessage(GetLastError()));
    handle_ = module;
}

SharedLibrary::~SharedLibrary()
{
    if (handle_ != nullptr)
        FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::Symbol(const char* name) const
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

} // namespace mxfxmp::host
