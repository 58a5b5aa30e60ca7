#pragma once
// Frame counts shown as SMPTE timecodes (HH:MM:SS:FF, ";" before the frames when drop-frame),
// the way delivery paperwork writes programme starts and durations.

#include <cstdint>
#include <string>

namespace mxfxmp::check {

struct TimecodeBase {
    std::uint16_t framesPerSecond = 25; // the rounded timecode base: 25, 30, 50, 60 ...
    bool dropFrame = false;             // only meaningful for bases that are multiples of 30
};

// The timecode of a frame count. Negative counts get a leading "-"; counts past 24 hours keep
// counting hours (a duration of 30 hours is "30:00:00:00"), since these are offsets, not times
// of day. A base of 0 gives "frame N".
std::string FormatTimecode(std::int64_t frames, TimecodeBase base);

// The frame at `offset` frames after `start`, as a time of day (wrapping at 24 hours).
std::string FormatTimecodeAt(std::int64_t start, std::int64_t offset, TimecodeBase base);

} // namespace mxfxmp::check
