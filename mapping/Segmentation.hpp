#pragma once
// The programme's parts, from the packet's "Segmentation" markers on its "Markers" track into
// the material package's "AS_11_Segmentation" sequence: one DM segment with an AS-11
// segmentation framework per part, fillers for the breaks, all in frames of that track's own
// edit rate.

#include "mapping/SegmentationPlan.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"
#include "sdk/mxf/Templates/Rational.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace XMP_PLUGIN {

struct CollectedMarkers {
    // In start-time order.
    std::vector<SegmentationMarker> markers;
    // Ticks per frame of the marker track; nothing without a track or with an unusable rate.
    std::optional<std::int64_t> frameTicks;
};

// The "Segmentation" markers of the packet's first track named "Markers". Markers of other
// types, and markers on other tracks, are not parts. Failures of the temporal library propagate.
CollectedMarkers CollectSegmentationMarkers(const SXMPMeta& packet);

// The material package's first timeline track named "AS_11_Segmentation" (event tracks of that
// name hold positioned segments, which this layout would corrupt); an empty view when none.
MXF::SDK::Metadata::Structural::TimelineTrack FindSegmentationTrack(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata);

// That track's sequence; an empty view when there is none.
MXF::SDK::Metadata::Structural::Sequence FindSegmentationSequence(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata);

// The file's segmentation as components; nothing when a component is neither a DM segment with
// a segmentation framework nor a filler, or lacks its duration.
std::optional<std::vector<SegmentationComponent>> ReadSegmentation(const MXF::SDK::Metadata::Structural::Sequence& sequence);

// Empties the segmentation sequence and removes its components and their segmentation
// frameworks from the header metadata. A failure propagates: the caller then discards the
// metadata rather than write half a segmentation.
void ClearSegmentation(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata);

enum class SegmentationComponentKind { Segment, Filler };

// Appends one component to the end of the segmentation sequence; nothing without a sequence.
// A segment gets a new segmentation framework with its part number and total.
void AppendSegmentationComponent(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata,
                                 SegmentationComponentKind kind, std::uint16_t partNumber, std::uint16_t partTotal,
                                 std::int64_t durationFrames);

// What the packet's markers make of the file's segmentation, decided before anything changes.
struct SegmentationUpdate {
    SegmentationPlan plan;
    // False when the file's sequence already holds exactly these components.
    bool rebuild = false;
};

// Nothing when the packet has no segmentation markers. Markers that cannot be laid out on the
// file's segmentation track are refused with XMP_Error(kXMPErr_BadValue) naming the marker and
// why: a marker track without a usable rate, a file without a segmentation track or edit rate,
// overlapping parts, parts past the end of the programme (programmeSeconds long).
std::optional<SegmentationUpdate> PlanSegmentationUpdate(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata,
                                                         const SXMPMeta& packet,
                                                         MXF::SDK::Templates::Rational<std::int64_t> programmeSeconds);

// Rebuilds the sequence as planned (when it changes) and sets its duration to the sum of its
// components. True when anything changed.
bool ApplySegmentationUpdate(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata,
                             const SegmentationUpdate& update);

struct SegmentationTotals {
    std::uint16_t partCount = 0;    // N; 0 when the packet has no parts
    std::int64_t partsDuration = 0; // S: summed segment durations in frames
};

// Plans and applies in one step: the totals the parts give (N = 0 without markers).
SegmentationTotals WriteSegmentation(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata,
                                     const SXMPMeta& packet, MXF::SDK::Templates::Rational<std::int64_t> programmeSeconds);

} // namespace XMP_PLUGIN
