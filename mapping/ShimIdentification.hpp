#pragma once
// Which UK DPP shim a file's core framework names, and whether it is a placeholder.

#include "sdk/mxf/Metadata/PartitionMetadata.hpp"

#include <string>

namespace XMP_PLUGIN {

// True when the first core framework set's shim name is one this plug-in handles; only then
// are the outputs (either may be null) written. Never throws.
bool IdentifyShim(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata, std::string* plainName,
                  bool* placeholder) noexcept;

} // namespace XMP_PLUGIN
