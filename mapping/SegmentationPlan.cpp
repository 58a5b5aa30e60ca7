#include "mapping/SegmentationPlan.hpp"

#include <limits>

namespace XMP_PLUGIN {

std::optional<std::int64_t> FrameDurationTicks(std::int64_t numerator, std::int64_t denominator)
{
    if (numerator <= 0 || denominator <= 0) return std::nullopt;
    // denominator × ticks must not overflow: rates with a denominator above ~36 million are
    // not frame rates.
    if (denominator > std::numeric_limits<std::int64_t>::max() / kMarkerTicksPerSecond)
        return std::nullopt;
    const std::int64_t ticks = denominator * kMarkerTicksPerSecond / numerator;
    if (ticks <= 0) return std::nullopt;
    return ticks;
}

namespace {

SegmentationPlanResult Refuse(std::string reason)
{
    return {std::nullopt, {std::move(reason)}};
}

SegmentationComponent Filler(std::int64_t duration)
{
    return {SegmentationComponent::Kind::Filler, 0, 0, duration};
}

} // namespace

SegmentationPlanResult PlanSegmentation(std::span<const SegmentationMarker> markers,
                                        std::int64_t frameTicks, std::int64_t endFrame)
{
    SegmentationPlan plan;
    plan.partCount = static_cast<std::uint16_t>(markers.size() & 0xFFFF);
    if (plan.partCount == 0) return {std::move(plan), {}};
    if (frameTicks <= 0) return Refuse("the marker track has no usable frame rate");
    if (endFrame < 0) return Refuse("the programme has a negative length");

    const auto total = plan.partCount;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const std::int64_t start = markers[i].startTicks / frameTicks;
        std::int64_t dur = markers[i].durationTicks / frameTicks;
        const bool last = i + 1 == markers.size();
        const std::int64_t next = last ? endFrame : markers[i + 1].startTicks / frameTicks;
        const std::string where = "part " + std::to_string(i + 1);
        if (start < 0 || dur < 0) return Refuse(where + " has a negative start or duration");
        if (next < start)
            return Refuse(where + (last ? " starts after the end of the programme"
                                        : " starts after the next part"));
        const auto part = static_cast<std::uint16_t>((i + 1) & 0xFFFF);

        if (i == 0) plan.components.push_back(Filler(start));
        if (dur == 0) {
            const std::int64_t gap = next - start;
            if (!last && gap < kSegmentationBreakFrames)
                return Refuse(where + " leaves less than a break before the next part");
            dur = last ? gap : gap - kSegmentationBreakFrames;
            if (dur == 0) {
                // An unmarked part exactly one break long, or a last part at the end frame.
                plan.components.push_back({SegmentationComponent::Kind::Segment, part, total, gap});
                plan.partsDuration += gap;
                continue;
            }
        }
        const std::int64_t trail = next - dur - start;
        if (trail < 0)
            return Refuse(where + (last ? " runs past the end of the programme"
                                        : " overlaps the next part"));
        plan.components.push_back({SegmentationComponent::Kind::Segment, part, total, dur});
        plan.partsDuration += dur;
        if (trail != 0) plan.components.push_back(Filler(trail));
    }
    return {std::move(plan), {}};
}

} // namespace XMP_PLUGIN
