#pragma once
// Writes a packet's AS-11 properties back into a file's header metadata, in memory: the core
// and UK DPP framework items, the embedded XML documents, the active format description, the
// segmentation sequence and the UK DPP totals. Every value is checked before the first item changes, so a refused packet
// leaves the metadata as it was. Writing the changed metadata into the file is the update's
// business.

#include "mapping/AS11ItemEdit.hpp"
#include "mapping/AS11PropertyMap.hpp"
#include "mapping/EmbeddedDocuments.hpp"
#include "mapping/Segmentation.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Templates/Rational.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace XMP_PLUGIN {

// What a store changes: one entry per property whose item value changes, in map order, then
// as11s:afd, the segmentation ("parts") and the totals it sets.
struct AS11StoreChanges {
    std::vector<AS11ItemChange> changed;
    SegmentationTotals segmentation; // N = 0 without segmentation markers
    // Whether any set of the metadata changed; false: the file already holds the packet.
    bool metadataChanged = false;
};

// Parses the packet, checks every AS-11 property of it and plans every change, then applies
// them. Refusals are XMP_Error(kXMPErr_BadValue, "<property>: <value>: <why>") thrown before
// the metadata changes: a property name the map does not know (with the nearest names), a
// value that is not of its kind or does not fit its item, a changed value that breaks its item
// rule, the removal of a required item, markers that cannot be laid out. A packet that does not
// parse throws the XMP core's error. programmeSeconds is the material package's duration; the
// parts are counted in frames of the segmentation track's own edit rate. Documents in generic
// streams are read through `streams` (and kept as they are).
AS11StoreChanges ApplyPacketToHeaderMetadata(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata,
                                             std::string_view packetUtf8,
                                             MXF::SDK::Templates::Rational<std::int64_t> programmeSeconds,
                                             const StreamTextReader& streams = {});

// The same on a parsed packet.
AS11StoreChanges ApplyPacketToHeaderMetadata(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata,
                                             const SXMPMeta& packet,
                                             MXF::SDK::Templates::Rational<std::int64_t> programmeSeconds,
                                             const StreamTextReader& streams = {});

// The item edits one framework set receives from the packet's properties of one entry list:
// nothing for absent properties and for values the item already holds. Throws as above.
std::vector<AS11ItemEdit> PlanAS11Set(MXF::SDK::Metadata::MetadataSet& set, const SXMPMeta& packet,
                                      std::span<const AS11PropertyEntry> entries);

// Refuses (as above) a property of the AS-11 namespaces that the map does not know.
void CheckAS11PropertyNames(const SXMPMeta& packet);

} // namespace XMP_PLUGIN
