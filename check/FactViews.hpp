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
