#pragma once
// The active format description from the packet (as11s:afd, with the 16:9 flag taken from
// as11u:pictureRatio) into the picture descriptor's AFD byte.

#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace XMP_PLUGIN {

// Sets the AFD byte of the picture descriptor (the last CDCI descriptor, else the last MPEG-2
// video descriptor) in the coding of the file's version. A packet without as11s:afd leaves the
// byte alone whatever its picture ratio, and so does a code outside the four bits an AFD has.
// Absorbs every failure.
void ExportActiveFormat(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata, const SXMPMeta& packet) noexcept;

} // namespace XMP_PLUGIN
