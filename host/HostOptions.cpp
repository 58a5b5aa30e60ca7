// Defaults of the shared options.

#include "host/HostOptions.hpp"

#include "host/ExecutableLocation.hpp"

namespace mxfxmp::host {

std::filesystem::path PluginPath(const GlobalOptions& options)
{
    if (!options.plugin.empty())
        return options.plugin;
    return ExecutableDirectory() / kPluginFileName;
}

std::filesystem::path DictionariesDirectory(const GlobalOptions& options)
{
    if (!options.dictionaries.empty())
        return options.dictionaries;
    return ExecutableDirectory() / kDictionariesFolderName;
}

} // namespace mxfxmp::host
