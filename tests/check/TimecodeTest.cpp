// Frame counts as timecodes: non-drop and drop-frame counting, offsets from a start, and counts
// a report may meet in a damaged file.

#include <gtest/gtest.h>

#include "check/Timecode.hpp"

#include <cstdint>
#include <limits>

namespace {

using mxfxmp::check::FormatTimecode;
using mxfxmp::check::FormatTimecodeAt;
using mxfxmp::check::TimecodeBase;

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

TEST(TimecodeTest, OffsetsFromAStartAreTimesOfDay)
{
    const TimecodeBase pal{25, false};
    EXPECT_EQ(FormatTimecodeAt(10 * 3600 * 25 - 3, 3, pal), "10:00:00:00");
    EXPECT_EQ(FormatTimecodeAt(23 * 3600 * 25, 3600 * 25, pal), "00:00:00:00");
    EXPECT_EQ(FormatTimecodeAt(std::numeric_limits<std::int64_t>::max(), 1, pal),
              "frame 9223372036854775807+1");
}

} // namespace
