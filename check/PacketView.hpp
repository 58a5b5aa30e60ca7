#pragma once
// A packet for people: `Property : value` rows grouped by namespace (AS-11 core, UK DPP, the
// structural properties, the parts, then every other namespace in the packet's order), lists
// one item a line, named values with their names, positions and parts as timecodes. `read --text`
// prints them aligned; the check page shows the same rows as a table.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/PacketRow.hpp"
#include "check/Timecode.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace mxfxmp::check {

// What turns positions into timecodes: the timecode counting and the file's start timecode;
// without it positions show as frames.
struct PacketTimeline {
    TimecodeBase base;
    std::int64_t start = 0; // frames of the start timecode
};

std::vector<PacketRow> PacketRows(const SXMPMeta& packet, const std::optional<PacketTimeline>& timeline);

// The rows as text: a "---- GROUP ----" line before each group, names padded to one width.
std::string FormatPacketRows(const std::vector<PacketRow>& rows);

} // namespace mxfxmp::check
