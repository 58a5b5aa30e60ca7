#pragma once
// A loaded dynamic library, unloaded when the object goes.

#include <filesystem>
#include <string>

namespace mxfxmp::host {

class SharedLibrary {
public:
    // Raises HostError when the library cannot be loaded.
    explicit SharedLibrary(const std::filesystem::path& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Null when the library exports no such symbol.
    void* Symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};

} // namespace mxfxmp::host
