#pragma once
// The services the host offers the plug-in: a buffer allocator whose buffers the host frees,
// the "StandardHandler" suite through RequestAPISuite, and the list-setting procedure.

#include <string>
#include <vector>

#include "plugin/PluginAPI.hpp"

namespace mxfxmp::host {

// One table for the process, as the host's files library has.
HostAPI* TheHostTable();

// Frees a buffer the plug-in obtained from the host's allocator.
void FreeHostBuffer(const void* buffer) noexcept;

// The list-setting procedure; its list reference is a std::vector<std::string>.
void SetStringList(XMP_ListRef list, const char* const* items, std::uint32_t count);

} // namespace mxfxmp::host
