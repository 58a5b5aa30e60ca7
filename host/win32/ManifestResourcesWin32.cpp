// The manifest of the Windows build: two TXT resources of the DLL, read with the library mapped
// as data only, so that none of the plug-in's code runs before the host decides to load it.

#include "host/PluginManifest.hpp"

#include "host/win32/WideText.hpp"

#include <windows.h>

namespace mxfxmp::host {

namespace {

// Owns the mapping of the library for its lifetime; pointers to resources found through it are
// valid no longer than that.
class DataModule {
public:
    explicit DataModule(const std::filesystem::path& library)
        : module_(LoadLibraryExW(library.wstring().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
        if (module_ == nullptr) {
            // The error code is saved before anything else, as the text conversions in the message
            // could overwrite it.
            const DWORD error = GetLastError();
            throw ManifestError(win32::Utf8(library.wstring()) + ": " + win32::SystemMessage(error));
        }
    }
    // Runs only for a constructed object, so the handle is never null here. Copying is deleted
    // because two owners would free the same module twice.
    ~DataModule() { FreeLibrary(module_); }
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;
    HMODULE get() const { return module_; }

private:
    HMODULE module_;
};

// Returns a copy of the resource's bytes, so the result outlives the module. The label is the name
// used in error messages.
std::vector<std::uint8_t> TxtResource(const DataModule& module, const wchar_t* name,
                                      const std::string& label, const std::filesystem::path& library)
{
    const std::string where = win32::Utf8(library.wstring());
    const HRSRC info = FindResourceW(module.get(), name, L"TXT");
    if (info == nullptr)
        throw ManifestError("no " + label + " resource in " + where);
    const DWORD size = SizeofResource(module.get(), info);
    // This handle needs no release of its own; it goes with the module.
    const HGLOBAL loaded = LoadResource(module.get(), info);
    const auto* bytes = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
    if (bytes == nullptr)
        throw ManifestError("cannot read the " + label + " resource of " + where);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

} // namespace

ManifestResources ReadManifestResources(const std::filesystem::path& library)
{
    const DataModule module(library);
    std::vector<std::uint8_t> build;
    // The build resource is optional and its absence leaves the vector empty, whereas a missing
    // identifier or UID list raises ManifestError.
    if (FindResourceW(module.get(), L"MXFXMP_BUILD", L"TXT") != nullptr)
        build = TxtResource(module, L"MXFXMP_BUILD", "MXFXMP_BUILD", library);
    // Braced initialisers are evaluated from left to right, so with both missing it is
    // MODULE_IDENTIFIER that gets reported.
    return ManifestResources{TxtResource(module, L"MODULE_IDENTIFIER", "MODULE_IDENTIFIER", library),
                             TxtResource(module, L"XMPPLUGINUIDS", "XMPPLUGINUIDS", library), std::move(build)};
}

} // namespace mxfxmp::host
