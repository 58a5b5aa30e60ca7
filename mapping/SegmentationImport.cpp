#include "mapping/SegmentationImport.hpp"

#include "mapping/Segmentation.hpp"
#include "mapping/PartMarkers.hpp"
#include "sdk/xmp/temporal/XMPDocOpsTemporal.hpp"

#include <limits>
#include <vector>

namespace XMP_PLUGIN {

namespace {

struct Part {
    std::int64_t startTicks = 0;
    std::int64_t durationTicks = 0;
};

// The parts in ticks; nothing when the file's segmentation cannot be given as markers that
// would lay out the same parts again.
std::optional<std::vector<Part>> PartsOf(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata,
                                         std::int64_t& rateNumerator, std::int64_t& rateDenominator)
{
    const auto track = FindSegmentationTrack(metadata);
    if (!track)
        return std::nullopt;
    const auto sequence = track.sequence();
    const auto rate = track.editRate();
    if (!sequence || !rate || rate->numerator <= 0 || rate->denominator <= 0)
        return std::nullopt;
    rateNumerator = rate->numerator;
    rateDenominator = rate->denominator;
    // A frame must be a whole number of ticks, or the frames would not come back the same.
    const auto frameTicks = FrameDurationTicks(rateNumerator, rateDenominator);
    std::int64_t secondTicks = 0;
    if (!frameTicks || __builtin_mul_overflow(rateDenominator, kMarkerTicksPerSecond, &secondTicks) ||
        secondTicks % rateNumerator != 0)
        return std::nullopt;
    const auto components = ReadSegmentation(sequence);
    if (!components)
        return std::nullopt;
    std::vector<Part> parts;
    std::int64_t position = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    for (const SegmentationComponent& c : *components) {
        if (c.duration < 0 || position > kMax / *frameTicks || c.duration > kMax / *frameTicks)
            return std::nullopt;
        if (c.kind == SegmentationComponent::Kind::Segment) {
            // A marker of no duration means "up to the next part": a part of no length has no marker.
            if (c.duration == 0)
                return std::nullopt;
            parts.push_back({position * *frameTicks, c.duration * *frameTicks});
        }
        if (__builtin_add_overflow(position, c.duration, &position))
            return std::nullopt;
    }
    return parts;
}

} // namespace

void ImportSegmentationMarkers(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata, SXMPMeta& packet)
{
    if (!metadata)
        return;
    std::int64_t numerator = 0, denominator = 1;
    const auto parts = PartsOf(metadata, numerator, denominator);
    if (!parts)
        return;
    orvtemporalxmp::XMPDocOpsTemporal doc;
    try {
        doc.OpenXMP(packet, "", 0);
    } catch (const orvtemporalxmp::TemporalError&) {
        return; // a sidecar's temporal data in a form the library cannot read stays as it is
    }
    orvtemporalxmp::XMPTrack* track = nullptr;
    for (auto it = doc.TrackListIteratorBegin(); it != doc.TrackListIteratorEnd(); ++it) {
        if (it->TrackName() == kMarkersTrackName) {
            track = &*it;
            break;
        }
    }
    if (track == nullptr)
        track = &doc.AddTrack(kMarkersTrackName);
    std::vector<orvtemporalxmp::XMPTemporalMetadataInfo> others;
    for (auto it = track->MarkerListIteratorBegin(); it != track->MarkerListIteratorEnd(); ++it) {
        const std::string* type = it->second.GetMarkerFieldPtr(orvtemporalxmp::kMarkerFieldType);
        if (type == nullptr || *type != kSegmentationMarkerType)
            others.push_back(it->second);
    }
    track->ClearMarkers();
    for (const auto& marker : others)
        track->AddMarker(marker);
    // The track counts frames at the file's rate, unless other markers on it count at their own.
    if (others.empty() || !FrameDurationTicks(track->frameRateNumerator, track->frameRateDenominator)) {
        track->frameRateNumerator = numerator;
        track->frameRateDenominator = denominator;
    }
    for (const Part& part : *parts) {
        orvtemporalxmp::XMPTemporalMetadataInfo marker;
        marker.startTime = part.startTicks;
        marker.duration = part.durationTicks;
        marker.SetMarkerField(orvtemporalxmp::kMarkerFieldType, kSegmentationMarkerType);
        track->AddMarker(marker);
    }
    doc.StoreXMP(packet);
}

} // namespace XMP_PLUGIN
