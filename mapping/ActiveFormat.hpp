#pragma once
// The active format description between the picture descriptor's AFD byte and as11s:afd.

#include "mapping/ActiveFormatCoding.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace XMP_PLUGIN {

// The descriptor whose AFD byte counts: the last CDCI descriptor, else the last MPEG-2 video
// descriptor; null when there is neither.
MXF::SDK::Metadata::MetadataSet* FindPictureDescriptor(const MXF::SDK::Metadata::PartitionMetadata& metadata);

// The Preface Version; 0.0 when it is absent or unreadable.
FileVersion ReadFileVersion(const MXF::SDK::Metadata::PartitionMetadata& metadata) noexcept;

// Writes as11s:afd from the descriptor's byte. Absorbs every failure; a descriptor without the
// byte leaves the packet's as11s:afd as it was.
void ImportActiveFormat(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata, SXMPMeta& packet) noexcept;

} // namespace XMP_PLUGIN
