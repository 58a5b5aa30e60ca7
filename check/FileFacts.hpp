#pragma once
// What one MXF file holds, as the checker read it: its partitions and random index pack, every
// copy of its header metadata with the AS-11 items in it, the programme's parts, the packages and
// tracks, the essence descriptors, the embedded documents. Plain values, no reader behind them, so
// rules and reports can look at them after the file is closed.

#include "check/AVCStream.hpp"
#include "check/PacketRow.hpp"
#include "mapping/ShimClaims.hpp"
#include "sdk/mxf/Types/Rational.hpp"
#include "sdk/mxf/Types/UMID32.hpp"
#include "sdk/mxf/Types/UniversalLabel.hpp"
#include "sdk/mxf/Types/Value.hpp"
#include "sdk/mxf/Types/VersionType.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace XMP_PLUGIN {
struct AS11ItemRule;
}

namespace mxfxmp::check {

using MXF::SDK::Types::Rational;
using MXF::SDK::Types::UMID32;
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
    UniversalLabel operationalPattern;
    std::vector<UniversalLabel> essenceContainers;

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
    std::size_t tracks = 0;  // tracks of that name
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
    std::size_t coreSets = 0;  // AS-11 core framework sets in the copy
    std::size_t ukdppSets = 0; // UK DPP framework sets
    std::vector<ItemFacts> core;  // one per core row of the rules table, in its order
    std::vector<ItemFacts> ukdpp; // one per UK DPP row
    SegmentationFacts segmentation;
    std::uint64_t metadataLength = 0; // primer and sets
    std::uint64_t fillAfter = 0;      // the KLV fill after the last set, inside HeaderByteCount
    XMP_PLUGIN::ShimClaims claims;    // what the copy says of its shim
};

struct TimelineFacts {
    std::optional<Rational> editRate;       // of the material package's picture track
    std::optional<std::int64_t> duration;   // its sequence's duration, edit units
    std::optional<std::int64_t> startTimecode; // frames at the timecode base
    std::uint16_t timecodeBase = 0;         // rounded frames per second; 0 when unknown
    bool dropFrame = false;
};

// Where an item's value came from when the checker needs more than the value.
struct AudioLabelFacts {
    enum class Kind : std::uint8_t { Channel, SoundfieldGroup, GroupOfSoundfieldGroups };
    Kind kind = Kind::Channel;
    std::string tagSymbol; // "chL", "sgST", "ggMPg"
    std::string tagName;
    std::optional<UniversalLabel> dictionaryID;
    std::optional<std::uint32_t> channelID;
    std::optional<std::string> spokenLanguage; // RFC 5646
    bool linkID = false;                       // MCALinkID given
};

struct PictureFacts {
    UniversalLabel setKey; // CDCI, MPEG-2 video, RGBA ...
    std::optional<UniversalLabel> coding;
    std::optional<UniversalLabel> essenceContainer;
    std::optional<std::uint32_t> storedWidth, storedHeight;
    std::optional<std::uint32_t> sampledWidth, sampledHeight;
    std::optional<std::uint32_t> displayWidth, displayHeight;
    std::optional<std::uint8_t> frameLayout; // 0 full frame, 1 separate fields, 2 one field, 3 mixed, 4 segmented
    std::optional<Rational> sampleRate;
    std::optional<Rational> aspectRatio;
    ItemFacts activeFormat; // the AFD byte, with its rules row
    std::optional<std::uint32_t> componentDepth;
    std::optional<std::uint32_t> horizontalSubsampling, verticalSubsampling;
    std::optional<UniversalLabel> transferCharacteristic, colorPrimaries, codingEquations;
    std::optional<std::uint32_t> blackRefLevel, whiteRefLevel, colorRange;
    std::optional<std::uint8_t> signalStandard;
};

struct SoundFacts {
    UniversalLabel setKey; // WAVE, AES3, generic sound ...
    std::optional<UniversalLabel> essenceContainer;
    std::optional<std::uint32_t> linkedTrackID;
    std::optional<std::uint32_t> channelCount;
    std::optional<Rational> samplingRate;
    std::optional<std::uint32_t> quantizationBits;
    std::optional<UniversalLabel> compression;       // SoundEssenceCompression
    std::optional<UniversalLabel> channelAssignment; // ChannelAssignment (the audio layout mode)
    bool electrospatialFormulation = false;          // the item is given
    std::vector<AudioLabelFacts> labels;             // its multichannel audio label sub-descriptors
};

// A data descriptor (ancillary data, VBI, timed text).
struct DataFacts {
    UniversalLabel setKey;
    std::optional<UniversalLabel> essenceContainer;
    std::optional<std::uint32_t> linkedTrackID;
};

struct EssenceFacts {
    std::optional<PictureFacts> picture;
    std::vector<SoundFacts> sound; // one per sound descriptor, in the order the file lists them
    std::vector<DataFacts> data;
    std::uint32_t pictureTracks = 0; // tracks of the material package, by data definition
    std::uint32_t soundTracks = 0;
    std::uint32_t dataTracks = 0;
};

enum class TrackKind : std::uint8_t { Picture, Sound, Timecode, Data, Descriptive, Other };

