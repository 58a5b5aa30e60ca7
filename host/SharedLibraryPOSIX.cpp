// dlopen-based loading of the plug-in.

#include "host/SharedLibrary.hpp"

#include <dlfcn.h>

#include "host/HostError.hpp"

namespace mxfxmp::host {

SharedLibrary::SharedLibrary(const std::filesystem::path& path)
{
    // Local binding: the plug-in's symbols stay its own.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        throw HostError("loading the plug-in " + path.string(), why ? why : "dlopen failed");
    }
}

SharedLibrary::~SharedLibrary()
{
    if (handle_ != nullptr)
        dlclose(handle_);
}

void* SharedLibrary::Symbol(const char* name) const
{
    return dlsym(handle_, name);
}

} // namespace mxfxmp::host
