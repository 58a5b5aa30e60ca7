#pragma once
// The host's service table as the plug-in records it: validation, the returned-text allocator
// and the one-time request for the host's "StandardHandler" suite.

#include <cstddef>
#include <cstdint>

#include "plugin/PluginAPI.hpp"

namespace XMP_PLUGIN {

class HostServices {
public:
    // Validates and records the table; false leaves an earlier recording in place. A failure the
    // host reports while the suite is requested propagates as XMP_Error.
    bool SetHostAPI(const HostAPI* hostAPI);

    // A host buffer of the given size, owned by the host once handed over. Raises XMP_Error when
    // the host refuses, or when no host table has been recorded.
    void* AllocateText(std::size_t size) const;

    // The suite the host answers for (name, version); possibly null. Raises XMP_Error when the
    // host reports a failure.
    void* RequestSuite(const char* name, std::uint32_t version) const;

    const HostAPI* Table() const noexcept { return table_; }
    std::uint32_t Version() const noexcept { return version_; }
    void* StandardHandlerSuite() const noexcept { return standardHandlerSuite_; }

private:
    const HostAPI* table_ = nullptr;
    std::uint32_t version_ = 0;
    void* standardHandlerSuite_ = nullptr;
};

// The process-wide recording, written only while the host runs initialisation alone.
HostServices& TheHostServices();

} // namespace XMP_PLUGIN
