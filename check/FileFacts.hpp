#pragma once
// What one MXF file holds, as the checker read it: its partitions and random index pack, every
// copy of its header metadata with the AS-11 items in it, the programme's parts, the timeline
// and the essence descriptors. Plain values, no reader behind them, so rules and reports can
// look at them after the file is closed.

#include "sdk/mxf/Types/Rational.hpp"
#include "sdk/mxf/Types/UniversalLabel.hpp"
#include "sdk/mxf/Types/Value.hpp"
#include "sdk/mxf/Types/VersionType.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace XMP_PLUGIN {
struct AS11ItemRule;
}

namespace mxfxmp::check {

using MXF::SDK::Types::Rational;
using MXF::SDK::Types::UniversalLabel;
using MXF::SDK::Types::Value;
using MXF::SDK::Types::VersionType;

struct PartitionFacts {
    std::uint64_t offset = 0; // file offset of the pack's key
    std::uint8_t kind = 0;    // 2 header, 3 body, 4 footer (byte 13 of the key)
    std::uint8_t status = 0;  // 1 open incomplete ... 4 closed complete (byte 14)
    std::uint32_t kagSize = 0;
    std::uint64_t thisPartition = 0;
    std::uint64_t previousPartition = 0;
    std::uint64_t footerPartition = 0;
    std::uint64_t headerByteCount = 0;
    std::uint64_t indexByteCount = 0;
    std::uint32_t indexSID = 0;
    std::uint32_t bodySID = 0;

    bool isHeader() const { return kind == 2; }
    bool isBody() const { return kind == 3; }
    bool isFooter() const { return kind == 4; }
    bool closed() const { return status == 2 || status == 4; }
    bool complete() const { return status == 3 || status == 4; }
};

struct RIPEntry {
    std::uint32_t bodySID = 0;
    std::uint64_t byteOffset = 0; // relative to the header partition, as ThisPartition
};

struct RIPFacts {
    bool present = false;
    std::vector<RIPEntry> entries;
};

// One AS-11 item of a framework set (or of the picture descriptor).
struct ItemFacts {
    const XMP_PLUGIN::AS11ItemRule* rule = nullptr; // never null
    bool present = false;
    std::optional<Value> value; // decoded as the item's type; empty when absent or undecodable
    std::string error;          // present, but not a value of its type
};

// One component of the segmentation sequence.
struct SegmentFacts {
    bool segment = false;              // a DM segment (else a filler or another component)
    std::int64_t offset = 0;           // start, in edit units from the track's origin
    std::optional<std::int64_t> duration;
    bool hasSegmentationFramework = false;
    std::optional<std::uint16_t> partNumber;
    std::optional<std::uint16_t> partTotal;
    std::string error;                 // a reference that leads nowhere, an undecodable item
};

struct SegmentationFacts {
    bool trackFound = false; // a track named "AS_11_Segmentation" in the material package
    bool eventTrack = false; // it is an event track (segments carry their own positions)
    std::optional<Rational> editRate;
    std::vector<SegmentFacts> components;
    std::string error;
};

// The AS-11 content of one header metadata copy.
struct MetadataCopyFacts {
    std::size_t partition = 0; // index into FileFacts::partitions
    bool decoded = false;
    std::string error; // why the copy could not be decoded
    bool hasCore = false;
    bool hasUKDPP = false;
    std::vector<ItemFacts> core;  // one per core row of the rules table, in its order
    std::vector<ItemFacts> ukdpp; // one per UK DPP row
    SegmentationFacts segmentation;
};

struct TimelineFacts {
    std::optional<Rational> editRate;       // of the material package's picture track
    std::optional<std::int64_t> duration;   // its sequence's duration, edit units
    std::optional<std::int64_t> startTimecode; // frames at the timecode base
    std::uint16_t timecodeBase = 0;         // rounded frames per second; 0 when unknown
    bool dropFrame = false;
};

struct PictureFacts {
    UniversalLabel setKey; // CDCI, MPEG-2 video, RGBA ...
    std::optional<UniversalLabel> coding;
    std::optional<std::uint32_t> storedWidth, storedHeight;
    std::optional<std::uint32_t> sampledWidth, sampledHeight;
    std::optional<std::uint32_t> displayWidth, displayHeight;
    std::optional<std::uint8_t> frameLayout; // 0 full frame, 1 separate fields, 2 one field, 3 mixed, 4 segmented
    std::optional<Rational> sampleRate;
    std::optional<Rational> aspectRatio;
    ItemFacts activeFormat; // the AFD byte, with its rules row
};

struct SoundFacts {
    std::optional<std::uint32_t> linkedTrackID;
    std::optional<std::uint32_t> channelCount;
    std::optional<Rational> samplingRate;
    std::optional<std::uint32_t> quantizationBits;
};

struct EssenceFacts {
    std::optional<PictureFacts> picture;
    std::vector<SoundFacts> sound; // one per sound descriptor, in the order the file lists them
    std::uint32_t pictureTracks = 0; // tracks of the material package, by data definition
    std::uint32_t soundTracks = 0;
};

// An undo journal beside the file: an update that was cut off. While it is there the file may
// hold half of that update; the next open by a writer rolls it back (the checker never does).
struct JournalFacts {
    bool present = false;
    std::string name;           // its file name
    std::uint64_t size = 0;
    std::string problem;        // why it could not be applied (damaged, another file's); empty when sound
    std::optional<std::uint64_t> ranges; // byte ranges it would restore; empty when not decoded
};

struct FileFacts {
    std::string path; // as given, UTF-8
    std::uint64_t size = 0;
    std::uint64_t bytesRead = 0; // what reading the facts cost

    // The file could not be read as MXF at all; nothing below is meaningful then. `opened` tells a
    // file that could not even be opened (no such file, no permission) from one that is no MXF.
    std::string fatal;
    bool opened = false;

    JournalFacts journal;

    std::vector<PartitionFacts> partitions; // ascending by offset
    std::string partitionWalkError;          // a partition chain that broke part-way
    RIPFacts rip;

    std::uint64_t runIn = 0; // bytes before the header partition; pack offsets count from there

    std::optional<VersionType> mxfVersion; // the Preface Version of the values copy
    std::vector<MetadataCopyFacts> copies;  // one per partition with header metadata, in order
    // The copy the reported values come from: the final one when the file has one, else the last
    // copy that could be decoded (so an unfinished file still shows what it holds).
    std::optional<std::size_t> valuesCopy;
    bool valuesCopyIsFinal = false;

    TimelineFacts timeline;
    EssenceFacts essence;

    const MetadataCopyFacts* values() const { return valuesCopy ? &copies[*valuesCopy] : nullptr; }
};

} // namespace mxfxmp::check
