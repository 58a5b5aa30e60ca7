#pragma once
// The programme's timeline as a picture draws it: the material package's duration, the line-up
// and ident clock marks, the parts and the breaks between them, a timecode scale, all in frames
// of the material's picture track from its origin; and the problems the rules placed on it.
// Pure geometry and labels: the page writer maps frames to positions.

#include "check/Timecode.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mxfxmp::check {

// Where on the timeline a rule found a problem. Only rules that name a place draw on it.
struct TimelineSpot {
    enum class Kind { Part, Overlap, PastEnd, LineUp, IdentClock, Break };
    Kind kind = Kind::Part;
    std::size_t part = 0;  // Part, PastEnd, Break (the part before it), Overlap (the earlier part): 0-based
    std::size_t other = 0; // Overlap: the later part
};

struct TimelineProblem {
    TimelineSpot spot;
    bool fails = true;   // FAIL, else WARN
    std::string rule;    // the rule, as the verdict rows name it
    std::string message; // what is wrong, for the picture's tooltip
};

// A position the file names: line-up or ident clock.
struct TimelineMark {
    TimelineSpot::Kind kind = TimelineSpot::Kind::LineUp; // LineUp or IdentClock
    std::string name;   // "line-up", "ident clock"
    std::string source; // where the file says it: "UKDPP LineUpStart", "Programmes_DM Line_Up_Start"
    std::optional<std::int64_t> frame; // from the material's origin; empty when it cannot be placed
    std::string timecode;              // as a time of day on the material's timecode
    std::string written;               // the text the file holds, when it is a timecode text
    std::string note;                  // why it cannot be placed
};

struct TimelinePart {
    std::size_t index = 0; // timeline order
    std::optional<std::uint16_t> number, total;
    std::int64_t start = 0;
    std::optional<std::int64_t> duration;
    std::string label;    // "part 1 of 3"
    std::string startTimecode, durationTimecode, endTimecode;
};

struct TimelineBreak {
    std::size_t after = 0; // index of the part before it
    std::int64_t start = 0, duration = 0;
    std::string startTimecode, durationTimecode;
};

// The programme's duration as the file states it (its parts together, breaks left out), beside
// what the parts of this file add up to: a programme delivered in several files states the whole.
struct TimelineTotal {
    std::string source;                 // "UKDPP TotalProgrammeDuration", "Programmes_DM Total_Programme_Duration"
    std::optional<std::int64_t> frames; // as stated; empty when the text cannot be read
    std::string timecode;               // the same as a duration timecode
    std::string written;                // the text the file holds, when it is a timecode text
    std::string note;                   // why it cannot be read
    std::int64_t partsFrames = 0;       // the durations of this file's parts, together
    std::string partsTimecode;
};

struct TimelineTick {
    std::int64_t frame = 0;
    std::string label; // empty for a minor tick
};

struct TimelineView {
    // Nothing to draw without a duration: `duration` is then 0 and `note` says why.
    std::int64_t duration = 0;
    std::string note;
    TimecodeBase base;
    std::optional<std::int64_t> startTimecode; // frames at the timecode base
    std::string startText, durationText, endText;
    std::string rateText; // "25/1", "30000/1001 drop frame"
    std::vector<TimelineMark> marks;
    std::vector<TimelinePart> parts; // the first kMostTimelineParts of them
    std::size_t partsLeftOut = 0;    // parts past those (a file may hold any number)
    std::vector<TimelineBreak> breaks;
    std::optional<TimelineTotal> total; // when the file states one
    std::vector<TimelineProblem> problems;
    // The frames the picture spans: the material, widened to take in whatever lies outside it.
    std::int64_t firstFrame = 0, endFrame = 0;
    std::vector<TimelineTick> ticks;
};

// What the view is built from: the report's facts, reduced to frames.
struct TimelineInput {
    std::optional<std::int64_t> duration; // material package, edit units of its picture track
    std::string rateText;
    TimecodeBase base;
    std::optional<std::int64_t> startTimecode;
    struct Part {
        std::optional<std::uint16_t> number, total;
        std::int64_t start = 0;
        std::optional<std::int64_t> duration;
    };
    std::vector<Part> parts; // in timeline order
    // A mark given as a position (UK DPP items) or as a timecode text (the X shims' documents).
    struct Mark {
        TimelineSpot::Kind kind = TimelineSpot::Kind::LineUp;
        std::string source;
        std::optional<std::int64_t> position;
        std::optional<std::string> timecode;
    };
    std::vector<Mark> marks;
    // Whether the timecode counts the picture's frames; when not, no timecode text is placed.
    bool timecodeCountsFrames = true;
    // The stated programme duration: frames (UK DPP) or a duration timecode text (the X shims).
    struct Total {
        std::string source;
        std::optional<std::int64_t> frames;
        std::optional<std::string> timecode;
    };
    std::optional<Total> total;
    std::vector<TimelineProblem> problems;
};

// The most parts a view keeps: a programme has a handful, and a page stays a page whatever a
// damaged file holds.
inline constexpr std::size_t kMostTimelineParts = 500;

TimelineView BuildTimelineView(const TimelineInput& input);

// The frame a time-of-day timecode text names on a material whose first frame has the timecode
// `start`: drop-frame counted when the base is, on whichever side of midnight lies nearer (a
// line-up at 23:59:30:00 on a material from 00:00:10:00 lies 40 seconds before it). Nothing when
// the text is no timecode at that base.
std::optional<std::int64_t> FrameOfTimecode(std::string_view text, std::int64_t start, TimecodeBase base);

} // namespace mxfxmp::check
