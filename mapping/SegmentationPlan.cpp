/*
 * Turns marker times into whole frames and lays the parts out as an alternating run of fillers and
 * segments. The converters multiply in 128 bits and narrow at the end, so a result outside 64 bits
 * comes back as nothing. The planner takes frames already converted, ordered by start, and walks
 * them once, comparing each part with the next start or the end frame. Any refusal drops the whole
 * plan built so far.
 */
#include "mapping/SegmentationPlan.hpp"

#include <limits>

namespace XMP_PLUGIN {

namespace {

using Wide = __int128;

constexpr Wide kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr Wide kInt64Max = std::numeric_limits<std::int64_t>::max();

std::optional<std::int64_t> Narrow(Wide value)
{
    if (value < kInt64Min || value > kInt64Max)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

SegmentationPlanResult Refuse(std::size_t part, std::string reason)
{
    return {std::nullopt, {part, std::move(reason)}};
}

SegmentationComponent Filler(std::int64_t duration)
{
    return {SegmentationComponent::Kind::Filler, 0, 0, duration};
}

} // namespace

// The division truncates: 25/1 gives 10160640000 ticks and 30000/1001 gives 8475667200. A rate
// above the tick rate truncates to 0 and is rejected, so a caller may divide by the result.
std::optional<std::int64_t> FrameDurationTicks(std::int64_t numerator, std::int64_t denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return std::nullopt;
    const auto ticks = Narrow(Wide{denominator} * kMarkerTicksPerSecond / numerator);
    if (!ticks || *ticks <= 0)
        return std::nullopt;
    return ticks;
}

std::optional<std::int64_t> TicksToFrames(std::int64_t ticks, std::int64_t rateNumerator, std::int64_t rateDenominator)
{
    if (rateNumerator <= 0 || rateDenominator <= 0)
        return std::nullopt;
    // 63 + 63 bits of the product fit 128; the divisor is positive and below 2^101.
    return Narrow(Wide{ticks} * rateNumerator / (Wide{rateDenominator} * kMarkerTicksPerSecond));
}

std::optional<std::int64_t> SecondsToFrames(std::int64_t secondsNumerator, std::int64_t secondsDenominator,
                                            std::int64_t rateNumerator, std::int64_t rateDenominator)
{
    // Only zero is rejected for the duration's denominator; with a negative one the signs work out
    // in the division.
    if (secondsDenominator == 0 || rateNumerator <= 0 || rateDenominator <= 0)
        return std::nullopt;
    const Wide numerator = Wide{secondsNumerator} * rateNumerator;
    const Wide denominator = Wide{secondsDenominator} * rateDenominator;
    return Narrow(numerator / denominator);
}

// With markers {0, 0} and {1000, 500} and end frame 2000, the components are filler 0, segment
// 975, filler 25, segment 500, filler 500, and partsDuration is 1475.
SegmentationPlanResult PlanSegmentation(std::span<const MarkerFrames> markers, std::int64_t endFrame)
{
    SegmentationPlan plan;
    if (markers.empty())
        return {std::move(plan), {}};
    // Keeps the 16-bit casts of the count and the part numbers below from wrapping.
    if (markers.size() > std::numeric_limits<std::uint16_t>::max())
        return Refuse(0, std::to_string(markers.size()) + " parts; a part number counts to 65535");
    if (endFrame < 0)
        return Refuse(0, "the programme has a negative length");
    plan.partCount = static_cast<std::uint16_t>(markers.size());

    const auto total = plan.partCount;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const std::size_t part = i + 1;
        const std::int64_t start = markers[i].start;
        std::int64_t dur = markers[i].duration;
        const bool last = part == markers.size();
        const std::int64_t next = last ? endFrame : markers[i + 1].start;
        if (start < 0 || dur < 0)
            return Refuse(part, "a negative start or duration");
        if (next < start)
            return Refuse(part, last ? "starts after the end of the programme" : "starts after the next part");
        const auto number = static_cast<std::uint16_t>(part);

        // The leading filler is pushed even when the first part starts at frame 0, so the first
        // component is a filler of length 0 then.
        if (i == 0)
            plan.components.push_back(Filler(start));
        // next >= start >= 0 from here, so the differences below cannot overflow.
        if (dur == 0) {
            const std::int64_t gap = next - start;
            if (!last && gap < kSegmentationBreakFrames)
                return Refuse(part, "leaves less than a break of 25 frames before the next part");
            // The last part runs to the end frame without a break; an earlier one stops 25 frames
            // before the next start.
            dur = last ? gap : gap - kSegmentationBreakFrames;
            if (dur == 0) {
                // An unmarked part exactly one break long, or a last part at the end frame.
                plan.components.push_back({SegmentationComponent::Kind::Segment, number, total, gap});
                plan.partsDuration += gap;
                continue;
            }
        }
        // Comparing with the difference avoids start + dur, which could overflow for a huge
        // duration.
        if (dur > next - start)
            return Refuse(part, last ? "runs past the end of the programme" : "overlaps the next part");
        const std::int64_t trail = next - start - dur;
        plan.components.push_back({SegmentationComponent::Kind::Segment, number, total, dur});
        // Parts do not overlap and all lie in [0, endFrame], so the sum stays at most endFrame.
        plan.partsDuration += dur;
        if (trail != 0)
            plan.components.push_back(Filler(trail));
    }
    return {std::move(plan), {}};
}

} // namespace XMP_PLUGIN
