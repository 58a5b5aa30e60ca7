// Frame counts as timecodes: non-drop and drop-frame counting, offsets from a start, and counts
// a report may meet in a damaged file.

#include <gtest/gtest.h>

#include "check/Timecode.hpp"

#include <cstdint>
#include <limits>
#include <optional>

namespace {

using mxfxmp::check::FormatTimecode;
using mxfxmp::check::FormatTimecodeAt;
using mxfxmp::check::ParseTimecode;
using mxfxmp::check::TimecodeBase;
using mxfxmp::check::TimecodeForm;

// Each row gives a count, its base and the text expected. For example, 42762 frames at 25 per
// second are 1710 seconds and 12 frames, which is 28 minutes, 30 seconds and 12 frames. Ten
// drop-frame minutes at 30 hold 18000 - 9 * 2 = 17982 frames, as nine of them skip two labels.
// Where no timecode can be formed, with a rate of 0 or the smallest 64-bit count, the text falls
// back to the plain frame number.
TEST(TimecodeTest, FramesAsTimecodes)
{
    struct Case {
        std::int64_t frames;
        TimecodeBase base;
        const char* expected;
    } cases[] = {
        {0, {25, false}, "00:00:00:00"},
        {42762, {25, false}, "00:28:30:12"},
        {10 * 3600 * 25, {25, false}, "10:00:00:00"},
        {30 * 3600 * 25, {25, false}, "30:00:00:00"}, // a duration keeps counting hours
        {-1, {25, false}, "-00:00:00:01"},
        {1799, {30, true}, "00:00:59;29"},
        {1800, {30, true}, "00:01:00;02"}, // frames 0 and 1 of the minute are skipped
        {17982, {30, true}, "00:10:00;00"}, // but not in every tenth minute
        {3600, {60, true}, "00:01:00;04"},
        {1800, {30, false}, "00:01:00:00"},
        {25, {25, true}, "00:00:01:00"}, // drop frame only exists at multiples of 30
        {7, {0, false}, "frame 7"},
        {std::numeric_limits<std::int64_t>::min(), {25, false}, "frame -9223372036854775808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTimecode(c.frames, c.base), c.expected) << c.frames;
}

// Unlike a duration, a time of day wraps at midnight: 23 hours plus 1 hour gives 00:00:00:00, not
// 24.
TEST(TimecodeTest, OffsetsFromAStartAreTimesOfDay)
{
    const TimecodeBase pal{25, false};
    EXPECT_EQ(FormatTimecodeAt(10 * 3600 * 25 - 3, 3, pal), "10:00:00:00");
    EXPECT_EQ(FormatTimecodeAt(23 * 3600 * 25, 3600 * 25, pal), "00:00:00:00");
    // This sum would overflow 64 bits, so the text shows both numbers unadded.
    EXPECT_EQ(FormatTimecodeAt(std::numeric_limits<std::int64_t>::max(), 1, pal),
              "frame 9223372036854775807+1");
}

// Timecode texts as delivery documents write them, back to frame counts.
TEST(TimecodeTest, TextsAsFrameCounts)
{
    struct Case {
        const char* text;
        TimecodeBase base;
        TimecodeForm form;
        std::optional<std::int64_t> frames;
    } cases[] = {
        {"10:00:00:00", {25, false}, TimecodeForm::TimeOfDay, 900000},
        {"9:59:59:24", {25, false}, TimecodeForm::TimeOfDay, 899999},
        {"00:59:59;28", {30, true}, TimecodeForm::TimeOfDay, 107890},
        {"01:00:00;00", {30, true}, TimecodeForm::TimeOfDay, 107892},
        {"00:01:00;02", {30, true}, TimecodeForm::TimeOfDay, 1800},
        {"00:01:00;00", {30, true}, TimecodeForm::TimeOfDay, std::nullopt}, // a label drop frame skips
        {"00:10:00;00", {30, true}, TimecodeForm::TimeOfDay, 17982},
        {"00:01:00;03", {60, true}, TimecodeForm::TimeOfDay, std::nullopt},
        {"00:01:00:00", {30, false}, TimecodeForm::TimeOfDay, 1800},
        {"00:00:00;03", {30, true}, TimecodeForm::Duration, 3},
        {"125:00:00:00", {25, false}, TimecodeForm::Duration, 125LL * 3600 * 25},
        {"125:00:00:00", {25, false}, TimecodeForm::TimeOfDay, std::nullopt},
        {"24:00:00:00", {25, false}, TimecodeForm::TimeOfDay, std::nullopt},
        {"00:00:00:25", {25, false}, TimecodeForm::TimeOfDay, std::nullopt},
        {"00:60:00:00", {25, false}, TimecodeForm::TimeOfDay, std::nullopt},
        {"00:00:00", {25, false}, TimecodeForm::TimeOfDay, std::nullopt},
        {"00;00:00:00", {25, false}, TimecodeForm::TimeOfDay, std::nullopt},
        {" 00:00:00:00", {25, false}, TimecodeForm::TimeOfDay, std::nullopt},
        {"00:00:00:00 ", {25, false}, TimecodeForm::TimeOfDay, std::nullopt},
        {"1234567890:00:00:00", {25, false}, TimecodeForm::Duration, std::nullopt},
        {"00:00:00:00", {0, false}, TimecodeForm::TimeOfDay, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTimecode(c.text, c.base, c.form), c.frames) << c.text;
    // Every frame count of a day survives the way out and back.
    for (const TimecodeBase base : {TimecodeBase{25, false}, TimecodeBase{30, true}, TimecodeBase{60, true}}) {
        const std::int64_t fps = base.framesPerSecond;
        // Drop frame skips fps / 15 labels in each minute but every tenth, so in 1440 - 144 = 1296
        // minutes a day. At 30 that is 2592000 - 2592 = 2589408 frames.
        const std::int64_t day = fps * 86400 - (base.dropFrame ? fps / 15 * (1440 - 144) : 0);
        // The last frame of the day is checked by itself, since the steps below need not land on
        // it.
        EXPECT_EQ(ParseTimecode(FormatTimecode(day - 1, base), base), day - 1);
        // Samples every 997th count. As 997 is prime, the samples do not keep hitting the same
        // frame or second position. ASSERT stops at the first mismatch rather than reporting
        // thousands.
        for (std::int64_t n = 0; n < day; n += 997)
            ASSERT_EQ(ParseTimecode(FormatTimecode(n, base), base), n) << n << " at " << fps;
    }
}

} // namespace
