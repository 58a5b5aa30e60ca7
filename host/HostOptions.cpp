// Defaults of the shared options.

#include "host/HostOptions.hpp"

#include "host/ExecutableLocation.hpp"
#include "host/PathText.hpp"

namespace mxfxmp::host {

// Settles where the plug-in and the dictionaries lie: a given option wins, an empty one falls back
// to the executable's own folder.
std::filesystem::path PluginPath(const GlobalOptions& options)
{
    // Existence is tested later, by ReadPluginManifest.
    if (!options.plugin.empty())
        return PathFromUtf8(options.plugin);
    return ExecutableDirectory() / kPluginFileName;
}

std::filesystem::path DictionariesDirectory(const GlobalOptions& options)
{
    if (!options.dictionaries.empty())
        return PathFromUtf8(options.dictionaries);
    return ExecutableDirectory() / kDictionariesFolderName;
}

} // namespace mxfxmp::host
