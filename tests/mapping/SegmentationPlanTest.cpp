// The programme's parts from segmentation markers: fillers for breaks, one segment per part.
#include "mapping/SegmentationPlan.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace XMP_PLUGIN {
namespace {

// Checks how a programme is laid out from start and duration pairs, and the arithmetic that turns
// ticks and seconds into frames. The layout tests pass frame-based markers and an end frame to
// PlanSegmentation and get back either a plan or a refusal with a reason and a part number. The
// conversion tests need no plan: they check exact results, truncation and refused rates, with
// values near the 64-bit limit to show where a result no longer fits.
constexpr std::int64_t kFrame25 = kMarkerTicksPerSecond / 25;

// A duration of 0 stands for a marker without one, so At(10) leaves the planner to derive the
// part's length from what follows it.
MarkerFrames At(std::int64_t startFrame, std::int64_t durationFrames = 0)
{
    return {startFrame, durationFrames};
}

// Fillers carry part and total 0, and the comparison with the plan covers those fields as well as
// the duration.
SegmentationComponent F(std::int64_t d) { return {SegmentationComponent::Kind::Filler, 0, 0, d}; }
SegmentationComponent S(std::uint16_t part, std::uint16_t total, std::int64_t d)
{
    return {SegmentationComponent::Kind::Segment, part, total, d};
}

// The expected lists fix where fillers appear: the leading one is there even at length 0, while a
// part that reaches the next part or the end frame is followed by none.
TEST(SegmentationPlan, LaysOutPartsAndBreaks)
{
    struct Case {
        const char* what;
        std::vector<MarkerFrames> markers;
        std::int64_t endFrame;
        std::vector<SegmentationComponent> components;
        // Frames of the parts alone, without the fillers: in the first case 100 + 200 = 300,
        // although the programme runs for 500.
        std::int64_t sum;
    };
    // A part without a duration ends 25 frames before the next one: from 10 to 110 that gives 110
    // - 25 - 10 = 75, then a filler of 25. The last part runs to the end, 300 - 110 = 190. If the
    // next part starts exactly 25 frames later, the part keeps those 25 frames and no filler
    // follows.
    const Case cases[] = {
        {"parts with durations", {At(0, 100), At(150, 200)}, 500,
         {F(0), S(1, 2, 100), F(50), S(2, 2, 200), F(150)}, 300},
        {"parts without durations", {At(10), At(110)}, 300,
         {F(10), S(1, 2, 75), F(25), S(2, 2, 190)}, 265},
        {"next part exactly one break later", {At(0), At(25)}, 100,
         {F(0), S(1, 2, 25), S(2, 2, 75)}, 100},
        {"last part at the end frame", {At(0, 50), At(100)}, 100,
         {F(0), S(1, 2, 50), F(50), S(2, 2, 0)}, 50},
        {"single part filling the programme", {At(0, 100)}, 100, {F(0), S(1, 1, 100)}, 100},
    };
    for (const auto& c : cases) {
        const auto r = PlanSegmentation(c.markers, c.endFrame);
        // Stops the test on a refusal, because the lines below dereference the plan, and prints
        // the reason for it.
        ASSERT_TRUE(r.plan) << c.what << ": " << r.refusal.reason;
        EXPECT_EQ(r.plan->components, c.components) << c.what;
        EXPECT_EQ(r.plan->partCount, c.markers.size()) << c.what;
        EXPECT_EQ(r.plan->partsDuration, c.sum) << c.what;
    }
}

TEST(SegmentationPlan, NoMarkersGiveAnEmptyPlan)
{
    // No markers is a valid input and not a refusal: the plan exists but holds nothing, not even
    // the leading filler.
    const auto r = PlanSegmentation({}, 100);
    ASSERT_TRUE(r.plan);
    EXPECT_EQ(r.plan->partCount, 0);
    EXPECT_TRUE(r.plan->components.empty());
}

TEST(SegmentationPlan, MarkersNeedingNegativeDurationsAreRefused)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // The part is the number, counted from 1, of the marker the refusal blames. It is 0 when the
    // fault lies with the whole input, such as a negative end or too many markers.
    struct Case { const char* what; std::vector<MarkerFrames> markers; std::int64_t end; std::size_t part; };
    // When two markers conflict, the earlier one is named, so a second marker at -5 is reported as
    // part 1. A start of 10 plus the largest 64-bit duration would overflow if simply added. The
    // last case holds 65536 markers, one more than a 16-bit part number can count.
    const Case cases[] = {
        {"overlapping parts", {At(0, 100), At(50, 10)}, 500, 1},
        {"part past the end frame", {At(0, 600)}, 500, 1},
        {"start past the end frame", {At(600)}, 500, 1},
        {"unmarked part closer than a break", {At(0), At(10)}, 500, 1},
        {"markers out of order", {At(100), At(50)}, 500, 1},
        {"negative start", {At(0, 1), At(-5, 10)}, 500, 1},
        {"duration that would overflow the end", {At(10, kMax)}, kMax, 1},
        {"negative programme", {At(0, 1)}, -1, 0},
        {"more parts than a part number counts", std::vector<MarkerFrames>(65536, At(0, 0)), 500, 0},
    };
    for (const auto& c : cases) {
        const auto r = PlanSegmentation(c.markers, c.end);
        EXPECT_FALSE(r.plan) << c.what;
        EXPECT_FALSE(r.refusal.reason.empty()) << c.what;
        EXPECT_EQ(r.refusal.part, c.part) << c.what;
    }
}

