// The executable's folder from /proc/self/exe.

#include "host/ExecutableLocation.hpp"

#include <system_error>

#include "host/HostError.hpp"

namespace mxfxmp::host {

// Reads the /proc/self/exe link and returns its target's parent folder; a failed read arrives as
// an error code and becomes a HostError.
std::filesystem::path ExecutableDirectory()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw HostError("finding the host executable", error.message());
    return self.parent_path();
}

} // namespace mxfxmp::host
