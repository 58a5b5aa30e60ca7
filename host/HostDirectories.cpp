// Directory registration through the foundation library's registry.

#include "host/HostDirectories.hpp"

#include <exception>

#include "host/HostError.hpp"
#include "host/PathText.hpp"
#include "sdk/foundation/DirectoryRegistry.hpp"
#include "sdk/foundation/UnicodeConversions.hpp"

namespace mxfxmp::host {

// Hands the dictionaries folder to the foundation library's registry as UTF-16 text and turns
// standard exceptions into the host's own error type.
void RegisterDictionariesDirectory(const std::filesystem::path& directory)
{
    // The path's conversion sits inside the try too, so its exceptions also become HostError.
    try {
        Tarn::DirectoryRegistry::RegisterDirectory(
            u"dictionaries", orvcore::utility::ConvertUTF8ToUTF16(Utf8Path(directory)));
    } catch (const std::exception& error) {
        throw HostError("registering the dictionaries directory " + Utf8Path(directory),
                        error.what());
    }
}

} // namespace mxfxmp::host
