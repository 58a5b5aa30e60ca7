#pragma once
// The programme's parts, from the packet's "Segmentation" markers on its "Markers" track into
// the header metadata's "AS_11_Segmentation" sequence: one DM segment with an AS-11
// segmentation framework per part, fillers for the breaks.

#include "mapping/SegmentationPlan.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"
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

// The sequence of the first timeline track named "AS_11_Segmentation" of the first package in
// the content storage; an empty view when there is none. Event tracks are never taken.
MXF::SDK::Metadata::Structural::Sequence FindSegmentationSequence(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata);

// Empties the segmentation sequence and removes its components and their segmentation
// frameworks from the header metadata. Absorbs failures: it stops at the failing step.
void ClearSegmentation(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata) noexcept;

enum class SegmentationComponentKind { Segment, Filler };

// Appends one component to the end of the segmentation sequence; nothing without a sequence.
// A segment gets a new segmentation framework with its part number and total.
void AppendSegmentationComponent(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata,
                                 SegmentationComponentKind kind, std::uint16_t partNumber, std::uint16_t partTotal,
                                 std::int64_t durationFrames);

struct SegmentationTotals {
    std::uint16_t partCount = 0;    // N; 0 when nothing was (re)built
    std::int64_t partsDuration = 0; // S: summed segment durations in frames
    // Why the markers were refused; empty when they were used or there were none.
    std::string refusal;
};

// Rebuilds the segmentation sequence from the packet's markers, the programme ending at
// endFrame. Without segmentation markers the sequence stays as it is and N is 0. Markers that
// would need a component of negative length (or a track without a usable frame rate) are
// refused the same way: the sequence stays, N is 0, and the reason is given. A file without a
// segmentation track still gets N and S.
SegmentationTotals WriteSegmentation(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata,
                                     const SXMPMeta& packet, std::int64_t endFrame);

} // namespace XMP_PLUGIN
