#pragma once
// Writes a packet's AS-11 properties back into a file's header metadata, in memory: the core
// and UK DPP framework elements, the active format description, the segmentation sequence and
// the UK DPP totals. Only the packet-to-file direction lives here; writing the changed
// metadata into the file is the update's business.

#include "mapping/AS11ExportValue.hpp"
#include "mapping/AS11PropertyMap.hpp"
#include "mapping/Segmentation.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace XMP_PLUGIN {

// Parses the packet, exports its AS-11 properties, rebuilds the segmentation from its markers
// and, when it has segmentation markers, sets the UK DPP totals from them. A packet that does
// not parse, and failures of the segmentation or the totals, propagate: the caller then writes
// nothing. endFrame is the programme's end in frames at 25 frames per second. Gives what the
// segmentation became (N = 0 when it was left as it was, with the reason when markers were
// refused), for the caller's summary.
SegmentationTotals ApplyPacketToHeaderMetadata(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata,
                                               std::string_view packetUtf8, std::int64_t endFrame);

// The first core and the first UK DPP framework set receive their lists (no set is created
// for a file without one), then the active format description.
void ExportAS11Metadata(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata, const SXMPMeta& packet);

// One list of entries into one framework set. Each entry absorbs its own failures, so one
// property that cannot be read or converted leaves its element as it was and the rest go on.
void ExportAS11Set(MXF::SDK::Metadata::MetadataSet& set, const SXMPMeta& packet,
                   std::span<const AS11PropertyEntry> entries);

// What the packet holds for one entry, read the way its kind is exported. Throws what the XMP
// core throws for a property it cannot read in that form.
AS11PacketReading ReadForExport(const SXMPMeta& packet, const AS11PropertyEntry& entry);

} // namespace XMP_PLUGIN
