#pragma once
// The published AS-11 shims as data, one profile each: how a file names its shim, which
// descriptive metadata the shim carries, and every rule of its specification with the rule
// block's identifier and conformance level. Reading, writing, listing and checking take a file's
// profile from this table, so a new shim is a new row and its tests, not an edit of the readers.
//
// Block identifiers are those of the AMWA rules register: "rules01:P001" stands for
// http://www.amwa.tv/projects/rules/01/block/P001/, "vm:..." for the older register the archived
// shims were written in. A rule that no shim specification states names its source instead.

#include "sdk/mxf/Types/UniversalLabel.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace XMP_PLUGIN {

using MXF::SDK::Types::UniversalLabel;

enum class ShimProfileId : std::uint8_t {
    UKDPPHD, UKDPPSD, X1, X2, X3, X4, X5, X6, X7, X8, X9,
    AS11Unknown, // AS-11 metadata, but no published shim matches what the file says
};

// Conformance of a rule block: mandatory (a broken rule FAILs), recommended (WARNs), optional
// (a note).
enum class RuleLevel : std::uint8_t { Must, Should, May };
std::string_view RuleLevelName(RuleLevel level); // "MUST", "SHOULD", "MAY"

// The embedded XML document (text-based descriptive metadata) a shim's file carries.
enum class ShimDocument : std::uint8_t {
    None,
    Programmes,              // a Programmes_DM document
    CommercialsPromos,       // a Commercials_Promos_DM document
    ProgrammesOrBroadcaster, // a Programmes_DM document, a broadcaster's own, or both
};

// The descriptive metadata a shim's file carries, each exactly once.
struct ShimCarriage {
    bool coreFramework = false;  // the AS-11 core framework
    bool ukdppFramework = false; // the UK DPP framework
    bool segmentation = true;    // the AS_11_Segmentation track
    ShimDocument document = ShimDocument::None;
};

// What a rule judges; the checker has one judge per kind, the profile gives its parameters.
enum class ShimRuleKind : std::uint8_t {
    // MXF structure
    OperationalPattern, // labels: the allowed patterns, in the Preface and in every partition pack
    ClosedCompleteHeader,
    RandomIndexPack,    // a random index pack ends the file
    KAGSize,            // values: the KAG every partition has
    GenericContainer,   // every essence container is a generic container
    InternalEssence,    // the essence is in the file
    FrameWrapping,      // frame-wrapped essence, one edit unit a frame
    TrackMapping,       // one file package track for each material package essence track
    FillerOnlyInData,   // no Filler on picture or sound tracks of the material package
    IndexStrategy,      // index: the strategy the essence's partitions and index tables follow
    IndexCoversEssence, // every edit unit indexed (reads the index table segments: --deep)
    HeaderFill,         // minimum: bytes of KLV fill after the header metadata
    // descriptive metadata
    CoreFramework,
    UKDPPFramework,
    Segmentation,
    SpecificationIdentifiers, // the profile's labels in the Preface
    ShimNameVersion,          // ShimName and ShimVersion of the core framework
    AudioTrackLayout,         // values: the allowed AudioTrackLayout codes
    PictureRatio,             // ratios: the allowed UK DPP PictureRatio values
    Document,                 // the embedded document is there and carried as the shims ask
    DocumentValid,            // it keeps its schema's elements, occurrences, patterns, enumerations
    // picture
    PictureCoding,     // labels: the allowed PictureEssenceCoding labels (one must be given)
    PictureMapping,    // labels: the allowed essence container labels of the picture
    PictureFormat,     // formats: frame size, rate and scan
    PictureTracks,     // values: how many picture tracks
    PictureColour,     // the descriptor's colour items (UHD shims)
    ActiveFormat,      // values: the allowed AFD codes; the AFD byte must be there
    NoActiveFormat,    // the AFD byte must not be there
    // sound
    SoundCoding,       // sound: PCM, or PCM or AAC
    SoundDepth,        // values: bits per sample (AAC rows give their own)
    SoundRate,         // values: samples per second
    SoundTracks,       // tracks: how channels sit on tracks
    WaveMapping,       // WAVE descriptors without ElectrospatialFormulation, one ChannelAssignment on all
    ChannelCount,      // values: the allowed channel counts of the file; maximum: their bound
    LayoutChannels,    // the channel count is the AudioTrackLayout's (two-channel layouts on four: --deep)
    TrackNumbering,    // sound tracks numbered 1..N (UK DPP HD), one AES3 element (UK DPP SD)
    ChannelAssignment, // values: the allowed audio layout modes (0, 1, 2)
    ChannelLabels,     // multichannel audio labels of the label collection, in the constrained form
    DefaultLayout,     // a file that chose the default layout keeps it
    // timecode
    TimecodeTrack,     // exactly one timecode track in the material package
    TimecodeComponent, // one component, its base the edit rate rounded, its rate the picture's
    DropFrame,
    // captions and ancillary data
    NoClosedCaptions,
    OptionalData,      // a MAY: what an ancillary or timed-text track of the file would have to be
    // facts only the essence shows (--deep)
    SilentChannels,    // a two-channel layout on four channels: channels 3 and 4 digital silence
    AVCParameterSets,  // minimum 1: SPS and PPS after the delimiter of every frame; 0: in the first AU of each GOP
    AVCGOP,            // maximum: seconds a GOP may last
    AVCPeakRate,       // maximum: bits in any one second
    AVCMeanRate,       // maximum: bits per second over the programme
    AVCPadding,        // no padding (filler data) in the bit stream
    AVCLevel,          // maximum: level_idc (42 for level 4.2)
    AVCVUISignal,      // VUI colour description present, narrow range
    AVCVUITiming,      // VUI timing information with a fixed frame rate
    NotInMetadata,     // a rule about the programme no byte of the file states (channel 1 is left)
};