// A component of a track's sequence.
struct ComponentFacts {
    UniversalLabel key;                      // its class: source clip, filler, timecode, DM segment ...
    bool sourceClip = false;
    bool filler = false;
    bool timecode = false;
    std::optional<std::int64_t> duration;
    std::optional<UMID32> sourcePackage;     // a source clip's
    std::optional<std::uint32_t> sourceTrack;
    std::optional<std::int64_t> startTimecode; // a timecode component's
    std::optional<std::uint16_t> roundedBase;
    std::optional<bool> dropFrame;
};

struct TrackFacts {
    std::optional<std::uint32_t> trackID;
    std::optional<std::uint32_t> trackNumber;
    std::string name;
    TrackKind kind = TrackKind::Other;
    bool timeline = false, event = false, isStatic = false;
    std::optional<Rational> editRate;
    std::optional<std::int64_t> duration;   // its sequence's (or lone component's) Duration
    std::vector<ComponentFacts> components; // its sequence's, or its lone component
};

struct PackageFacts {
    UMID32 uid;
    bool material = false;
    bool descriptor = false;      // a source package with an essence descriptor: a file package
    std::size_t locators = 0;     // locators of that descriptor (external essence)
    std::vector<TrackFacts> tracks;
};

struct EssenceContainerDataFacts {
    UMID32 package;
    std::optional<std::uint32_t> bodySID;
    std::optional<std::uint32_t> indexSID;
};

struct PrefaceFacts {
    bool present = false;
    std::optional<UniversalLabel> operationalPattern;
    std::vector<UniversalLabel> essenceContainers;
    std::vector<UniversalLabel> dmSchemes;
};

// An embedded XML document (text-based descriptive metadata) the material package carries.
struct DocumentFacts {
    std::optional<std::uint32_t> trackID;
    bool staticTrack = false;         // reached through a static DM track
    std::size_t segments = 0;         // DM segments of that track's sequence
    std::string carriage;             // "UTF-8 set", "UTF-16 set", "generic stream"
    std::optional<UniversalLabel> scheme; // TextBasedMetadataPayloadSchemeID
    std::string mimeType;
    std::string language;
    std::optional<std::string> description; // TextDataDescription
    std::uint64_t size = 0;           // bytes of the text
    std::string text;                 // the document's bytes as the file holds them (UTF-8 sets)
    bool byteOrderMark = false;
    bool validUtf8 = true;
    bool wellFormed = false;
    std::string parseError;           // why it is not well-formed XML
    std::string rootName;             // local name
    std::string rootNamespace;
    std::vector<std::string> violations; // what the document's schema rules find ("path: message")
    bool validated = false;           // its schema is known and was applied
    // A Programmes_DM document's Programmes_DomainSpecific_DM texts, as written (timecode strings).
    std::optional<std::string> lineUpStart, identClockStart, totalProgrammeDuration;
};

// What only the essence and the index table segments show (read with --deep).
struct IndexSegmentFacts {
    std::int64_t start = 0;
    std::int64_t duration = 0;
    std::uint32_t editUnitByteCount = 0;
    std::uint32_t indexSID = 0;
    std::uint32_t bodySID = 0;
};

// One frame's picture element, as the AVC rules need it.
struct PictureFrameFacts {
    std::uint64_t bytes = 0;
    bool parametersAfterDelimiter = false; // AUD, then SPS and PPS, in this access unit
    bool parameterSets = false;            // SPS and PPS in this access unit
    bool gopStart = false;                 // an IDR or I access unit
    bool padding = false;
    bool avc = false;                      // it parses as AVC at all
};

struct EssenceScanFacts {
    std::string error; // why the scan stopped early (what it found until then stays)
    std::vector<IndexSegmentFacts> index;
    std::vector<PictureFrameFacts> pictures; // one per picture element, in file order
    std::optional<AVCSequenceFacts> sequence; // the first SPS
    // Sound elements by the file package track number their keys carry: how many, and whether
    // every sample of them was zero.
    std::map<std::uint32_t, std::uint64_t> soundElements;
    std::map<std::uint32_t, bool> soundSilent;
    // Ancillary data packets (ST 436 ANC elements) by DID and SDID: how many.
    std::uint64_t ancElements = 0;
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::uint64_t> ancPackets;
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

    // Of the values copy.
    PrefaceFacts preface;
    std::vector<PackageFacts> packages; // the content storage's, in its order
    std::optional<std::size_t> materialPackage; // the one the material package rule picks
    std::vector<EssenceContainerDataFacts> essenceContainerData;
    std::vector<DocumentFacts> documents;
    TimelineFacts timeline;
    EssenceFacts essence;
    std::optional<EssenceScanFacts> scan; // with --deep only
    // The values copy's metadata as the plug-in reads it into a packet (its own import), as
    // `Property : value` rows; read only when asked (reports that show it). Empty rows: nothing
    // the plug-in maps. `packetError`: why the import failed (the plug-in then adds none of it);
    // `packetProblems`: documents it left out.
    std::optional<std::vector<PacketRow>> packet;
    std::string packetError;
    std::vector<std::string> packetProblems;

    const MetadataCopyFacts* values() const { return valuesCopy ? &copies[*valuesCopy] : nullptr; }
    // The material package's facts, or null.
    const PackageFacts* MaterialPackage() const { return materialPackage ? &packages[*materialPackage] : nullptr; }
};

} // namespace mxfxmp::check