TEST(SegmentationPlan, FrameDurationFromTheTrackRate)
{
    // The result is optional: a usable rate compares equal to its tick count, and a rate that
    // gives no usable duration yields an empty value.
    EXPECT_EQ(FrameDurationTicks(25, 1), kFrame25);
    EXPECT_EQ(FrameDurationTicks(30000, 1001), 1001 * kMarkerTicksPerSecond / 30000);
    EXPECT_FALSE(FrameDurationTicks(0, 1));
    EXPECT_FALSE(FrameDurationTicks(25, 0));
    EXPECT_FALSE(FrameDurationTicks(-25, 1));
    EXPECT_FALSE(FrameDurationTicks(std::int64_t{1} << 62, 1)); // below one tick
    EXPECT_FALSE(FrameDurationTicks(1, std::int64_t{1} << 40));  // would overflow
}

TEST(SegmentationPlan, TimesAndDurationsInFramesOfAnEditRate)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // 6 s in ticks: 150 frames at 25, 300 at 50, 179 at 29.97 (179.82 truncated).
    EXPECT_EQ(TicksToFrames(6 * kMarkerTicksPerSecond, 25, 1), 150);
    EXPECT_EQ(TicksToFrames(6 * kMarkerTicksPerSecond, 50, 1), 300);
    EXPECT_EQ(TicksToFrames(6 * kMarkerTicksPerSecond, 30000, 1001), 179);
    // Built from 180 whole frame durations, so truncation must not lose a frame here, unlike the
    // 179.82 frames above that become 179.
    EXPECT_EQ(TicksToFrames(180 * (kMarkerTicksPerSecond / 30000 * 1001), 30000, 1001), 180);
    // At one frame per second the result is the number of whole seconds, so the largest tick count
    // still converts.
    EXPECT_EQ(TicksToFrames(kMax, 1, 1), kMax / kMarkerTicksPerSecond);
    EXPECT_FALSE(TicksToFrames(kMax, kMax, 1)); // beyond 64 bits
    EXPECT_FALSE(TicksToFrames(1, 0, 1));
    EXPECT_FALSE(TicksToFrames(1, 25, -1));

    // The first two arguments are a fraction of seconds and the last two the rate: 60/1 s at 25/1
    // gives 1500 frames.
    EXPECT_EQ(SecondsToFrames(60, 1, 25, 1), 1500);
    // The factors cancel exactly: 1001/30 s times 30000/1001 is 1000 frames, with nothing lost to
    // rounding.
    EXPECT_EQ(SecondsToFrames(1001, 30, 30000, 1001), 1000);
    // The result fits in 64 bits but the plain product 2^60 * 25 does not, so multiplying first in
    // 64 bits would break this case.
    EXPECT_EQ(SecondsToFrames(std::int64_t{1} << 60, 25, 25, 1), std::int64_t{1} << 60); // no overflow inside
    EXPECT_FALSE(SecondsToFrames(kMax, 1, 50, 1));
    EXPECT_FALSE(SecondsToFrames(1, 0, 25, 1));
}

} // namespace
} // namespace XMP_PLUGIN
