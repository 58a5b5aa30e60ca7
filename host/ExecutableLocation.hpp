#pragma once
// Where the running host executable lives: the plug-in and the dictionaries are found beside it.

#include <filesystem>

namespace mxfxmp::host {

// The folder of the running executable; raises HostError when the system cannot say.
std::filesystem::path ExecutableDirectory();

} // namespace mxfxmp::host
