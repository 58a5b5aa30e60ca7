#pragma once
// The programme's parts as the segmentation sequence must hold them: fillers for the breaks,
// one segment per part. Pure arithmetic over the packet's markers, so it can refuse marker sets
// that would need a component of negative length before any header metadata is touched.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace XMP_PLUGIN {

// Ticks of the temporal library: 254016000000 per second.
inline constexpr std::int64_t kMarkerTicksPerSecond = 254016000000;
// The break left after a part that was marked without a duration.
inline constexpr std::int64_t kSegmentationBreakFrames = 25;

struct SegmentationMarker {
    std::int64_t startTicks = 0;
    std::int64_t durationTicks = 0;
};

struct SegmentationComponent {
    enum class Kind : std::uint8_t { Filler, Segment };
    Kind kind = Kind::Filler;
    std::uint16_t partNumber = 0; // segments only
    std::uint16_t partTotal = 0;  // segments only
    std::int64_t duration = 0;    // frames, never negative
    bool operator==(const SegmentationComponent&) const = default;
};

struct SegmentationPlan {
    std::vector<SegmentationComponent> components;
    std::uint16_t partCount = 0;  // N: the number of parts
    std::int64_t partsDuration = 0; // S: the summed segment durations in frames
};

// Frame duration in ticks from a frame rate of numerator/denominator frames per second;
// nothing when the rate gives no positive whole tick count.
std::optional<std::int64_t> FrameDurationTicks(std::int64_t numerator, std::int64_t denominator);

// A marker in frames of the file's edit rate.
struct MarkerFrames {
    std::int64_t start = 0;
    std::int64_t duration = 0;
};

// ticks × rate / ticks per second, truncating toward zero: the frame of the file's edit rate
// (rateNumerator/rateDenominator frames per second) in which a marker time falls. Nothing for
// a rate that is not positive or a result outside 64 bits.
std::optional<std::int64_t> TicksToFrames(std::int64_t ticks, std::int64_t rateNumerator, std::int64_t rateDenominator);

// A duration of secondsNumerator/secondsDenominator seconds in frames of the edit rate,
// truncating toward zero; nothing for a rate or duration that is not usable or a result outside
// 64 bits.
std::optional<std::int64_t> SecondsToFrames(std::int64_t secondsNumerator, std::int64_t secondsDenominator,
                                            std::int64_t rateNumerator, std::int64_t rateDenominator);

// Why a marker set was refused: the part (from 1) and the reason.
struct SegmentationRefusal {
    std::size_t part = 0;
    std::string reason;
};

// Lays out the parts for markers ordered by start time, with the programme ending at endFrame.
// Gives a refusal (and no plan) when the markers would need a component of negative duration:
// a negative start, overlapping parts, a part running past the end frame, or an unmarked part
// followed by the next one less than a break later; also for more parts than a part number
// counts, and for sums beyond 64 bits.
struct SegmentationPlanResult {
    std::optional<SegmentationPlan> plan;
    SegmentationRefusal refusal;
};
SegmentationPlanResult PlanSegmentation(std::span<const MarkerFrames> markers, std::int64_t endFrame);

} // namespace XMP_PLUGIN
