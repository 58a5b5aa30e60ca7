// The host's manifest readers on arbitrary bytes: the ELF section lookup and the XMPPLUGINUIDS
// parser must refuse with their own errors, never read out of bounds. The first byte chooses
// which one runs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/ElfSections.hpp"
#include "host/PluginManifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    try {
        if (data[0] % 2 == 0) {
            (void)mxfxmp::host::FindElfSection(rest, ".rsrc.TXT.XMPPLUGINUIDS");
        } else {
            mxfxmp::host::ManifestResources resources;
            const char id[] = "velto.brimtarn.XMP.plugins.MXF\r\n";
            resources.moduleIdentifier.assign(id, id + sizeof id - 1);
            resources.pluginUIDs.assign(rest.begin(), rest.end());
            (void)mxfxmp::host::ParseManifest(resources);
        }
    } catch (const mxfxmp::host::ElfError&) {
    } catch (const mxfxmp::host::ManifestError&) {
    }
    return 0;
}
