#pragma once
// What an AVC byte stream (ITU-T H.264 Annex B, as ST 381-3 maps it into frame-wrapped picture
// elements) tells of one access unit: its NAL unit types in order, whether it starts a GOP, and
// the sequence parameter set's level and video usability information. Reads only what these
// questions need; every read is bounded by the element's bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mxfxmp::check {

struct AVCSequenceFacts {
    std::uint8_t profile = 0;
    std::uint8_t level = 0; // level_idc: 42 for level 4.2
    bool vui = false;
    bool videoSignalType = false;
    bool fullRange = false;
    bool colourDescription = false;
    bool timingInfo = false;
    bool fixedFrameRate = false;
};

struct AVCAccessUnitFacts {
    std::vector<std::uint8_t> nalTypes; // in order
    bool delimiterFirst = false;        // the access unit delimiter comes first
    bool sequenceParameters = false;    // an SPS
    bool pictureParameters = false;     // a PPS
    bool parametersAfterDelimiter = false; // AUD, then SPS and PPS before the first slice
    bool idr = false;                   // an IDR slice
    bool intra = false;                 // its first slice is an I slice (or IDR)
    bool padding = false;               // filler data NAL units
    std::optional<AVCSequenceFacts> sequence; // the first SPS parsed, when asked
    bool slices = false;                // any slice at all: otherwise this is no AVC
};

// Parses one access unit. `parseSequence`: decode the first SPS (level, VUI).
AVCAccessUnitFacts ParseAccessUnit(std::span<const std::uint8_t> bytes, bool parseSequence);

} // namespace mxfxmp::check
