/*
 * Builds a constant table of twelve shim profiles and answers lookups in it by id, by name and by
 * rule id. Small constexpr builders turn labels, number lists and limits into ShimRule values; a
 * shim's rules are either written out as one array or put together from shared blocks by Join, and
 * Table() ties each list to its names, carriage and identifying data on first use. Rules and
 * profiles hold spans and string views and own nothing, so whatever they point at must have static
 * storage, as the constants and literals here do. The rows must stand in the order of
 * ShimProfileId, because ShimProfileOf uses the id as an index.
 */
#include "mapping/ShimProfile.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace XMP_PLUGIN {

namespace {

using K = ShimRuleKind;
// M, R and O fill the level argument of the rows below. R stands on header-fill, avc-mean-rate and
// avc-padding, O on the OptionalData rows, and the other rows are M.
constexpr RuleLevel M = RuleLevel::Must;
constexpr RuleLevel R = RuleLevel::Should;
constexpr RuleLevel O = RuleLevel::May;

// The parameters are named by zero-based byte index, so b7 is the eighth byte, the version byte
// that LabelPattern::Matches skips. The seven bytes before it are the same for each label built
// here.
constexpr UniversalLabel Label(std::uint8_t b7, std::uint8_t b8, std::uint8_t b9, std::uint8_t b10, std::uint8_t b11,
                               std::uint8_t b12, std::uint8_t b13, std::uint8_t b14, std::uint8_t b15)
{
    return UniversalLabel({0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, b7, b8, b9, b10, b11, b12, b13, b14, b15});
}

// ---- Labels ----------------------------------------------------------------------------------

// Specification identifiers (the AS-11 "Blocks_FF_*" labels). X3, X4, X5 and X8 name final
// labels in their text but ship only these work-in-progress values, which writers use.
constexpr UniversalLabel kFF0 = Label(0x01, 0x0d, 0x01, 0x08, 0x01, 0x05, 0x01, 0x00, 0x00);
// The number in a constant's name does not give its bytes: b13 is 0x02 in kFF1, 0x05 in kFF12 and
// 0x08 in kFF7. Take a new label from the register, not from the pattern of its neighbours.
constexpr UniversalLabel kFF1 = Label(0x01, 0x0d, 0x01, 0x08, 0x01, 0x05, 0x02, 0x00, 0x00);
constexpr UniversalLabel kFF2 = Label(0x01, 0x0d, 0x01, 0x08, 0x01, 0x05, 0x03, 0x00, 0x00);
// The work-in-progress labels have 0x03 in b12 where the others have 0x05, so the two kinds never
// match each other. Changing one of these to a final label changes which files are recognised as
// that shim.
constexpr UniversalLabel kFF5WIP = Label(0x01, 0x0d, 0x01, 0x08, 0x01, 0x03, 0x06, 0x00, 0x00);
constexpr UniversalLabel kFF6WIP = Label(0x01, 0x0d, 0x01, 0x08, 0x01, 0x03, 0x07, 0x00, 0x00);
constexpr UniversalLabel kFF13WIP = Label(0x01, 0x0d, 0x01, 0x08, 0x01, 0x03, 0x0c, 0x00, 0x00);
constexpr UniversalLabel kFF8WIP = Label(0x01, 0x0d, 0x01, 0x08, 0x01, 0x03, 0x04, 0x00, 0x00);
constexpr UniversalLabel kFF14 = Label(0x01, 0x0d, 0x01, 0x08, 0x01, 0x05, 0x0e, 0x00, 0x00);
constexpr UniversalLabel kFF12 = Label(0x01, 0x0d, 0x01, 0x08, 0x01, 0x05, 0x05, 0x00, 0x00);
constexpr UniversalLabel kFF7 = Label(0x01, 0x0d, 0x01, 0x08, 0x01, 0x05, 0x08, 0x00, 0x00);
constexpr UniversalLabel kFF9WIP = Label(0x01, 0x0d, 0x01, 0x08, 0x01, 0x03, 0x0a, 0x00, 0x00);
constexpr UniversalLabel kFFX9 = Label(0x01, 0x0d, 0x01, 0x08, 0x01, 0x05, 0x09, 0x00, 0x00);

// X1 to X4 share kFF0, so the second label is what tells them apart. A file that holds kFF0 alone
// has the full set of none of them.
constexpr std::array kLabelsX1{kFF0, kFF1};
constexpr std::array kLabelsX2{kFF0, kFF2};
constexpr std::array kLabelsX3{kFF0, kFF5WIP};
constexpr std::array kLabelsX4{kFF0, kFF6WIP};
// X5 and X6 share no label with each other or with X1 to X4, so kFF0 says nothing about these two.
constexpr std::array kLabelsX5{kFF13WIP, kFF8WIP};
constexpr std::array kLabelsX6{kFF14, kFF12};
// X7, X8 and X9 are each told by a single label. It is still an array, because the profile takes a
// span of labels.
constexpr std::array kLabelsX7{kFF7};
constexpr std::array kLabelsX8{kFF9WIP};
constexpr std::array kLabelsX9{kFFX9};

// Operational patterns: bytes 12 and 13 are the item and package complexity; byte 14 holds
// qualifiers that do not change the pattern.
constexpr std::array kOP1a{LabelPattern{Label(0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x00), 14, "OP1a"}};
// Length 14 compares indices 0 to 13, so b12 and b13 decide and b14 and b15 are free. OP1b is
// 0x01, 0x02 there and OP3b is 0x03, 0x02; a label with 0x02, 0x02 matches no row.
constexpr std::array kOP1a1b3b{
    LabelPattern{Label(0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x00), 14, "OP1a"},
    LabelPattern{Label(0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x00), 14, "OP1b"},
    LabelPattern{Label(0x01, 0x0d, 0x01, 0x02, 0x01, 0x03, 0x02, 0x00, 0x00), 14, "OP3b"},
};

// Picture essence coding.
constexpr LabelPattern kAVCIntra100_1080i50{Label(0x0a, 0x04, 0x01, 0x02, 0x02, 0x01, 0x32, 0x31, 0x02), 16,
                                            "AVC-Intra Class 100 1080i50"};
constexpr LabelPattern kD10_625_50{Label(0x01, 0x04, 0x01, 0x02, 0x02, 0x01, 0x02, 0x01, 0x01), 16,
                                   "D-10 50 Mbit/s 625/50"};
// This label and the next two differ in b14 alone (0x60, 0x50, 0x40), so they need the full length
// of 16. At length 14 each of them would match the other two profiles as well.
constexpr LabelPattern kAVCHigh422{Label(0x0d, 0x04, 0x01, 0x02, 0x02, 0x01, 0x31, 0x60, 0x01), 16,
                                   "AVC High 4:2:2 profile"};
constexpr LabelPattern kAVCHigh10{Label(0x0d, 0x04, 0x01, 0x02, 0x02, 0x01, 0x31, 0x50, 0x01), 16,
                                  "AVC High 10 profile"};
constexpr LabelPattern kAVCHigh{Label(0x0d, 0x04, 0x01, 0x02, 0x02, 0x01, 0x31, 0x40, 0x01), 16,
                                "AVC High profile"};
// Length 15 leaves b15 out of the comparison, so labels that differ from this one in the last byte
// alone are accepted too.
constexpr LabelPattern kMPEG2_422HL{Label(0x03, 0x04, 0x01, 0x02, 0x02, 0x01, 0x04, 0x03, 0x00), 15,
                                    "MPEG-2 4:2:2P@HL long GOP"};
constexpr std::array kCodingHD{kAVCIntra100_1080i50};
constexpr std::array kCodingD10{kD10_625_50};
constexpr std::array kCodingHigh422{kAVCHigh422};
// The order has no bearing on what is allowed: a picture coding label may be any one of the three.
constexpr std::array kCodingX9{kAVCHigh422, kAVCHigh10, kAVCHigh};
constexpr std::array kCodingX8{kMPEG2_422HL};

// Essence container of AVC byte streams (ST 381-3); byte 15 is the wrapping.
constexpr std::array kMappingAVC{
    LabelPattern{Label(0x0a, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x10, 0x60, 0x00), 15, "AVC byte stream (ST 381-3)"}};

// ---- Values ----------------------------------------------------------------------------------

constexpr std::array<PictureFormatSpec, 1> kHD1080i25{{{1920, 1080, 25, 1, true}}};
// Rates count frames, not fields: interlaced 25/1 is the format often called 50i. The height is
// that of the whole frame, 576 lines and not the 288 of one field.
constexpr std::array<PictureFormatSpec, 1> kSD625i25{{{720, 576, 25, 1, true}}};
constexpr std::array<PictureFormatSpec, 2> kUHD{{{3840, 2160, 25, 1, false}, {3840, 2160, 50, 1, false}}};
constexpr std::array<PictureFormatSpec, 2> kHD1080pEuropean{{{1920, 1080, 25, 1, false}, {1920, 1080, 50, 1, false}}};
// The rates are kept as exact fractions, because 24000/1001 (about 23.976) and 60000/1001 (about
// 59.94) have no exact decimal form. A file at 24/1 or 60/1 has another rate and is not one of
// these formats.
constexpr std::array<PictureFormatSpec, 2> kHD1080pAmerican{
    {{1920, 1080, 24000, 1001, false}, {1920, 1080, 60000, 1001, false}}};
// Scan belongs to the format: 1920x1080 is listed as interlaced only and 1280x720 as progressive
// only, so the size, rate and scan of one row have to hold together.
constexpr std::array<PictureFormatSpec, 2> kHDAmerican{
    {{1920, 1080, 30000, 1001, true}, {1280, 720, 60000, 1001, false}}};

// One shared list for rules whose only allowed value is 1: the KAG size and the number of picture
// tracks. Changing it would change both, so a rule that needs another number needs its own list.
constexpr std::array<std::int64_t, 1> kOne{1};
constexpr std::array<std::int64_t, 3> kAFDCodes{9, 10, 14};
constexpr std::array<std::int64_t, 1> k24Bits{24};
constexpr std::array<std::int64_t, 1> k48kHz{48000};
// This is a list of allowed counts and not a range: 4 and 16 pass, while 8 does not, although it
// lies between them.
constexpr std::array<std::int64_t, 2> kFourOrSixteen{4, 16};
constexpr std::array<std::int64_t, 1> kFour{4};
constexpr std::array<std::int64_t, 6> kLayoutsHD{3, 28, 29, 49, 50, 52};
// The SD codes are the first three of the HD list. The rule texts name the layouts in words, so a
// change here needs the same change in the audio-track-layout text.
constexpr std::array<std::int64_t, 3> kLayoutsSD{3, 28, 29};
constexpr std::array<std::int64_t, 1> kMode0{0};
constexpr std::array<std::int64_t, 2> kModes01{0, 1};
constexpr std::array<std::int64_t, 3> kModes012{0, 1, 2};
// The ratios stand as they are usually written and not in lowest terms: 15:9 equals 5:3 and 21:9
// equals 7:3. Comparing numerator and denominator one by one would therefore miss the reduced
// forms.
constexpr std::array<RatioSpec, 7> kPictureRatios{{{4, 3}, {14, 9}, {15, 9}, {16, 9}, {37, 20}, {21, 9}, {12, 5}}};

constexpr std::int64_t kUKDPPFill = 8192;
// This is below 4 MiB, which would be 4194304 bytes, so a file with exactly 4000000 bytes of fill
// is large enough.
constexpr std::int64_t kXFill = 4000000; // "4 MB", a megabyte being 1 000 000 bytes

// ---- Rules -----------------------------------------------------------------------------------

constexpr ShimRule Rule(std::string_view id, std::string_view block, RuleLevel level, ShimRuleKind kind,
                        std::string_view asks, ShimRuleParameters parameters = {})
{
    // Starting from a default rule and setting members by name keeps the row builders independent
    // of the member order of ShimRule. The asks text and the parameters are not tied together:
    // people read the one and the check uses the other, so a changed limit has to be changed in
    // both.
    ShimRule rule;
    rule.id = id;
    rule.block = block;
    rule.level = level;
    rule.kind = kind;
    rule.asks = asks;
    rule.parameters = parameters;
    return rule;
}

constexpr ShimRuleParameters Values(std::span<const std::int64_t> values)
{
    // Each of these builders sets the members its rule kind reads and leaves the rest at their
    // defaults. The span is not copied, so the argument must be an array that outlives the rule,
    // such as a namespace-scope constant; a local array would leave it dangling.
    ShimRuleParameters p;
    p.values = values;
    return p;
}

constexpr ShimRuleParameters Labels(std::span<const LabelPattern> labels)
{
    // The labels are alternatives: a rule built from kOP1a1b3b allows any one of its three
    // patterns, not all of them at once.
    ShimRuleParameters p;
    p.labels = labels;
    return p;
}

constexpr ShimRuleParameters Formats(std::span<const PictureFormatSpec> formats)
{
    ShimRuleParameters p;
    p.formats = formats;
    return p;
}

constexpr ShimRuleParameters Minimum(std::int64_t minimum)
{
    // Without this call the minimum is 0, which is a meaning of its own for avc-parameter-sets: 1
    // asks for the sets in every frame, 0 only at the start of each GOP.
    ShimRuleParameters p;
    p.minimum = minimum;
    return p;
}

constexpr ShimRuleParameters Maximum(std::int64_t maximum)
{
    // The unit depends on the rule kind: seconds for avc-gop, bits for the rate rules, level_idc
    // for avc-level and a number of channels for channel-count.
    ShimRuleParameters p;
    p.maximum = maximum;
    return p;
}

constexpr ShimRuleParameters Index(IndexStrategyKind kind, std::int64_t maximumMinutes = 0)
{
    ShimRuleParameters p;
    p.index = kind;
    // For index rules the shared maximum member holds minutes between partitions. It stays 0 for
    // the constant-bytes and RDD 9 strategies, where no interval is given.
    p.maximum = maximumMinutes;
    return p;
}

constexpr ShimRuleParameters Coding(SoundCodingKind coding, bool waveOnly)
{
    // waveOnly is independent of the coding: the UK DPP rows and X7 ask for PCM with it false,
    // which leaves AES3 descriptors open, while X1 to X6 and X9 set it.
    ShimRuleParameters p;
    p.coding = coding;
    p.waveOnly = waveOnly;
    return p;
}

constexpr ShimRuleParameters Tracks(SoundTrackKind tracks)
{
    ShimRuleParameters p;
    p.tracks = tracks;
    return p;
}

constexpr ShimRuleParameters Ratios(std::span<const RatioSpec> ratios)
{
    ShimRuleParameters p;
    p.ratios = ratios;
    return p;
}

// Rules many shims share, with the block that states them there.
constexpr ShimRule OP(std::string_view block) { return Rule("op", block, M, K::OperationalPattern, "operational pattern OP1a in the Preface and every partition pack", Labels(kOP1a)); }
// The block is fixed in the helpers without a parameter, since the shims that use them cite the
// same one. A shim that states the rule in another block writes its own row or needs a block
// parameter here.
constexpr ShimRule HeaderClosed() { return Rule("header-closed", "rules01:020", M, K::ClosedCompleteHeader, "the header partition is closed and complete"); }
constexpr ShimRule RIP() { return Rule("rip", "rules01:040", M, K::RandomIndexPack, "a random index pack ends the file"); }
constexpr ShimRule KAG() { return Rule("kag", "rules01:050", M, K::KAGSize, "a KAG of 1 in every partition", Values(kOne)); }
constexpr ShimRule GenericContainer() { return Rule("generic-container", "rules01:090", M, K::GenericContainer, "the essence is in generic containers"); }
constexpr ShimRule Internal(std::string_view block) { return Rule("internal-essence", block, M, K::InternalEssence, "the essence is inside the file"); }
constexpr ShimRule FrameWrapped(std::string_view block) { return Rule("frame-wrapping", block, M, K::FrameWrapping, "frame-wrapped essence, one edit unit a frame"); }
constexpr ShimRule TrackMapping() { return Rule("track-mapping", "rules01:120", M, K::TrackMapping, "one file package track for each material package essence track, no channel split or merge"); }
// The coverage of the index is a separate rule, CBECoverage, because the partition layout can be
// judged without reading the index table segments and the coverage cannot.
constexpr ShimRule CBE() { return Rule("index", "rules01:MXF_Intra", M, K::IndexStrategy, "the essence in one partition, its index table before it", Index(IndexStrategyKind::ConstantBytes)); }
constexpr ShimRule CBECoverage() { return Rule("index-coverage", "rules01:070", M, K::IndexCoversEssence, "the index table indexes every edit unit"); }
// Either strategy satisfies this one rule. The 10 is the longest stretch of essence in a
// partition: at 25 frames per second that is 10 x 60 x 25 = 15000 frames before the next partition
// has to begin.
constexpr ShimRule VBEOrCBE(std::string_view block) { return Rule("index", block, M, K::IndexStrategy, "a new essence partition at least every 10 minutes, each indexed after it and before the next; or the essence in one partition with its index before it", Index(IndexStrategyKind::Either, 10)); }
// It has the same id and kind as CBECoverage and differs in block and wording. A rule list takes
// one of the two, matching its index rule, so that the id stays unique in the list.
constexpr ShimRule SegmentCoverage(std::string_view block) { return Rule("index-coverage", block, M, K::IndexCoversEssence, "the index table segments index every edit unit"); }
// The level is fixed at R, so too little fill gives a warning and does not fail the file. The byte
// count goes in as the minimum; the asks text must name the same figure.
constexpr ShimRule Fill(std::string_view block, std::int64_t bytes, std::string_view asks) { return Rule("header-fill", block, R, K::HeaderFill, asks, Minimum(bytes)); }
constexpr ShimRule Segmentation() { return Rule("segmentation", "rules01:530", M, K::Segmentation, "one AS_11_Segmentation track of DM segments and fillers, each segment with an AS-11 segmentation framework"); }
// The rule has no label parameters. The labels are those in specificationLabels of the profile, so
// a rule list with this row has to be paired with Labelled() in Table().
constexpr ShimRule SpecID(std::string_view block) { return Rule("spec-id", block, M, K::SpecificationIdentifiers, "the shim's specification identifier labels in the Preface of the header partition"); }
constexpr ShimRule Document(std::string_view block, std::string_view asks) { return Rule("document", block, M, K::Document, asks); }
constexpr ShimRule DocumentValid(std::string_view block) { return Rule("document-valid", block, M, K::DocumentValid, "the embedded document keeps its schema: required elements, occurrences, patterns, enumerations"); }
// UK DPP HD states the same rule under another block and so writes its own picture-tracks row
// instead of calling this.
constexpr ShimRule PictureTracks() { return Rule("picture-tracks", "rules01:180", M, K::PictureTracks, "exactly one picture track", Values(kOne)); }
// This rule and AFDCode have the same kind. Here the value list is empty, so only the presence of
// the description is asked; AFDCode adds which codes are allowed. Shims that want both list both.
constexpr ShimRule AFDPresent(std::string_view block) { return Rule("afd", block, M, K::ActiveFormat, "the picture descriptor carries the active format description"); }
constexpr ShimRule AFDCode(std::string_view block) { return Rule("afd-code", block, M, K::ActiveFormat, "an AFD of 9, 10 or 14", Values(kAFDCodes)); }
constexpr ShimRule Depth24(std::string_view block) { return Rule("sound-depth", block, M, K::SoundDepth, "24 bits per sample", Values(k24Bits)); }
constexpr ShimRule Rate48k(std::string_view block) { return Rule("sound-rate", block, M, K::SoundRate, "48 kHz sampling", Values(k48kHz)); }
constexpr ShimRule TimecodeTrack() { return Rule("timecode-track", "rules01:280", M, K::TimecodeTrack, "exactly one timecode track in the material package"); }
// Example: at 30000/1001, about 29.97, the rounded base is 30; at 24000/1001, about 23.976, it is
// 24. The component's edit rate stays the exact fraction.
constexpr ShimRule TimecodeComponent() { return Rule("timecode-component", "rules01:TTC_MP", M, K::TimecodeComponent, "one timecode component, its rounded base the edit rate rounded, its edit rate the picture track's"); }
// The rate and the base go together: a drop-frame flag at 25 frames per second breaks the rule,
// and so does one at exactly 30/1.
constexpr ShimRule DropFrame() { return Rule("drop-frame", "rules01:DF", M, K::DropFrame, "drop frame only at 30000/1001 (base 30) and 60000/1001 (base 60)"); }
// The minimum of 1 is what sets this apart from GOPParameterSets, which has the same id and kind
// but leaves the minimum at 0. A list takes one or the other.
constexpr ShimRule EveryFrameParameterSets() { return Rule("avc-parameter-sets", "rules01:PE1", M, K::AVCParameterSets, "SPS and PPS after the access unit delimiter of every frame", Minimum(1)); }
constexpr ShimRule DolbyE() { return Rule("dolby-e", "rules01:DAM", O, K::OptionalData, "optional: Dolby E audio metadata in ancillary data (ST 436-1, DID 45h)"); }
constexpr ShimRule WaveSound(std::string_view block) { return Rule("sound-coding", block, M, K::SoundCoding, "uncompressed PCM, WAVE mapping (ST 382)", Coding(SoundCodingKind::PCM, true)); }
constexpr ShimRule SoundfieldTracks() { return Rule("sound-tracks", "rules01:220b", M, K::SoundTracks, "one soundfield group per sound track", Tracks(SoundTrackKind::SoundfieldGroup)); }
constexpr ShimRule WaveMapping() { return Rule("wave-mapping", "rules01:240b", M, K::WaveMapping, "WAVE descriptors without ElectrospatialFormulation, the same ChannelAssignment on every sound track"); }
// The modes are passed as a list and again in words, and each caller has to keep the two in step:
// kModes01 goes with "audio layout mode 0 or 1".
constexpr ShimRule Modes(std::string_view block, std::span<const std::int64_t> modes, std::string_view asks) { return Rule("channel-assignment", block, M, K::ChannelAssignment, asks, Values(modes)); }
constexpr ShimRule MCALabels(std::string_view block) { return Rule("channel-labels", block, M, K::ChannelLabels, "multichannel audio labels of label collection 0, one per channel, soundfield group and group, in the constrained form"); }
constexpr ShimRule DefaultLayoutA() { return Rule("default-layout", "rules01:AL_Default_A", M, K::DefaultLayout, "default audio layout A: track 1 stereo main programme (L, R), track 2 5.1 main programme"); }
constexpr ShimRule AVCMapping(std::string_view block) { return Rule("picture-mapping", block, M, K::PictureMapping, "the picture mapped as an AVC byte stream (ST 381-3)", Labels(kMappingAVC)); }
constexpr ShimRule UHDPictureRules_Coding() { return Rule("picture-coding", "rules01:AVC_0", M, K::PictureCoding, "AVC High 4:2:2 profile, its coding label given", Labels(kCodingHigh422)); }

// ---- The shims -------------------------------------------------------------------------------

constexpr std::array kUKDPPHD{
    OP("rules01:010"), HeaderClosed(), RIP(), KAG(), GenericContainer(), Internal("rules01:100"),
    FrameWrapped("rules01:110"), TrackMapping(), CBE(), CBECoverage(),
    Fill("rules01:030", kUKDPPFill, "at least 8192 bytes of KLV fill after the header metadata"),
    Rule("core-framework", "rules01:550", M, K::CoreFramework, "exactly one AS-11 core framework"),
    Rule("ukdpp", "rules01:555", M, K::UKDPPFramework, "exactly one UK DPP framework"), Segmentation(),
    Rule("shim", "rules01:989", M, K::ShimNameVersion, "ShimName \"UK DPP HD\", ShimVersion 1.1"),
    Rule("audio-track-layout", "rules01:989", M, K::AudioTrackLayout,
         "AudioTrackLayout EBU R 48 2a, EBU R 123 4b, 4c, 16c, 16d or 16f", Values(kLayoutsHD)),
    Rule("picture-ratio", "rules01:989", M, K::PictureRatio,
         "PictureRatio, when given, 4:3, 14:9, 15:9, 16:9, 37:20, 21:9 or 12:5", Ratios(kPictureRatios)),
    Rule("picture-coding", "rules01:P001", M, K::PictureCoding,
         "AVC-Intra Class 100 1080i50 (RP 2027), mapped with RP 2008", Labels(kCodingHD)),
    Rule("picture-format", "rules01:PE1", M, K::PictureFormat, "1920x1080 interlaced at 25 frames per second",
         Formats(kHD1080i25)),
    Rule("picture-tracks", "rules01:P001", M, K::PictureTracks, "exactly one picture track", Values(kOne)),
    EveryFrameParameterSets(),
    AFDPresent("rules01:350"), AFDCode("rules01:351"),
    Rule("sound-coding", "rules01:S001", M, K::SoundCoding, "uncompressed PCM mapped with ST 382",
         Coding(SoundCodingKind::PCM, false)),
    Depth24("rules01:230"), Rate48k("rules01:230"),
    Rule("sound-tracks", "rules01:220", M, K::SoundTracks, "one audio channel per sound track",
         Tracks(SoundTrackKind::MonoTracks)),
    Rule("track-numbering", "rules01:SM1", M, K::TrackNumbering,
         "material package sound tracks numbered 1 to N, the EBU audio track numbers"),
    Rule("channel-count", "rules01:210", M, K::ChannelCount, "4 or 16 audio channels", Values(kFourOrSixteen)),
    Rule("layout-channels", "rules01:210", M, K::LayoutChannels,
         "as many channels as the AudioTrackLayout has (EBU R 48 2a on 4 channels: see silent-channels)"),
    Rule("silent-channels", "rules01:270", M, K::SilentChannels,
         "EBU R 48 2a on 4 channels only when channels 3 and 4 are digital silence (no MXF Filler for it)"),
    TimecodeTrack(), TimecodeComponent(), DropFrame(),
    Rule("closed-captions", "rules01:300", M, K::NoClosedCaptions, "no closed captions in the file"),
    DolbyE(),
};

// Against the HD list this one has no rip, kag, picture-tracks, avc-parameter-sets or dolby-e row,
// so FindRule returns null for those ids. Callers must not assume that an id found in one shim
// exists in another.
constexpr std::array kUKDPPSD{
    OP("rules01:010"), HeaderClosed(), GenericContainer(), Internal("rules01:100"), FrameWrapped("rules01:110"),
    TrackMapping(), CBE(), CBECoverage(),
    Fill("rules01:030", kUKDPPFill, "at least 8192 bytes of KLV fill after the header metadata"),
    Rule("core-framework", "rules01:550", M, K::CoreFramework, "exactly one AS-11 core framework"),
    Rule("ukdpp", "rules01:555", M, K::UKDPPFramework, "exactly one UK DPP framework"), Segmentation(),
    Rule("shim", "rules01:988", M, K::ShimNameVersion, "ShimName \"UK DPP SD\", ShimVersion 1.1"),
    Rule("audio-track-layout", "rules01:988", M, K::AudioTrackLayout,
         "AudioTrackLayout EBU R 48 2a, EBU R 123 4b or 4c", Values(kLayoutsSD)),
    Rule("picture-ratio", "rules01:988", M, K::PictureRatio,
         "PictureRatio, when given, 4:3, 14:9, 15:9, 16:9, 37:20, 21:9 or 12:5", Ratios(kPictureRatios)),
    Rule("picture-coding", "rules01:PE2", M, K::PictureCoding, "D-10 (ST 386) at 50 Mbit/s, 625/50",
         Labels(kCodingD10)),
    Rule("picture-format", "rules01:PE2", M, K::PictureFormat, "625 lines (720x576 active) interlaced at 25 frames per second",
         Formats(kSD625i25)),
    AFDPresent("rules01:350"), AFDCode("rules01:351"),
    Rule("sound-coding", "rules01:230", M, K::SoundCoding, "uncompressed PCM", Coding(SoundCodingKind::PCM, false)),
    Depth24("rules01:230"), Rate48k("rules01:230"),
    Rule("sound-tracks", "rules01:SM5", M, K::SoundTracks,
         "the channels of one 8-channel AES3 element, AES3 channel number = EBU audio track number",
         Tracks(SoundTrackKind::AES3Element)),
    Rule("channel-count", "rules01:140", M, K::ChannelCount, "4 audio channels (AES3 channels 1 to 4)", Values(kFour)),
    Rule("layout-channels", "rules01:140", M, K::LayoutChannels,
         "as many valid channels as the AudioTrackLayout has (EBU R 48 2a on 4 channels: see silent-channels)"),
    Rule("silent-channels", "rules01:170", M, K::SilentChannels,
         "EBU R 48 2a on 4 channels only when channels 3 and 4 are digital silence"),
    TimecodeTrack(), TimecodeComponent(), DropFrame(),
    Rule("closed-captions", "rules01:300", M, K::NoClosedCaptions, "no closed captions in the file"),
};

// Concatenates rule arrays at compile time, keeping the order of the arguments and of the rules in
// each. At least one part is needed, because a fold over + has no value for an empty pack.
template <std::size_t... N>
constexpr auto Join(const std::array<ShimRule, N>&... parts)
{
    // The result size is the sum of the part sizes. For kX6 that is 15 + 1 + 5 + 8 + 3 + 2 = 34
    // rules, so adding a row to a part needs no count changed at the Join call.
    std::array<ShimRule, (N + ...)> out{};
    // Index where the next part begins. The comma fold runs from left to right and adds N after
    // each copy, so parts of 10, 5 and 10 rules start at 0, 10 and 15.
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    return out;
}

constexpr ShimRule XFill() { return Fill("rules01:KLVF_B", kXFill, "at least 4 MB of KLV fill after the header metadata"); }
constexpr ShimRule Programmes(std::string_view block) { return Document(block, "a Programmes_DM document carried in the header metadata as the shims ask"); }
constexpr ShimRule ProgrammesOrOwn() { return Document("rules01:DM2", "a Programmes_DM document, a broadcaster's own XML document or both, carried in the header metadata as the shims ask"); }
// No parameters are passed, and the minimum of 0 that results is the weaker demand: the sets must
// be in the first access unit of each GOP, and later frames may go without.
constexpr ShimRule GOPParameterSets() { return Rule("avc-parameter-sets", "rules01:P_AVC", M, K::AVCParameterSets, "SPS and PPS at least in the first access unit of every GOP"); }
constexpr ShimRule VUITiming() { return Rule("avc-vui-timing", "rules01:AVC_VUI_TI", M, K::AVCVUITiming, "VUI timing information, fixed_frame_rate_flag 1"); }

// The MXF structure of X1 to X4 and X9 (X9 names its own index blocks).
constexpr std::array<ShimRule, 10> XStructure(std::string_view indexBlock, std::string_view coverageBlock)
{
    // The size of 10 in the return type is written by hand. A rule too many does not compile, but
    // one too few does and leaves a default rule with an empty id at the end, so change the number
    // together with the list. The same goes for the other blocks with a written size.
    return {OP("rules01:010"), HeaderClosed(), RIP(), KAG(), GenericContainer(), Internal("rules01:100"),
            FrameWrapped("rules01:110"), TrackMapping(), VBEOrCBE(indexBlock), SegmentCoverage(coverageBlock)};
}

// X5 and X6, commercials and promotions: more operational patterns, fillers only on data tracks.
constexpr std::array<ShimRule, 15> CommercialsStructure(std::string_view specBlock)
{
    // The operational pattern row is written out because the OP helper allows OP1a alone. The
    // document row is included here, but document-valid is not; kX5 and kX6 add it themselves.
    return {Rule("op", "rules01:013", M, K::OperationalPattern,
                 "operational pattern OP1a, OP1b or OP3b in the Preface and every partition pack", Labels(kOP1a1b3b)),
            Rule("filler", "rules01:015", M, K::FillerOnlyInData, "Filler only on data tracks"), HeaderClosed(), RIP(),
            KAG(), GenericContainer(), Internal("rules01:100b"), FrameWrapped("rules01:110b"), TrackMapping(),
            VBEOrCBE("rules01:Index_0b"), SegmentCoverage("rules01:Index_0b"), XFill(), Segmentation(), SpecID(specBlock),
            Document("rules01:XML_DM_Commercials_Promos",
                     "a Commercials_Promos_DM document carried in the header metadata as the shims ask")};
}

// The picture of the UHD shims (X1, X5).
constexpr std::array<ShimRule, 10> kUHDPicture{
    UHDPictureRules_Coding(), AVCMapping("rules01:P002"),
    Rule("picture-format", "rules01:PE_A", M, K::PictureFormat, "3840x2160 progressive at 25 or 50 frames per second",
         Formats(kUHD)),
    PictureTracks(),
    Rule("picture-colour", "rules01:PED_0", M, K::PictureColour,
         "TransferCharacteristic, ColorPrimaries, CodingEquations, Black/WhiteRefLevel and ColorRange given; "
         "SignalStandard absent or 0"),
    Rule("afd", "rules01:AFD_0", M, K::NoActiveFormat, "no active format description"), GOPParameterSets(),
    Rule("avc-gop", "rules01:AVC_GOP", M, K::AVCGOP, "long GOPs of at most 2 seconds", Maximum(2)),
    Rule("avc-vui-signal", "rules01:AVC_VUI_VST", M, K::AVCVUISignal,
         "VUI colour description present, video_full_range_flag 0"),
    VUITiming(),
};

// AVC-Intra Class 100 1080i25 through ST 381-3 (X2, X6).
constexpr std::array<ShimRule, 5> kIntraHDPicture{
    Rule("picture-coding", "rules01:PE1", M, K::PictureCoding, "AVC-Intra Class 100 1080i50 (RP 2027), 10 bits",
         Labels(kCodingHD)),
    AVCMapping("rules01:P002"),
    Rule("picture-format", "rules01:PE1", M, K::PictureFormat, "1920x1080 interlaced at 25 frames per second",
         Formats(kHD1080i25)),
    PictureTracks(), EveryFrameParameterSets(),
};

// Long-GOP AVC High 4:2:2 HD, progressive (X3, X4).
constexpr std::array<ShimRule, 11> LongGOPPicture(std::string_view formatBlock, std::span<const PictureFormatSpec> formats,
                                                  std::string_view formatsAsk)
{
    // The format comes in as block, list and text, since X3 and X4 differ only there. The limits
    // are fixed: GOPs of one second, 75000000 bits in any second, level 42. Mean rate and padding
    // are R, so a file that breaks them is warned about and not failed.
    return {Rule("picture-coding", "rules01:AVC_122", M, K::PictureCoding,
                 "AVC High 4:2:2 profile (ST 381-3 Annex C), its coding label given", Labels(kCodingHigh422)),
            AVCMapping("rules01:P002"), Rule("picture-format", formatBlock, M, K::PictureFormat, formatsAsk, Formats(formats)),
            PictureTracks(), GOPParameterSets(),
            Rule("avc-gop", "vm:AVC_50", M, K::AVCGOP, "GOPs of at most one second's frames", Maximum(1)),
            Rule("avc-peak-rate", "vm:AVC_51", M, K::AVCPeakRate, "at most 75 000 000 bits in any one second",
                 Maximum(75000000)),
            Rule("avc-mean-rate", "vm:AVC_52", R, K::AVCMeanRate, "a mean of 50 Mbit/s", Maximum(50000000)),
            Rule("avc-padding", "vm:AVC_53", R, K::AVCPadding, "no padding bytes in the bit stream"),
            Rule("avc-level", "vm:AVC_54", M, K::AVCLevel, "AVC level 4.2 or lower", Maximum(42)), VUITiming()};
}

// The sound of X1 to X6: multichannel WAVE tracks, one soundfield group each.
constexpr std::array<ShimRule, 8> XSound(std::string_view modesBlock, std::span<const std::int64_t> modes,
                                         std::string_view modesAsk)
{
    // The mode list is what varies between the callers: X1, X5 and X6 allow 0 and 1, X2 to X4 also
    // 2. X9 does not use this block, because it also allows AAC, has no default-layout rule and
    // cites other blocks.
    return {WaveSound("rules01:S0_r001"), Depth24("rules01:S0_r001"), Rate48k("rules01:S0_r001"), SoundfieldTracks(),
            WaveMapping(), Modes(modesBlock, modes, modesAsk), MCALabels("rules01:MCAL_Labels_Set_0_r003"),
            DefaultLayoutA()};
}

// The three timecode rules as one block for Join. Lists that are written out as a plain array call
// the helpers instead.
constexpr std::array<ShimRule, 3> kTimecode{TimecodeTrack(), TimecodeComponent(), DropFrame()};

// In kUHDPicture the id "afd" stands for NoActiveFormat, while in the UK DPP and X7 lists it asks
// that the description be there. Code that meets a rule by its id must look at its kind before it
// decides what the rule demands.
constexpr auto kX1 = Join(XStructure("rules01:Index_0", "rules01:Index_0"),
                          std::array{XFill(), Segmentation(), SpecID("rules01:SpecID_1"),
                                     Programmes("rules01:XML_DM_Programmes"), DocumentValid("rules01:DM_Programmes")},
                          kUHDPicture, XSound("rules01:EALM_1", kModes01, "audio layout mode 0 or 1"), kTimecode,
                          std::array{DolbyE()});

// Differs from kX1 in the picture block and in allowing mode 2. The Intra block has 5 rules where
// the UHD block has 10, so X2 has no rules on colour, GOP length or VUI.
constexpr auto kX2 = Join(XStructure("rules01:Index_0", "rules01:Index_0"),
                          std::array{XFill(), Segmentation(), SpecID("rules01:SpecID_1"),
                                     Programmes("rules01:XML_DM_Programmes"), DocumentValid("rules01:DM_Programmes")},
                          kIntraHDPicture, XSound("rules01:EALM_12", kModes012, "audio layout mode 0, 1 or 2"),
                          kTimecode, std::array{DolbyE()});

// Both index arguments name the same block here; XStructure takes two because X9 cites different
// ones for the strategy and for the coverage.
constexpr auto kX3 = Join(XStructure("rules01:Index_0", "rules01:Index_0"),
                          std::array{XFill(), Segmentation(), SpecID("rules01:SpecID_1"),
                                     Programmes("rules01:XML_DM_Programmes"), DocumentValid("rules01:DM_Programmes")},
                          LongGOPPicture("vm:PE5", kHD1080pEuropean,
                                         "1920x1080 progressive at 25 or 50 frames per second"),
                          XSound("rules01:EALM_12", kModes012, "audio layout mode 0, 1 or 2"), kTimecode,
                          std::array{DolbyE()});

// Apart from the frame rates and the block that states them, this is the list of kX3. A change to
// one of the two usually belongs in the other as well.
constexpr auto kX4 = Join(XStructure("rules01:Index_0", "rules01:Index_0"),
                          std::array{XFill(), Segmentation(), SpecID("rules01:SpecID_1"),
                                     Programmes("rules01:XML_DM_Programmes"), DocumentValid("rules01:DM_Programmes")},
                          LongGOPPicture("vm:PE6", kHD1080pAmerican,
                                         "1920x1080 progressive at 24000/1001 or 60000/1001 frames per second"),
                          XSound("rules01:EALM_12", kModes012, "audio layout mode 0, 1 or 2"), kTimecode,
                          std::array{DolbyE()});

// CommercialsStructure already brings fill, segmentation, specification identifiers and the
// document, so they must not be joined again: FindRule would return the first of two equal ids,
// while a loop over the rules would meet both.
constexpr auto kX5 = Join(CommercialsStructure("vm:SpecID_2"), std::array{DocumentValid("rules01:DM_Commercials_Promos")},
                          kUHDPicture, XSound("rules01:EALM_1", kModes01, "audio layout mode 0 or 1"), kTimecode,
                          std::array{Rule("timed-text", "rules01:IMSC1", O, K::OptionalData,
                                          "optional: IMSC1.1 timed text (ST 2067-2) in essence containers before the "
                                          "picture and sound"),
                                     DolbyE()});

constexpr auto kX6 = Join(CommercialsStructure("rules01:SpecID_3"),
                          std::array{DocumentValid("rules01:DM_Commercials_Promos")}, kIntraHDPicture,
                          XSound("rules01:EALM_1", kModes01, "audio layout mode 0 or 1"), kTimecode,
                          std::array{Rule("subtitles", "rules01:Subtitle_Choice", O, K::OptionalData,
                                          "optional: IMSC1.1 timed text, or OP-47 teletext in VANC (ST 436-1, line 575)"),
                                     DolbyE()});

// The picture rules are those of UK DPP SD, but the fill is the 4000000 bytes of the X shims. The
// channel-layout row has the kind NotInMetadata: it is listed so that people see it, as no byte of
// the file can settle it.
constexpr std::array kX7{
    OP("rules01:010"), HeaderClosed(), GenericContainer(), Internal("rules01:100"), FrameWrapped("rules01:110"),
    TrackMapping(), CBE(), CBECoverage(), XFill(), Segmentation(), SpecID("rules01:SpecID_FF_7"),
    Programmes("rules01:DM1_r001"), DocumentValid("rules01:DM_Programmes"),
    Rule("picture-coding", "rules01:PE2", M, K::PictureCoding, "D-10 (ST 386) at 50 Mbit/s, 625/50",
         Labels(kCodingD10)),
    Rule("picture-format", "rules01:PE2", M, K::PictureFormat,
         "625 lines (720x576 active) interlaced at 25 frames per second", Formats(kSD625i25)),
    AFDPresent("rules01:350"), AFDCode("rules01:351"),
    Rule("sound-coding", "rules01:230", M, K::SoundCoding, "uncompressed PCM", Coding(SoundCodingKind::PCM, false)),
    Depth24("rules01:230"), Rate48k("rules01:230"),
    Rule("channel-count", "rules01:140", M, K::ChannelCount, "4 audio channels", Values(kFour)),
    Rule("channel-layout", "rules01:AL_Default_C", M, K::NotInMetadata,
         "channel 1 the left and channel 2 the right of the stereo main programme"),
    TimecodeTrack(), TimecodeComponent(), DropFrame(),
};

// channel-count gives a maximum and no values, so any count up to 16 is allowed; the other lists
// with this rule name exact counts. The index row has the RDD9 strategy, which the profile marks
// as not judged.
constexpr std::array kX8{
    Rule("op", "vm:XDC_R", M, K::OperationalPattern, "operational pattern OP1a (RDD 9)", Labels(kOP1a)),
    HeaderClosed(),
    Rule("index", "vm:XDC_R", M, K::IndexStrategy, "the basic segmented body partition style of RDD 9",
         Index(IndexStrategyKind::RDD9)),
    XFill(), Segmentation(), SpecID("vm:SpecID_FF_9"), ProgrammesOrOwn(), DocumentValid("rules01:DM_Programmes"),
    Rule("picture-coding", "vm:XDC_R", M, K::PictureCoding, "MPEG-2 4:2:2P@HL at 50 Mbit/s (RDD 9)",
         Labels(kCodingX8)),
    Rule("picture-format", "vm:XDC_R", M, K::PictureFormat,
         "1280x720 progressive at 60000/1001 or 1920x1080 interlaced at 30000/1001", Formats(kHDAmerican)),
    Depth24("vm:XDC_R"),
    Rule("channel-count", "vm:AL_A", M, K::ChannelCount, "at most 16 audio channels", Maximum(16)),
    Modes("vm:AL_A", kMode0, "audio layout mode 0"), TimecodeComponent(), DropFrame(),
    Rule("captions", "vm:CC2", O, K::OptionalData,
         "optional: CEA-608 caption distribution packets (ST 334-1, DID 61h SDID 01h) in ST 436-1 ancillary data"),
};

// sound-coding and sound-depth are written out because AAC is allowed beside PCM. The value list
// of sound-depth holds only the 24 bits of PCM; the 16 of AAC appears in the text alone, so a
// check has to treat AAC tracks separately.
constexpr auto kX9 = Join(
    XStructure("rules01:Index_1", "rules01:060b"),
    std::array{XFill(), Segmentation(), SpecID("rules01:SpecID_X9"), ProgrammesOrOwn(),
               DocumentValid("rules01:DM_Programmes"),
               Rule("picture-coding", "rules01:AVC_1", M, K::PictureCoding,
                    "AVC High 4:2:2, High 10 or High profile, its coding label given", Labels(kCodingX9)),
               AVCMapping("rules01:P005"),
               Rule("picture-format", "rules01:PE_C", M, K::PictureFormat,
                    "1920x1080 interlaced at 30000/1001 or 1280x720 progressive at 60000/1001", Formats(kHDAmerican)),
               PictureTracks(), GOPParameterSets(),
               Rule("sound-coding", "rules01:S_Format_Choice_r002", M, K::SoundCoding,
                    "24-bit PCM (WAVE mapping, ST 382) or 16-bit AAC-LC (ST 381-4)",
                    Coding(SoundCodingKind::PCMOrAAC, true)),
               Rule("sound-depth", "rules01:S_Format_Choice_r002", M, K::SoundDepth,
                    "24 bits per sample (PCM), 16 (AAC)", Values(k24Bits)),
               Rate48k("rules01:S1_r003"), SoundfieldTracks(), WaveMapping(),
               Modes("rules01:AL2_r002", kMode0, "audio layout mode 0"), MCALabels("rules01:MCAL_Labels_Set_0_r003")},
    kTimecode,
    std::array{Rule("captions", "rules01:CC3_r002", O, K::OptionalData,
                    "optional: CEA-608 caption distribution packets in ST 436-1 ancillary data, VANC field 1 or 2 "
                    "wrapping")});

// What every published shim asks of an AS-11 file, for one that names none of them.
constexpr std::array kUnknown{
    HeaderClosed(), Segmentation(), TimecodeTrack(), TimecodeComponent(), DropFrame(),
};

// Fills what each profile has. The shim name, version and specification labels stay empty until
// Named or Labelled adds them, and a row with neither is identified by nothing.
ShimProfile Profile(ShimProfileId id, std::string_view key, std::string_view name, std::string_view status,
                    ShimCarriage carriage, std::span<const ShimRule> rules)
{
    ShimProfile p;
    p.id = id;
    p.key = key;
    p.name = name;
    p.status = status;
    p.carriage = carriage;
    p.rules = rules;
    return p;
}

// Takes the profile by value and returns the changed copy, so calls can be nested in the table.
// The version is fixed at 1.1 for each shim named this way; the "1.1" in the display name and in
// the rule text are separate strings.
ShimProfile Named(ShimProfile p, std::string_view shimName)
{
    p.shimName = shimName;
    p.versionMajor = 1;
    p.versionMinor = 1;
    return p;
}

// The counterpart of Named for the shims that are told by Preface labels. shimName stays empty, so
// IdentifiedByShimName() is false for these rows.
ShimProfile Labelled(ShimProfile p, std::span<const UniversalLabel> labels)
{
    p.specificationLabels = labels;
    return p;
}

// The members are, in order, core framework, UK DPP framework, segmentation and document. The
// carriage repeats in data what the rule list demands: this one goes with the core-framework,
// ukdpp and segmentation rows, the others with a document row. Change both together.
constexpr ShimCarriage kUKDPPCarriage{true, true, true, ShimDocument::None};
constexpr ShimCarriage kProgrammes{false, false, true, ShimDocument::Programmes};
constexpr ShimCarriage kCommercials{false, false, true, ShimDocument::CommercialsPromos};
constexpr ShimCarriage kProgrammesOrOwn{false, false, true, ShimDocument::ProgrammesOrBroadcaster};

// A function-local static is built once, on the first call, even when several threads call at the
// same time. It is therefore ready for code that runs during the start-up of other translation
// units.
const std::array<ShimProfile, 12>& Table()
{
    using I = ShimProfileId;
    // Row n must be the profile whose id has the value n: UKDPPHD is 0, X1 is 2 and AS11Unknown is
    // 11. A new shim needs its enumerator and its row at the same position, and the size raised.
    // The last row has no labels, and an empty set would be held by any Preface, so it can serve
    // only when no other row fits.
    static const std::array<ShimProfile, 12> table{
        Named(Profile(I::UKDPPHD, "ukdpp-hd", "UK DPP HD 1.1", "published", kUKDPPCarriage, kUKDPPHD), "UK DPP HD"),
        Named(Profile(I::UKDPPSD, "ukdpp-sd", "UK DPP SD 1.1", "published", kUKDPPCarriage, kUKDPPSD), "UK DPP SD"),
        Labelled(Profile(I::X1, "x1", "AS-11 X1 (DPP UHD)", "published", kProgrammes, kX1), kLabelsX1),
        Labelled(Profile(I::X2, "x2", "AS-11 X2 (HD Intra)", "published", kProgrammes, kX2), kLabelsX2),
        Labelled(Profile(I::X3, "x3", "AS-11 X3 (HD long GOP 25p, 50p)", "archived", kProgrammes, kX3), kLabelsX3),
        Labelled(Profile(I::X4, "x4", "AS-11 X4 (HD long GOP 23.98p, 59.94p)", "archived", kProgrammes, kX4),
                 kLabelsX4),
        Labelled(Profile(I::X5, "x5", "AS-11 X5 (DPP UHD commercials and promotions)", "work in progress",
                         kCommercials, kX5),
                 kLabelsX5),
        Labelled(Profile(I::X6, "x6", "AS-11 X6 (DPP HD commercials and promotions)", "published", kCommercials, kX6),
                 kLabelsX6),
        Labelled(Profile(I::X7, "x7", "AS-11 X7 (SD)", "published", kProgrammes, kX7), kLabelsX7),
        Labelled(Profile(I::X8, "x8", "AS-11 X8 (NABA DPP HD, MPEG-2)", "archived", kProgrammesOrOwn, kX8), kLabelsX8),
        Labelled(Profile(I::X9, "x9", "AS-11 X9 (NABA DPP HD, AVC)", "published", kProgrammesOrOwn, kX9), kLabelsX9),
        Profile(I::AS11Unknown, "as11", "AS-11, shim not known", "", ShimCarriage{}, kUnknown),
    };
    return table;
}

// Compares two names without regard to letter case, byte by byte; spaces count, so "x9 " is not
// "x9".
bool SameLetters(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal gets no end for b and would read past it if
    // b were shorter. The casts are needed too: std::tolower is undefined for a negative char
    // value other than EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::string_view RuleLevelName(RuleLevel level)
{
    // There is no default label, so a compiler can warn when a new level has no name here.
    switch (level) {
    case RuleLevel::Must: return "MUST";
    case RuleLevel::Should: return "SHOULD";
    case RuleLevel::May: return "MAY";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from a number.
    return "?";
}

// Compares the leading bytes of the two labels. With length 14, OP1a accepts a label whose b14 is
// different but refuses one with 0x02 in b13, which is OP1b. A length of 0 would match any label.
bool LabelPattern::Matches(const UniversalLabel& other) const
{
    // length counts from the first byte and includes the skipped index 7, so a length of 14
    // compares 13 bytes. The second bound keeps the loop inside the label when a pattern gives a
    // greater length.
    for (std::size_t i = 0; i < length && i < UniversalLabel::kSize; ++i) {
        if (i == 7)
            continue; // the register version names nothing
        if (label[i] != other[i])
            return false;
    }
    return true;
}

bool RuleNeedsEssence(ShimRuleKind kind)
{
    // A new kind falls into the default and counts as decidable without the essence, so one that
    // needs it has to be added here. False does not promise that the metadata can settle a rule:
    // NotInMetadata gives false as well.
    switch (kind) {
    case K::IndexCoversEssence:
    case K::SilentChannels:
    case K::AVCParameterSets:
    case K::AVCGOP:
    case K::AVCPeakRate:
    case K::AVCMeanRate:
    case K::AVCPadding:
    case K::AVCLevel:
    case K::AVCVUISignal:
    case K::AVCVUITiming:
        return true;
    default:
        return false;
    }
}

// Searches in list order and compares the id exactly, letter case included. Null is a normal
// answer: X7, for example, has no "kag" rule. The pointer leads into the static rule array and not
// into the profile, so it outlives a copied profile.
const ShimRule* ShimProfile::FindRule(std::string_view ruleId) const
{
    for (const ShimRule& rule : rules)
        if (rule.id == ruleId)
            return &rule;
    return nullptr;
}

std::span<const ShimProfile> ShimProfiles()
{
    // The span covers the table itself and copies no profile, so an address taken from it equals
    // the one the other lookups return.
    return Table();
}

const ShimProfile& ShimProfileOf(ShimProfileId id)
{
    // The id is used as an index without a search or a bounds check, so it must be one of the
    // enumerators and the table must keep their order.
    return Table()[static_cast<std::size_t>(id)];
}

const ShimProfile* FindShimProfile(std::string_view name)
{
    // The first row that fits wins, with key, name and shim name tried in turn: "X9", "uk dpp hd
    // 1.1" and "UK DPP HD" each find a row. The shimName.empty() test matters for an empty
    // argument, which would otherwise equal the empty shim name of X1 and return that row. Whole
    // strings are compared, so a shim name with the placeholder suffix finds nothing here.
    for (const ShimProfile& p : Table())
        if (SameLetters(p.key, name) || SameLetters(p.name, name) || (!p.shimName.empty() && SameLetters(p.shimName, name)))
            return &p;
    return nullptr;
}

} // namespace XMP_PLUGIN