// A label, or the first `length` bytes of one (the version byte 7 never counts).
struct LabelPattern {
    UniversalLabel label;
    std::uint8_t length = 16;
    std::string_view name; // "OP1a", "AVC-Intra Class 100 1080i50"
    bool Matches(const UniversalLabel& other) const;
};

struct PictureFormatSpec {
    std::uint32_t width = 0;
    std::uint32_t height = 0;        // lines of the whole frame
    std::int32_t rateNumerator = 25; // frames per second
    std::int32_t rateDenominator = 1;
    bool interlaced = false;
};

struct RatioSpec {
    std::int32_t numerator = 0;
    std::int32_t denominator = 1;
};

enum class IndexStrategyKind : std::uint8_t {
    ConstantBytes, // CBE: the whole essence in one partition, its complete index before it
    VariableBytes, // VBE: a new essence partition at most every N minutes, each indexed before the next
    Either,        // CBE or VBE
    RDD9,          // the basic segmented body partition style of RDD 9 (not judged)
};

enum class SoundCodingKind : std::uint8_t { PCM, PCMOrAAC };

enum class SoundTrackKind : std::uint8_t {
    MonoTracks,      // one channel per sound track
    SoundfieldGroup, // one soundfield group per sound track (multichannel tracks)
    AES3Element,     // the channels of one 8-channel AES3 element
    Any,
};

struct ShimRuleParameters {
    std::span<const std::int64_t> values;
    std::span<const LabelPattern> labels;
    std::span<const PictureFormatSpec> formats;
    std::span<const RatioSpec> ratios;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    IndexStrategyKind index = IndexStrategyKind::ConstantBytes;
    SoundCodingKind coding = SoundCodingKind::PCM;
    SoundTrackKind tracks = SoundTrackKind::Any;
    bool waveOnly = false; // sound: the WAVE mapping (no AES3 descriptors)
};

struct ShimRule {
    std::string_view id;    // the checker's name of the rule: "picture-coding"
    std::string_view block; // "rules01:P001", or for a rule no shim states, its source
    RuleLevel level = RuleLevel::Must;
    ShimRuleKind kind = ShimRuleKind::ClosedCompleteHeader;
    ShimRuleParameters parameters;
    std::string_view asks;  // what the rule asks, in a line for people
};

// Only the essence (or the index table segments) can show whether these rules hold.
bool RuleNeedsEssence(ShimRuleKind kind);

struct ShimProfile {
    ShimProfileId id = ShimProfileId::AS11Unknown;
    std::string_view key;    // "ukdpp-hd", "x2", "as11": what --shim takes
    std::string_view name;   // "UK DPP HD 1.1", "AS-11 X2 (HD Intra)"
    std::string_view status; // "published", "archived", "work in progress", "" (the unknown shim)
    // UK DPP: the core framework's ShimName and ShimVersion name the shim.
    std::string_view shimName;
    std::uint8_t versionMajor = 0;
    std::uint8_t versionMinor = 0;
    // X shims: the Preface's SpecificationIdentifiers hold every one of these labels.
    std::span<const UniversalLabel> specificationLabels;
    ShimCarriage carriage;
    std::span<const ShimRule> rules;

    bool IdentifiedByShimName() const { return !shimName.empty(); }
    const ShimRule* FindRule(std::string_view ruleId) const;
};

// Every published shim in the table's order, then "AS-11, shim not known".
std::span<const ShimProfile> ShimProfiles();
const ShimProfile& ShimProfileOf(ShimProfileId id);

// A profile by its key ("x9"), its shim name ("UK DPP SD") or its name, in any letter case;
// null when none is named so.
const ShimProfile* FindShimProfile(std::string_view name);

// The placeholder suffix of UK DPP shim names: "UK DPP HD VLTO_PLACEHOLDER" names the UK DPP HD
// shim in a file whose programme metadata has not been filled in yet.
inline constexpr std::string_view kPlaceholderShimSuffix = " VLTO_PLACEHOLDER";

// The preface item that lists the specifications a file keeps.
inline constexpr UniversalLabel kSpecificationIdentifiersItem(
    {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x08, 0x01, 0x01, 0x01, 0x00, 0x00});

} // namespace XMP_PLUGIN
