#pragma once
// Frame counts shown as SMPTE timecodes (HH:MM:SS:FF, ";" before the frames when drop-frame),
// the way delivery paperwork writes programme starts and durations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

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

// What a timecode text written by people names: a time of day ("09:59:59:24", hours of one or
// two digits) or a duration (any number of hours).
enum class TimecodeForm { TimeOfDay, Duration };

// The frame count of a timecode text "H:M:S:F" (";" before the frames is accepted too), counted
// from 00:00:00:00 as `base` counts: in drop-frame counting the labels skipped at the start of
// each minute do not exist and give nothing. Nothing for another form, a field out of range
// (minutes and seconds from 0 to 59, frames below the base, hours below 24 for a time of day)
// or a base of 0.
std::optional<std::int64_t> ParseTimecode(std::string_view text, TimecodeBase base,
                                          TimecodeForm form = TimecodeForm::TimeOfDay);

} // namespace XMP_PLUGIN
