#pragma once
// Views of a file's facts that the rules and both reports share: the programme's parts and
// breaks with their timecodes, the picture's frame, the AFD byte read with the file's version.

#include "check/FileFacts.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mxfxmp::check {

// A part of the programme as reports show it: frames from the timeline's start, and timecodes.
struct PartView {
    std::size_t index = 0;                  // 0-based, in timeline order
    std::optional<std::uint16_t> number;    // PartNumber
    std::optional<std::uint16_t> total;     // PartTotal
    std::int64_t offset = 0;
    std::optional<std::int64_t> duration;
    std::string start, durationText, end; // timecodes; end = the first frame after the part
};

// A break: the frames between one part's end and the next part's start.
struct BreakView {
    std::size_t after = 0; // index of the part before it
    std::int64_t offset = 0;
    std::int64_t duration = 0;
    std::string start, durationText;
};

struct ProgrammeView {
    std::vector<PartView> parts;
    std::vector<BreakView> breaks;
};

ProgrammeView ProgrammeOf(const FileFacts& facts);

// A line-up or ident clock as the file states it: the UK DPP framework's positions when the file
// carries that framework, else the timecode texts of its first Programmes_DM document (the X
// shims). The rules judge and the reports draw these same marks.
struct LayoutMarkView {
    bool lineUp = true;                   // else the ident clock
    std::string name;                     // "UKDPP LineUpStart", "Programmes_DM Line_Up_Start"
    const ItemFacts* item = nullptr;      // the UK DPP item, when it is one
    std::optional<std::int64_t> position; // its value: frames from the material's start
    std::optional<std::string> timecode;  // the document's text, as written
};
std::vector<LayoutMarkView> LayoutMarksOf(const FileFacts& facts);

// The programme's duration (its parts together) as the file states it, from the same place as
// the marks: UK DPP TotalProgrammeDuration in frames, or a Programmes_DM document's
// Total_Programme_Duration text. Nothing when it states none.
struct StatedDurationView {
    std::string name;                     // "UKDPP TotalProgrammeDuration", "Programmes_DM Total_Programme_Duration"
    std::optional<std::int64_t> frames;   // the UK DPP item's value
    std::optional<std::string> timecode;  // the document's text, as written
};
std::optional<StatedDurationView> StatedProgrammeDurationOf(const FileFacts& facts);

// Whether the material's timecode counts the picture's frames (its base is the picture's edit
// rate, rounded), so that a timecode text names a frame of the picture.
bool TimecodeCountsPictureFrames(const FileFacts& facts);

// "1920x1080", the frame's width and lines (field heights doubled).
std::optional<std::uint32_t> FrameHeight(const PictureFacts& picture);
std::optional<std::uint32_t> FrameWidth(const PictureFacts& picture);
// "full frame", "separate fields", ...
std::string FrameLayoutName(std::uint8_t layout);
bool IsInterlaced(const PictureFacts& picture);

// The AFD byte read with the file's version: its code and whether it flags a 16:9 frame.
struct ActiveFormatView {
    std::uint8_t byte = 0;
    std::int32_t code = 0;
    bool wideFrame = false;
};
std::optional<ActiveFormatView> ActiveFormatOf(const FileFacts& facts);

std::string PartitionKindName(const PartitionFacts& partition); // "header", "body", "footer"
std::string PartitionStatusName(const PartitionFacts& partition); // "closed, complete"

} // namespace mxfxmp::check
