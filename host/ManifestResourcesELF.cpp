// The manifest of an ELF build: two sections named after the resources.

#include "host/ElfSections.hpp"
#include "host/PluginManifest.hpp"
#include "plugin/ManifestSections.hpp"

namespace mxfxmp::host {

// Reads the manifest's resources from named sections of the library file. The module identifier
// and the UIDs are required, and a missing one raises ManifestError. An ElfError is turned into a
// ManifestError with the library's path in front, so a caller has one error type to handle.
ManifestResources ReadManifestResources(const std::filesystem::path& library)
{
    try {
        const ElfFile file(library);
        auto moduleIdentifier = file.Section(XMP_PLUGIN::kModuleIdentifierSection);
        auto uids = file.Section(XMP_PLUGIN::kPluginUIDsSection);
        if (!moduleIdentifier)
            throw ManifestError("no MODULE_IDENTIFIER resource in " + library.string());
        if (!uids)
            throw ManifestError("no XMPPLUGINUIDS resource in " + library.string());
        // This section is optional; without it the result holds an empty vector.
        auto build = file.Section(XMP_PLUGIN::kBuildSection);
        return ManifestResources{std::move(*moduleIdentifier), std::move(*uids),
                                 build ? std::move(*build) : std::vector<std::uint8_t>()};
    } catch (const ElfError& error) {
        throw ManifestError(library.string() + ": " + error.what());
    }
}

} // namespace mxfxmp::host
