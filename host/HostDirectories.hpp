#pragma once
// The directories the host registers with the foundation library before loading the plug-in.

#include <filesystem>

namespace mxfxmp::host {

// Registers `directory` under the name "dictionaries". Raises HostError.
void RegisterDictionariesDirectory(const std::filesystem::path& directory);

} // namespace mxfxmp::host
