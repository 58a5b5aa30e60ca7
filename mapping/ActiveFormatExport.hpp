#pragma once
// The active format description from the packet (as11s:afd) into the picture descriptor's AFD
// byte. The byte's 16:9 flag describes the coded frame, so it follows the descriptor's own
// aspect ratio, never the UK DPP picture ratio (the active picture inside that frame).

#include "mapping/AS11ItemEdit.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

#include <optional>

namespace XMP_PLUGIN {

// The edit of the AFD byte of the picture descriptor (the last CDCI descriptor, else the last
// MPEG-2 video descriptor), in the coding of the file's version; nothing when the packet has no
// as11s:afd or the byte already carries its code. An empty as11s:afd removes the byte. A code
// outside the four bits of an AFD, or a code for a file without a picture descriptor, is
// refused with XMP_Error(kXMPErr_BadValue).
std::optional<AS11ItemEdit> PlanActiveFormatExport(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata,
                                                   const SXMPMeta& packet);

} // namespace XMP_PLUGIN
