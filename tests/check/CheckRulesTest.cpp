// Every rule of the checker on a fixture that breaks it and nothing else: the fixture gets that
// rule's FAIL or WARN and no other. The base fixtures, a sound UK DPP HD delivery and a sound
// UK DPP SD one, get only PASS (and NOT JUDGED for what only the essence shows). The X shims'
// rules are judged on fixtures of their picture and sound with --shim.

#include <gtest/gtest.h>

#include "check/CheckRules.hpp"
#include "mapping/ShimProfile.hpp"
#include "tests/check/CheckFixtures.hpp"
#include "tests/check/CheckSupport.hpp"
#include "tests/fixtures/FixtureDocuments.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/fixtures/ShimPresets.hpp"
#include "tests/support/TestFiles.hpp"
#include "io/Host_IO.hpp"
#include "update/UpdateJournal.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;
namespace ck = mxfxmp::check;
using ck::Verdict;
using mxfxmp::check::test::ValidHD;
using mxfxmp::check::test::ValidSD;
using mxfxmp::check::test::ValidX2;

using Verdicts = std::set<std::pair<std::string, Verdict>>;

// The rules that gave the verdicts asked for, with those verdicts.
Verdicts Given(const ck::CheckReport& report, std::initializer_list<Verdict> kinds)
{
    // A set keeps one entry for each rule and verdict, so a rule that fails on each of four sound
    // tracks appears once here. Tests that care how many findings there were compare report.counts
    // instead.
    Verdicts out;
    // The rule and verdict are all that is kept. The item, value, message and profile of a finding
    // are dropped, so two findings of one rule under different profiles would also fall together.
    for (const ck::Finding& f : report.findings)
        for (const Verdict v : kinds)
            if (f.verdict == v)
                out.emplace(f.rule, f.verdict);
    return out;
}

// NOT JUDGED and NOTE are left out on purpose: without the essence pass a sound file still gives
// them, and comparing them in each case would bury the fault under test.
// RulesTheFileCannotDecideAreNotJudged looks at those two verdicts.
Verdicts NotPassed(const ck::CheckReport& report) { return Given(report, {Verdict::Fail, Verdict::Warn}); }

// Text for a failed assertion: one line per finding that did not pass, NOT JUDGED and NOTE
// included. It is streamed after the assertion macros, which evaluate it only when the assertion
// fails, so passing tests pay nothing for it.
std::string Describe(const ck::CheckReport& report)
{
    std::string out;
    for (const ck::Finding& f : report.findings)
        if (f.verdict != Verdict::Pass)
            out += std::string(ck::VerdictName(f.verdict)) + " " + f.rule + " [" + f.profile + "]: " + f.item + " = " +
                   f.value + ": " + f.message + "\n";
    return out;
}

// Builds an item from raw bytes, past the typed fields of the options. The cases use it for values
// those fields could not express, such as a two-byte audio track layout or a text that ends in
// half a surrogate pair.
fx::RawItem Raw(const fx::UL& label, std::vector<std::uint8_t> value) { return {label, std::move(value)}; }

// The core items share fifteen bytes of their label and differ in the sixteenth, so the caller
// gives just that one. CoreItem(0x05) is the audio track layout in the case below.
fx::UL CoreItem(std::uint8_t last)
{
    return {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x07, 0x01, 0x0b, 0x01, 0x01, last};
}

// Here the byte that tells the items apart is the fifteenth, followed by a zero, unlike CoreItem
// where it is the last. Mixing the two helpers up gives a label for another item or for none.
fx::UL UKDPPItem(std::uint8_t nn)
{
    return {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01, 0x0d, 0x0c, 0x01, 0x01, 0x01, 0x01, nn, 0x00};
}

// A text of `n` copies of one character outside the basic plane (four UTF-8 bytes, a surrogate
// pair in the file).
std::string Emoji(std::size_t n)
{
    // Emoji(128) is 512 bytes of UTF-8 and 256 UTF-16 units but 128 characters, so a limit counted
    // in the wrong unit shows up as a wrong verdict at 127 or 128.
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text += "\xF0\x9F\x8E\xAC";
    return text;
}

// One fault and the full set of findings it must cause. RunCases applies the parts in a fixed
// order: change on a fresh base, then the writer, then patch on the bytes, then beside next to the
// stored file, then the check.
struct RuleCase {
    // Goes into the trace of a failed assertion, where it is the only thing that tells one case of
    // the table from another.
    const char* name;
    // Called without a test for empty, unlike patch and beside. A case that works by patch or
    // beside alone must still give a lambda that does nothing, because calling an empty
    // std::function throws.
    std::function<void(fx::FixtureOptions&)> change;
    // Compared for equality, so a finding too many fails the case just as a missing one does. The
    // rule names here also feed the coverage check in EachFixtureBreaksExactlyItsRule.
    Verdicts expected;
    // Applied to the written bytes, for faults the writer cannot make.
    std::function<void(std::string&, const fx::FixtureLayout&)> patch = nullptr;
    // Files put beside the fixture before it is checked.
    std::function<void(const fs::path&)> beside = nullptr;
};

// What an update cut off after its journal was written leaves beside the file.
void WriteJournal(const fs::path& media, const std::string& mediaName)
{
    // The journal is built with the plug-in's own types and encoder, so it is in the form a real
    // update writes. The media file must exist already and be at least 64 bytes long, or the calls
    // below throw.
    XMP_PLUGIN::UpdateJournal journal;
    // Taken from the caller and not from the path, so that a test can write a journal which lies
    // beside this file but names another one.
    journal.mediaName = mediaName;
    // The file's own identity, and bytes it holds now as the old ones: a journal a roll-back
    // would apply.
    const Host_IO::FileHandle handle = Host_IO::Open(media.string(), true);
    journal.media = Host_IO::IdentityOf(handle);
    // The identity is all the handle is needed for. Closing it here keeps this helper from holding
    // the media file open while the check that follows runs.
    Host_IO::Close(handle);
    // Equal sizes describe an update in place, which neither grew nor shortened the file. They
    // match the file as it stands, so the size gives no reason to reject the journal.
    journal.oldSize = journal.newSize = fs::file_size(media);
    const std::string bytes16 = mxfxmp::test::readFile(media).substr(64, 16);
    // One range of 16 bytes at offset 64. JournalIsReportedNeverApplied expects this count back in
    // the message, as "(1 byte range)", so adding a range here changes that text.
    journal.ranges.push_back({64, std::vector<std::uint8_t>(bytes16.begin(), bytes16.end()), {{XMP_PLUGIN::Sha256Digest{}}}});
    const std::vector<std::uint8_t> bytes = XMP_PLUGIN::EncodeJournal(journal);
    // The journal's name is the whole media file name with the suffix appended, extension
    // included: delivery.mxf gives delivery.mxf.mxfxmp-journal. The checker finds it by that name.
    mxfxmp::test::writeFile(media.string() + ".mxfxmp-journal", std::string(bytes.begin(), bytes.end()));
}

// These three helpers return whole expected sets, not single entries, so a case can pass the
// result straight on or Join it with more.
Verdicts Fails(const char* rule) { return {{rule, Verdict::Fail}}; }
Verdicts Warns(const char* rule) { return {{rule, Verdict::Warn}}; }
Verdicts Fail2(const char* a, const char* b) { return {{a, Verdict::Fail}, {b, Verdict::Fail}}; }

fx::UL Label(const char* text) { return fx::parseUL(text); }

// Each case starts from ValidHD().
std::vector<RuleCase> HDCases()
{
    using O = fx::FixtureOptions;
    // The expected set lists a second rule where one change cannot help breaking two, such as an
    // 8-channel layout on four channels. Where the second finding can be avoided, the case changes
    // a further option so that one rule is left to fail.
    return {
        // The file
        {"not MXF", [](O&) {}, Fails("mxf"),
         [](std::string& bytes, const fx::FixtureLayout&) { bytes = std::string(4096, 'x'); }},
        {"partition chain leads forward", [](O&) {}, Fails("mxf"),
         [](std::string& bytes, const fx::FixtureLayout& layout) {
             // The footer names itself as its previous partition.
             const auto& footer = layout.partitions.back();
             // The value of a partition pack starts with two 2-byte versions, the 4-byte KAG size
             // and the 8-byte ThisPartition, which makes 16 bytes before PreviousPartition. The 4
             // holds as long as the writer codes the pack's length in four bytes.
             const std::uint64_t field = footer.pack.offset + 16 + 4 + 16; // key, BER, up to PreviousPartition
             // MXF stores integers with the high byte first: i = 0 takes the bits from 56 up and i
             // = 7 the lowest eight. The value is the footer's own offset, so a reader walking
             // back from the footer arrives at it again and must notice that it makes no progress.
             for (int i = 0; i < 8; ++i)
                 bytes[field + i] = static_cast<char>((footer.offset >> (8 * (7 - i))) & 0xff);
         }},
        {"interrupted update", [](O&) {}, Fails("journal"), nullptr,
         [](const fs::path& media) { WriteJournal(media, media.filename().string()); }},
        {"journal that is not one", [](O&) {}, Fails("journal"), nullptr,
         [](const fs::path& media) { mxfxmp::test::writeFile(media.string() + ".mxfxmp-journal", "half a journal"); }},
        {"no AS-11 metadata",
         [](O& o) {
             // All three frameworks go, and just the as11 rule is expected. The rules on missing
             // items and on the shim must stay quiet when there is no AS-11 metadata to judge at
             // all.
             o.as11.core.reset();
             o.as11.ukdpp.reset();
             o.as11.segmentation.reset();
         },
         Fails("as11")},
        {"header metadata only in an incomplete partition",
         [](O& o) { o.partitions.front().status = fx::PartitionStatus::ClosedIncomplete; },
         Fail2("final-metadata", "header-closed")},
        {"a shim no published shim names", [](O& o) { o.as11.core->shimName = "AMWA AS-11 X2"; },
         Warns("identification")},
        // Items
        {"required core item missing", [](O& o) { o.as11.core->seriesTitle.reset(); }, Fails("required")},
        {"required UK DPP item missing", [](O& o) { o.as11.ukdpp->contactEmail.reset(); }, Fails("required")},
        {"required text empty", [](O& o) { o.as11.core->programmeTitle = ""; }, Fails("required")},
        {"captions type missing though captions are present",
         [](O& o) { o.as11.core->closedCaptionsType.reset(); }, Fails("conditional")},
        {"3D type missing though 3D",
         [](O& o) {
             // The flag is set and the type taken away together, since the type is demanded only
             // of a programme said to be 3D. Either change by itself would not show that the one
             // depends on the other.
             o.as11.ukdpp->threeD = true;
             o.as11.ukdpp->threeDType.reset();
         },
         Fails("conditional")},
        {"sign language missing though signing is present",
         [](O& o) {
             // Zero is one of the item's coded values, not a "no": the case expects it to make the
             // sign language compulsory.
             o.as11.ukdpp->signingPresent = 0;
             o.as11.ukdpp->signLanguage.reset();
         },
         Fails("conditional")},
        {"audio track layout of two bytes",
         [](O& o) { o.as11.core->rawItems.push_back(Raw(CoreItem(0x05), {0x00, 0x1c})); }, Fails("type")},
        {"synopsis of 251 characters", [](O& o) { o.as11.ukdpp->synopsis = std::string(251, 's'); },
         Fails("text")},
        {"title of 128 characters", [](O& o) { o.as11.core->programmeTitle = std::string(128, 't'); },
         Fails("text")},
        {"title of 128 emoji", [](O& o) { o.as11.core->programmeTitle = Emoji(128); }, Fails("text")},
        {"genre with half a surrogate pair",
         [](O& o) { o.as11.ukdpp->rawItems.push_back(Raw(UKDPPItem(0x07), {0x00, 0x41, 0xd8, 0x3c, 0x00, 0x00})); },
         Fails("text")},
        {"PSE pass 7", [](O& o) { o.as11.ukdpp->psePass = 7; }, Fails("value")},
        {"copyright year 0", [](O& o) { o.as11.ukdpp->copyrightYear = 0; }, Fails("value")},
        {"primary audio language EN", [](O& o) { o.as11.core->primaryAudioLanguage = "EN"; }, Fails("language")},
        {"programme text language english",
         [](O& o) { o.as11.ukdpp->programmeTextLanguage = "english"; }, Fails("language")},
        {"completion date 30 February", [](O& o) { o.as11.ukdpp->completionDate = fx::Timestamp{2026, 2, 30}; },
         Fails("date")},
        // Parts
        {"parts numbered 1, 3", [](O& o) { (*o.as11.segmentation)[1].partNumber = 3; }, Fails("part-number")},
        {"parts numbered 2, 1",
         [](O& o) {
             (*o.as11.segmentation)[0].partNumber = 2;
             (*o.as11.segmentation)[1].partNumber = 1;
         },
         Fails("part-number")},
        {"part totals differ", [](O& o) { (*o.as11.segmentation)[1].partTotal = 3; }, Fails("part-total")},
        {"TotalNumberOfParts is not the number of parts", [](O& o) { o.as11.ukdpp->totalNumberOfParts = 3; },
         Fails("part-total")},
        {"TotalProgrammeDuration is not the sum", [](O& o) { o.as11.ukdpp->totalProgrammeDuration = 4; },
         Fails("programme-duration")},
        {"TotalProgrammeDuration less than the parts of a longer programme",
         [](O& o) {
             // With PartTotal 4 the file holds two parts of a longer programme, so the duration no
             // longer has to equal the sum of the parts present. It still cannot be less than that
             // sum.
             for (auto& p : *o.as11.segmentation)
                 p.partTotal = 4;
             // The two parts make 3 frames, and a whole programme of 2 frames cannot contain them.
             // The part-total failure comes along because PartTotal 4 disagrees with the
             // TotalNumberOfParts of 2.
             o.as11.ukdpp->totalProgrammeDuration = 2;
         },
         Fail2("part-total", "programme-duration")},
        // A UK DPP delivery holds the whole programme: PartTotal equals TotalNumberOfParts.
        {"UK DPP parts 3 and 4 of 4, TotalNumberOfParts 2",
         [](O& o) {
             // The numbers 3 and 4 follow each other and stay within the total of 4, so
             // part-number holds and the disagreement of 4 with TotalNumberOfParts is left as the
             // one fault.
             for (auto& p : *o.as11.segmentation)
                 p.partTotal = 4;
             (*o.as11.segmentation)[0].partNumber = 3;
             (*o.as11.segmentation)[1].partNumber = 4;
             // Seven frames is more than the 3 the two parts hold, as it should be when parts 1
             // and 2 are elsewhere. Left at 3, or at any other value, the duration would be a
             // question of its own; this one keeps programme-duration quiet.
             o.as11.ukdpp->totalProgrammeDuration = 7;
         },
         Fails("part-total")},
        {"part 0", [](O& o) {
             (*o.as11.segmentation)[0].partNumber = 0;
             (*o.as11.segmentation)[1].partNumber = 1;
         },
         Fails("part-number")},
        {"PartTotal 1 with two parts", [](O& o) {
             // Both parts get the same total, so they agree with each other. What fails is the
             // number 2, which exceeds a total of 1, and the total itself, which is not the number
             // of parts.
             for (auto& p : *o.as11.segmentation)
                 p.partTotal = 1;
         },
         Fail2("part-number", "part-total")}, // part 2 of 1
        {"part running past the programme", [](O& o) { fx::setSegmentation(o, {{2, 2}, {5, 3}}); },
         Fails("part-span")},
        {"overlapping parts on an event track",
         [](O& o) {
             // Parts on a timeline track follow one another and cannot overlap, so the overlap
             // needs an event track. The first part covers frames 2 and 3 and the second starts at
             // frame 3.
             o.as11.segmentationOnEventTrack = true;
             fx::setSegmentation(o, {{2, 2}, {3, 1}});
         },
         Fail2("part-span", "segmentation")},
        {"line-up past the end of the timeline", [](O& o) { o.as11.ukdpp->lineUpStart = 6; },
         {{"line-up", Verdict::Fail}, {"programme-layout", Verdict::Warn}}},
        {"ident clock before the timeline", [](O& o) { o.as11.ukdpp->identClockStart = -1; },
         {{"ident-clock", Verdict::Fail}, {"programme-layout", Verdict::Warn}}},
        {"line-up after the first part", [](O& o) { o.as11.ukdpp->lineUpStart = 3; }, Warns("programme-layout")},
        {"ident clock at the first part", [](O& o) { o.as11.ukdpp->identClockStart = 2; }, Warns("programme-layout")},
        {"line-up after the ident clock",
         [](O& o) {
             // Both positions lie before the first part, which starts at frame 2, so nothing but
             // their order is at fault: the line-up at 1 comes after the ident clock at 0.
             o.as11.ukdpp->lineUpStart = 1;
             o.as11.ukdpp->identClockStart = 0;
         },
         Warns("programme-layout")},
        // Partitions and copies
        {"footer closed but incomplete",
         [](O& o) { o.partitions.back().status = fx::PartitionStatus::ClosedIncomplete; }, Warns("footer")},
        {"no footer", [](O& o) { o.partitions.pop_back(); }, Fails("footer")},
        {"random index pack without the essence partition", [](O&) {}, Fails("rip-entries"),
         [](std::string& bytes, const fx::FixtureLayout& layout) {
             // Turn the essence partition's entry into a copy of the header's.
             const std::uint64_t entries = layout.rip.offset + 16 + 4;
             // Offset 24 is the third entry, 2 times 12, which belongs to the essence partition.
             // Overwriting it keeps the pack's length and form intact, so the pack still parses
             // and the fault lies in its entries alone.
             for (int i = 0; i < 12; ++i)
                 bytes[entries + 24 + i] = bytes[entries + i];
         }},
        {"closed copies differ",
         [](O& o) {
             // Holding a reference into the vector is sound because no partition is added or
             // removed while it is in use.
             fx::PartitionSpec& body = o.partitions[2];
             body.headerMetadata = true;
             // The override starts as a full copy of the file's metadata and then differs in one
             // title. Both this copy and the header's are closed, so each claims to be final and
             // the contradiction is a FAIL.
             body.metadataOverride = o.as11;
             body.metadataOverride->core->programmeTitle = "Another Title";
         },
         Fails("copies")},
        {"open header copy differs from the footer's",
         [](O& o) {
             // A writer that works in a single pass leaves such a header: open, with values it did
             // not know yet. The difference is therefore a WARN, while the open header itself
             // breaks the shim's rule.
             o.partitions.front().status = fx::PartitionStatus::OpenIncomplete;
             o.partitions.front().metadataOverride = o.as11;
             // The override changes only the header's copy. The footer has none and so carries the
             // options' own metadata, with the right total.
             o.partitions.front().metadataOverride->ukdpp->totalNumberOfParts = 0;
             // Gives the file a final copy to compare the header with. Without it there would be
             // no complete metadata anywhere, and final-metadata would fail too.
             o.partitions.back().headerMetadata = true;
         },
         {{"copies", Verdict::Warn}, {"header-closed", Verdict::Fail}}},
        {"AFD without the 16:9 flag in a 16:9 frame", [](O& o) { o.essence.activeFormatDescriptor = 0x50; },
         Fails("afd-aspect")},
        {"AFD with the 16:9 flag in a 4:3 frame", [](O& o) { o.essence.aspectRatio = {4, 3}; },
         Fails("afd-aspect")},
        // The UK DPP HD shim's structure
        {"operational pattern OP1b", [](O& o) { o.operationalPattern = Label("06.0e.2b.34.04.01.01.01.0d.01.02.01.01.02.09.00"); },
         Fails("op")},
        {"header partition open, final metadata in the footer",
         [](O& o) {
             o.partitions.front().status = fx::PartitionStatus::OpenIncomplete;
             // The footer's copy is closed and complete, so final-metadata holds and the case
             // shows the shim's demand by itself: final metadata must be in the header partition.
             o.partitions.back().headerMetadata = true;
         },
         Fails("header-closed")},
        {"no random index pack", [](O& o) { o.randomIndexPack = false; }, Fails("rip")},
        {"KAG 512", [](O& o) { o.kag = 512; }, Fails("kag")},
        {"an essence container that is no generic container",
         [](O& o) {
             // Replaces the whole list of container labels instead of adding to it, so that no
             // generic container label is left beside this one.
             o.essenceContainerLabels = std::vector<fx::UL>{Label("06.0e.2b.34.04.01.01.01.0d.01.03.01.01.01.01.01")};
         },
         Fails("generic-container")},
        {"clip-wrapped picture",
         [](O& o) { o.essence.pictureContainer = Label("06.0e.2b.34.04.01.01.0a.0d.01.03.01.02.10.60.02"); },
         Fails("frame-wrapping")},
        {"essence in two partitions", [](O& o) { fx::setBodyPartitions(o, 2); o.partitions[1].indexTable = false; },
         Fails("index")},
        {"index table after the essence",
         [](O& o) {
             // The index moves, it does not vanish: partition 1 loses the table and the footer
             // gains it. The index rule thus fails on the place and not on a missing table.
             o.partitions[1].indexTable = false;
             o.partitions.back().indexTable = true;
         },
         Fails("index")},
        {"4096 bytes of fill after the header metadata", [](O& o) { o.partitions.front().fillAfterMetadata = 4096; },
         Warns("header-fill")},
        {"UK DPP shim without the UK DPP framework", [](O& o) { o.as11.ukdpp.reset(); }, Fails("ukdpp")},
        {"no segmentation track", [](O& o) { o.as11.segmentation.reset(); }, Fails("segmentation")},
        {"placeholder shim", [](O& o) { o.as11.core->shimName = "UK DPP HD VLTO_PLACEHOLDER"; }, Fails("shim")},
        {"shim version 1.0", [](O& o) { o.as11.core->shimVersion = fx::VersionNumber{1, 0}; }, Fails("shim")},
        {"audio track layout EBU R 48 2b", [](O& o) { o.as11.core->audioTrackLayout = 4; }, Fails("audio-track-layout")},
        {"audio track layout 60", [](O& o) { o.as11.core->audioTrackLayout = 60; }, Fail2("value", "audio-track-layout")},
        {"an 8-channel layout on 4 channels", [](O& o) { o.as11.core->audioTrackLayout = 30; },
         Fail2("audio-track-layout", "layout-channels")},
        {"a 16-channel layout on 4 channels", [](O& o) { o.as11.core->audioTrackLayout = 49; }, Fails("layout-channels")},
        {"picture ratio 16/10", [](O& o) { o.as11.ukdpp->pictureRatio = fx::Rational{16, 10}; }, Fails("picture-ratio")},
        // The UK DPP HD picture
        {"AVC-Intra 50", [](O& o) { o.essence.pictureCoding = Label("06.0e.2b.34.04.01.01.0a.04.01.02.02.01.32.21.02"); },
         Fails("picture-coding")},
        {"AVC-Intra 200", [](O& o) { o.essence.pictureCoding = Label("06.0e.2b.34.04.01.01.0d.04.01.02.02.01.32.41.02"); },
         Fails("picture-coding")},
        {"MPEG-2 4:2:2P@HL", [](O& o) { o.essence.pictureCoding = Label("06.0e.2b.34.04.01.01.03.04.01.02.02.01.04.03.00"); },
         Fails("picture-coding")},
        {"no coding label", [](O& o) { o.essence.pictureCoding.reset(); }, Fails("picture-coding")},
        {"progressive 1080p25", [](O& o) { o.essence.interlaced = false; }, Fails("picture-format")},
        {"1280x720",
         [](O& o) {
             // Width and height change together, and the rule reports the format as a whole, so
             // one expected finding covers both.
             o.essence.width = 1280;
             o.essence.height = 720;
         },
         Fails("picture-format")},
        {"29.97 frames per second", [](O& o) { o.essence.frameRate = {30000, 1001}; }, Fails("picture-format")},
        {"no AFD", [](O& o) { o.essence.activeFormatDescriptor.reset(); }, Fails("afd")},
        {"AFD 8", [](O& o) { o.essence.activeFormatDescriptor = 0x44; }, Fails("afd-code")},
        // The UK DPP HD sound
        {"16-bit PCM", [](O& o) { o.essence.quantizationBits = 16; }, Fails("sound-depth")},
        {"44.1 kHz", [](O& o) { o.essence.audioSampleRate = 44100; }, Fails("sound-rate")},
        {"two stereo tracks", [](O& o) {
             // Two tracks of two channels still make the four channels that the layout and the
             // channel count ask for. What is left to fail is the rule that wants mono tracks.
             o.essence.soundTracks = 2;
             o.essence.soundChannels = 2;
         },
         Fails("sound-tracks")},
        {"two channels", [](O& o) {
             // With one channel to a track this gives two channels in all. The next line moves the
             // layout to a stereo one that two channels can carry; the six-channel case leaves the
             // layout alone and so gets layout-channels as well.
             o.essence.soundTracks = 2;
             o.as11.core->audioTrackLayout = 3;
         },
         Fails("channel-count")},
        {"six channels", [](O& o) { o.essence.soundTracks = 6; }, Fail2("channel-count", "layout-channels")},
        {"AES3 tracks", [](O& o) { o.essence.soundWrapping = fx::SoundWrapping::AES3; }, {}},
        {"AAC sound",
         [](O& o) {
             o.essence.soundWrapping = fx::SoundWrapping::MPEGAudio;
             // AAC is judged as 16-bit sound. Left at the base fixture's depth, the file would
             // fail sound-depth besides sound-coding, as the case after this one does.
             o.essence.quantizationBits = 16;
         },
         Fails("sound-coding")},
        {"PCM descriptors that say the sound is compressed",
         [](O& o) { o.essence.soundCompression = Label("06.0e.2b.34.04.01.01.0e.04.02.02.02.03.03.01.00"); },
         Fail2("sound-coding", "sound-depth")}, // AAC is 16-bit
        {"sound tracks numbered 1, 2, 2, 4",
         [](O& o) { o.essence.materialSoundTrackNumbers = {1, 2, 2, 4}; }, Fails("track-numbering")},
        {"sound tracks numbered from 0", [](O& o) { o.essence.materialSoundTrackNumbers = {0, 1, 2, 3}; },
         Fails("track-numbering")},
        // The essence's place and the packages' tracks
        {"essence said to be in another file", [](O& o) { o.essence.locators = {"file:///elsewhere/essence.mxf"}; },
         Fails("internal-essence")},
        {"no essence container data", [](O& o) { o.essence.essenceContainerData = false; }, Fails("internal-essence")},
        {"a sound track of the material package on the file package's picture track",
         [](O& o) { o.essence.materialSourceTrackIDs = {0, 2}; }, Fails("track-mapping")},
        {"two material package tracks on one file package track",
         [](O& o) { o.essence.materialSourceTrackIDs = {0, 0, 0, 4}; }, Fails("track-mapping")},
        {"a material package track on no file package track",
         [](O& o) { o.essence.materialSourceTrackIDs = {0, 0, 99}; }, Fails("track-mapping")},
        {"two picture tracks", [](O& o) { o.essence.pictureTracks = 2; }, Fails("picture-tracks")},
        // The timecode
        {"two timecode tracks", [](O& o) { o.materialTimecodeTracks = 2; }, Fails("timecode-track")},
        {"no timecode track", [](O& o) { o.materialTimecodeTracks = 0; }, Fails("timecode-track")},
        {"timecode base 30 at 25 frames", [](O& o) { o.roundedTimecodeBase = 30; }, Fails("timecode-component")},
        {"drop frame at 25 frames", [](O& o) { o.dropFrame = true; }, Fails("drop-frame")},
    };
}

// Rules whose verdict is NOT JUDGED or a NOTE, never PASS nor FAIL, on a file that gives them.
struct OpenCase {
    const char* name;
    // Applied to a fresh ValidHD(). These cases have no patch and nothing beside the file, because
    // an ordinary change of the options is enough to raise a question the header cannot answer.
    std::function<void(fx::FixtureOptions&)> change;
    Verdicts expected; // besides the NOT JUDGED every file gets for the essence-only rules
};

std::vector<OpenCase> OpenCases()
{
    using O = fx::FixtureOptions;
    // Neither file is at fault, and neither can be passed on the header alone. A stereo layout
    // leaves two of four channels over, and only their samples tell whether they are silent; an
    // ancillary track may or may not carry captions.
    return {
        {"a stereo layout on four channels", [](O& o) { o.as11.core->audioTrackLayout = 3; },
         {{"silent-channels", Verdict::NotJudged}}},
        {"an ancillary data track",
         [](O& o) { o.essence.ancillaryDataTrack = true; },
         {{"closed-captions", Verdict::NotJudged}, {"dolby-e", Verdict::Note}}},
    };
}

// Each case starts from ValidSD().
std::vector<RuleCase> SDCases()
{
    using O = fx::FixtureOptions;
    // The cases repeat some HD faults because the SD profile asks for other values. Four mono
    // tracks, for one, are right for HD and fail here.
    return {
        {"an HD picture", [](O& o) {
             // The coding and the frame size both have to change for the file to pass as an HD
             // picture, hence the two rules expected.
             o.essence.pictureCoding = Label("06.0e.2b.34.04.01.01.0a.04.01.02.02.01.32.31.02");
             o.essence.width = 1920;
             o.essence.height = 1080;
         },
         Fail2("picture-coding", "picture-format")},
        {"four mono tracks", [](O& o) {
             // Four tracks of one channel keep the total at four, so channel-count and
             // layout-channels hold and the division into tracks is what fails.
             o.essence.soundTracks = 4;
             o.essence.soundChannels = 1;
         },
         Fails("sound-tracks")},
        {"eight channels", [](O& o) { o.essence.soundChannels = 8; }, Fail2("channel-count", "layout-channels")},
        {"EBU R 123 16c", [](O& o) { o.as11.core->audioTrackLayout = 49; },
         Fail2("audio-track-layout", "layout-channels")},
        {"no AFD", [](O& o) { o.essence.activeFormatDescriptor.reset(); }, Fails("afd")},
    };
}

// Each case starts from ValidX2(), judged as X2.
std::string& Document(fx::FixtureOptions& o)
{
    // Returns a reference into the options, so edits change the document the writer will embed.
    // The options must hold at least one document, since front() of an empty vector is undefined.
    return o.as11.documents.front().text;
}

void ReplaceIn(std::string& text, const std::string& from, const std::string& to)
{
    // Replaces the first occurrence only. If the text is not there, find gives npos and replace
    // throws std::out_of_range, so a case whose search text no longer matches the fixture fails
    // instead of checking an unchanged document.
    text.replace(text.find(from), from.size(), to);
}

std::vector<RuleCase> X2Cases()
{
    using O = fx::FixtureOptions;
    // The first entry changes nothing and expects nothing. It shows that the base is sound when
    // judged as X2, without which the findings of the other entries could not be put down to their
    // changes.
    return {
        {"the X2 file", [](O&) {}, {}},
        {"parts 3 and 4 of a programme whose first two parts are in another file",
         [](O& o) {
             // X2 lets a file hold some parts of a longer programme, so this expects no finding.
             // The same numbering in a UK DPP file fails part-total.
             for (auto& p : *o.as11.segmentation)
                 p.partTotal = 4;
             (*o.as11.segmentation)[0].partNumber = 3;
             (*o.as11.segmentation)[1].partNumber = 4;
         },
         {}},
        {"parts 4 and 5 of 4", [](O& o) {
             // The two numbers still follow each other, so it is the upper bound that breaks: part
             // 5 lies beyond the total of 4.
             for (auto& p : *o.as11.segmentation)
                 p.partTotal = 4;
             (*o.as11.segmentation)[0].partNumber = 4;
             (*o.as11.segmentation)[1].partNumber = 5;
         },
         Fails("part-number")},
        {"no specification labels", [](O& o) { o.as11.specificationIdentifiers.clear(); },
         {{"spec-id", Verdict::Fail}, {"identification", Verdict::Warn}}},
        {"no document", [](O& o) { o.as11.documents.clear(); }, Fails("document")},
        {"the document in a generic stream partition",
         [](O& o) { o.as11.documents.front().carriage = fx::EmbeddedText::Carriage::GenericStream; }, Fails("document")},
        // Its text is judged all the same, read from the stream.
        {"a document without Title_1 in a generic stream partition of its own",
         [](O& o) {
             // Title_1 is taken out so that there is a content fault to find. A checker that
             // rejected the carriage and read no further would give the document failure without
             // document-valid.
             ReplaceIn(Document(o), "<pg1:Title_1>Fixture Series</pg1:Title_1>", "");
             fx::carryInGenericStream(o, 0);
         },
         Fail2("document", "document-valid")},
        {"a document of 70,000 bytes in a generic stream partition",
         [](O& o) {
             // The spaces go between the last element and the closing tag, where they leave the
             // XML well formed and its content unchanged. The size is past 65,535 bytes, the most
             // that the 2-byte length of an MXF local set item can express.
             ReplaceIn(Document(o), "</pg0:Programmes_DM>", std::string(70000, ' ') + "</pg0:Programmes_DM>");
             fx::carryInGenericStream(o, 0);
         },
         Fails("document")},
        {"the document and a broadcaster's on one DM track",
         [](O& o) {
             o.as11.documents.push_back(fx::embedded(fx::broadcasterDocument(), "http://example.com/ns/house-delivery/"));
             // The second document alone is no fault. Putting both on one descriptive metadata
             // track is what breaks the rule, so this flag is the point of the case.
             o.as11.documentsOnOneTrack = true;
         },
         Fails("document")},
        {"a document of no payload scheme", [](O& o) { o.as11.documents.front().scheme.reset(); }, Fails("document")},
        {"MIME type text/xml", [](O& o) { o.as11.documents.front().mimeType = "text/xml"; }, Fails("document")},
        {"no TextDataDescription of the root's namespace",
         [](O& o) { o.as11.documents.front().description.clear(); }, Fails("document")},
        {"a document cut short", [](O& o) { Document(o).resize(Document(o).size() / 2); }, Fails("document")},
        {"a byte order mark", [](O& o) { Document(o).insert(0, "\xEF\xBB\xBF"); }, Fails("document")},
        {"two Programmes_DM documents", [](O& o) { o.as11.documents.push_back(o.as11.documents.front()); },
         Fails("document")},
        {"a document without Title_1",
         [](O& o) { ReplaceIn(Document(o), "<pg1:Title_1>Fixture Series</pg1:Title_1>", ""); }, Fails("document-valid")},
        {"a completion date that is no date",
         [](O& o) { ReplaceIn(Document(o), "2026-01-02", "2026-13-02"); }, Fails("document-valid")},
        {"a Total_Programme_Duration longer than the parts", [](O& o) { ReplaceIn(Document(o), "00:00:00:03", "00:00:00:04"); },
         Warns("document-duration")},
        {"the line-up on the ident clock's frame",
         [](O& o) { ReplaceIn(Document(o), "<pg1:Line_Up_Start>10:00:00:00", "<pg1:Line_Up_Start>10:00:00:01"); },
         Warns("programme-layout")},
        {"mono tracks without a ChannelAssignment",
         [](O& o) {
             // The labels are cleared along with the assignment, so that no label is left
             // describing channels of tracks which no longer have a second channel.
             o.essence.channelAssignment.reset();
             o.essence.audioLabels.clear();
             o.essence.soundChannels = 1;
         },
         Fail2("wave-mapping", "channel-assignment")},
        {"AES3 descriptors", [](O& o) { o.essence.soundWrapping = fx::SoundWrapping::AES3; },
         Fail2("sound-coding", "wave-mapping")},
        {"ElectrospatialFormulation given", [](O& o) { o.essence.electrospatialFormulation = 0; }, Fails("wave-mapping")},
        {"audio layout mode 1 (default layout A) with a mono track",
         [](O& o) {
             o.essence.channelAssignment = Label("06.0e.2b.34.04.01.01.01.0d.01.08.01.02.02.00.00");
             // One mono track is what breaks the default layout. The tracks and channels are both
             // reduced, as the assignment above now claims layout A.
             o.essence.soundTracks = 1;
             o.essence.soundChannels = 1;
             // One track with one labelled channel matches the essence exactly. Keeping the base
             // fixture's labels would describe channels that are gone and bring in channel-labels
             // as a second finding.
             o.essence.audioLabels = {fx::AudioTrackLabels{{"chL"}, "sgST", "en", "ggMPg"}};
         },
         Fails("default-layout")},
        {"a label outside collection 0",
         [](O& o) { o.essence.audioLabels[1].channels = {"chL", "chX"}; }, Warns("channel-labels")},
        {"a channel without its label", [](O& o) { o.essence.audioLabels[1].channels = {"chL"}; }, Fails("channel-labels")},
        {"a soundfield group without its language", [](O& o) { o.essence.audioLabels[0].language.clear(); },
         Fails("channel-labels")},
        {"two soundfield groups on a track: a track of its own for each", [](O& o) {
             // Only the group of the first track is removed; its channels keep their labels, so
             // the finding is about the missing soundfield group.
             o.essence.audioLabels[0].group.clear();
         },
         Fails("channel-labels")},
        {"AVC-Intra 50", [](O& o) { o.essence.pictureCoding = Label("06.0e.2b.34.04.01.01.0a.04.01.02.02.01.32.21.02"); },
         Fails("picture-coding")},
        {"picture mapped with RP 2008's MPEG elementary stream",
         [](O& o) { o.essence.pictureContainer = Label("06.0e.2b.34.04.01.01.02.0d.01.03.01.02.04.60.01"); },
         Fails("picture-mapping")},
        {"KAG 512", [](O& o) { o.kag = 512; }, Fails("kag")},
    };
}

Verdicts Join(Verdicts a, const Verdicts& b)
{
    // The first set is taken by value and serves as the result, so neither argument of the caller
    // changes. Entries in both sets appear once.
    a.insert(b.begin(), b.end());
    return a;
}

// Runs a table of cases against one base fixture and one set of options. The findings named in
// always are added to what each case expects, and the rules each case breaks are added to covered,
// which callers share between tables to see what is left untested.
void RunCases(const std::vector<RuleCase>& cases, fx::FixtureOptions (*base)(), const ck::CheckOptions& options,
              const Verdicts& always, std::set<std::string>& covered)
{
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new base for each case. Reusing the options would let one fault leak into the next
        // case and spoil the exact comparison.
        fx::FixtureOptions o = base();
        c.change(o);
        // Filled by the writer with the offsets of what it wrote, so that a patch can find a
        // partition or the index pack without parsing the file.
        fx::FixtureLayout layout;
        std::string bytes = fx::buildFixture(o, &layout);
        if (c.patch)
            c.patch(bytes, layout);
        // The file is checked under a fixed name. An empty beside means that nothing is put next
        // to it.
        const ck::CheckReport report = ck::test::CheckBytes(bytes, "fixture.mxf", c.beside, options);
        // Equality in both directions: the fault must be found, and no other rule may raise a FAIL
        // or WARN because of it.
        EXPECT_EQ(NotPassed(report), Join(always, c.expected)) << Describe(report);
        // Coverage is counted from what the case expects, not from the report. The comparison
        // above is what proves the expectation, so the two belong together.
        for (const auto& [rule, verdict] : c.expected)
            covered.insert(rule);
    }
}

// The rules judged only by the essence give NOT JUDGED without --deep; the rest PASS.
TEST(CheckRulesTest, SoundDeliveriesPassEveryRule)
{
    for (const auto& [name, options] : {std::pair{"UK DPP HD", ValidHD()}, std::pair{"UK DPP SD", ValidSD()}}) {
        SCOPED_TRACE(name);
        const ck::CheckReport report = ck::test::CheckBytes(fx::buildFixture(options));
        EXPECT_EQ(report.counts.fail + report.counts.warn, 0u) << Describe(report);
        // An assertion that ends the test, because front() below needs a profile. Exactly one also
        // means that the file was not taken for two shims at once.
        ASSERT_EQ(report.profiles.size(), 1u);
        // A rule may be in both sets if it gave several findings with different verdicts. The two
        // loops below therefore ask different questions: did each rule that can be decided pass,
        // and is each open rule open for a good reason.
        std::set<std::string> passed, open;
        for (const ck::Finding& f : report.findings)
            (f.verdict == Verdict::Pass ? passed : open).insert(f.rule);
        for (const ck::FileRule& rule : ck::FileRules()) // the X shims' documents are not in UK DPP files
            EXPECT_TRUE(passed.count(std::string(rule.id)) || rule.id == std::string_view("document-duration"))
                << rule.id << " gave no PASS";
        // Rules that need the essence, and those that merely permit something, owe no PASS here
        // and are skipped.
        for (const XMP_PLUGIN::ShimRule& rule : report.profiles.front().profile->rules) {
            if (XMP_PLUGIN::RuleNeedsEssence(rule.kind) || rule.level == XMP_PLUGIN::RuleLevel::May)
                continue;
            EXPECT_TRUE(passed.count(std::string(rule.id)) || rule.id == "silent-channels") << rule.id << " gave no PASS";
        }
        // The other direction: whatever did not pass must be a rule of this profile that needs the
        // essence. A finding whose rule the profile does not have gives a null pointer and fails
        // as well.
        for (const std::string& rule : open) {
            const XMP_PLUGIN::ShimRule* r = report.profiles.front().profile->FindRule(rule);
            EXPECT_TRUE(r && XMP_PLUGIN::RuleNeedsEssence(r->kind)) << rule << " was not judged";
        }
    }
}

// Each X shim's delivery is identified as that shim and every rule of its profile that the
// header metadata decides gives PASS, the rest NOT JUDGED without --deep; the line-up, ident
// clock and first part of its document in order.
TEST(CheckRulesTest, XDeliveriesPassEveryRuleOfTheirShim)
{
    for (const std::string_view shim : fx::deliveredShims()) {
        SCOPED_TRACE(std::string(shim));
        const ck::CheckReport report = ck::test::CheckBytes(fx::buildFixture(fx::shimDelivery(shim)));
        EXPECT_EQ(report.counts.fail + report.counts.warn, 0u) << Describe(report);
        ASSERT_EQ(report.profiles.size(), 1u);
        const XMP_PLUGIN::ShimProfile& profile = *report.profiles.front().profile;
        EXPECT_EQ(profile.key, shim);
        // False means that the shim was worked out from the file itself, since no option named
        // one.
        EXPECT_FALSE(report.profiles.front().chosen);
        std::set<std::string> passed;
        for (const ck::Finding& f : report.findings) {
            if (f.verdict == Verdict::Pass) {
                passed.insert(f.rule);
            } else {
                // The findings that are not PASS must have one of three reasons: the rule needs
                // the essence, its subject is not in the metadata, or it asks for the RDD9 index
                // strategy. Any other open rule is one the checker should have decided.
                const XMP_PLUGIN::ShimRule* r = profile.FindRule(f.rule);
                EXPECT_TRUE(r && (XMP_PLUGIN::RuleNeedsEssence(r->kind) || r->kind == XMP_PLUGIN::ShimRuleKind::NotInMetadata ||
                                  r->parameters.index == XMP_PLUGIN::IndexStrategyKind::RDD9))
                    << f.rule << " was not judged";
            }
        }
        for (const XMP_PLUGIN::ShimRule& rule : profile.rules) {
            // The same three reasons, read from the profile's side, plus the rules at the May
            // level. Without this loop a rule that the checker skipped without any finding would
            // go unnoticed.
            if (XMP_PLUGIN::RuleNeedsEssence(rule.kind) || rule.level == XMP_PLUGIN::RuleLevel::May ||
                rule.kind == XMP_PLUGIN::ShimRuleKind::NotInMetadata ||
                (rule.kind == XMP_PLUGIN::ShimRuleKind::IndexStrategy && rule.parameters.index == XMP_PLUGIN::IndexStrategyKind::RDD9))
                continue;
            // The default layout's rules hold for audio layout mode 1 only; these files are in mode 0.
            EXPECT_TRUE(passed.count(std::string(rule.id)) || rule.id == "default-layout") << rule.id << " gave no PASS";
        }
        // x5 and x6 are excused here and on the next line, so a PASS is not demanded of them for
        // the two rules that read the document's times.
        EXPECT_TRUE(passed.count("programme-layout") || shim == "x5" || shim == "x6") << "the document's timeline";
        EXPECT_TRUE(passed.count("document-duration") || shim == "x5" || shim == "x6") << "the document's duration";
    }
}

// One rule of each shim broken: its level decides the verdict (MUST fails, SHOULD warns), and
// nothing else is found.
TEST(CheckRulesTest, ABrokenRuleOfEachShimGivesItsLevelsVerdict)
{
    using O = fx::FixtureOptions;
    // Like RuleCase, but the base is the delivery of the shim named, and there is no patch. The
    // shim's key is also compared with the profile the checker settles on.
    struct ShimCase {
        const char* shim;
        const char* name;
        std::function<void(O&)> change;
        Verdicts expected;
    };
    const std::vector<ShimCase> cases = {
        {"x1", "an AFD on a UHD picture", [](O& o) { o.essence.activeFormatDescriptor = 0x54; }, Fails("afd")},
        {"x1", "no colour items", [](O& o) { o.essence.colour.reset(); }, Fails("picture-colour")},
        {"x2", "1 MB of fill after the header metadata", [](O& o) { o.partitions.front().fillAfterMetadata = 1'000'000; },
         Warns("header-fill")},
        {"x3", "an interlaced picture", [](O& o) { o.essence.interlaced = true; }, Fails("picture-format")},
        {"x4", "AVC-Intra coding", [](O& o) { o.essence.pictureCoding = Label("06.0e.2b.34.04.01.01.0a.04.01.02.02.01.32.31.02"); },
         Fails("picture-coding")},
        {"x5", "operational pattern OP2a",
         [](O& o) { o.operationalPattern = Label("06.0e.2b.34.04.01.01.01.0d.01.02.01.02.01.09.00"); }, Fails("op")},
        {"x6", "KAG 512", [](O& o) { o.kag = 512; }, Fails("kag")},
        {"x6", "audio layout mode 2 (layout A without labels), which X6 does not permit",
         [](O& o) {
             o.essence.channelAssignment = Label("06.0e.2b.34.04.01.01.01.0d.01.08.01.02.03.00.00");
             o.essence.soundTracks = 1; // the stereo main programme layout A asks for
             // This mode is the one without labels, so they go too. What then fails is the choice
             // of mode and not labels that contradict it.
             o.essence.audioLabels.clear();
         },
         Fails("channel-assignment")},
        {"x7", "AFD 8", [](O& o) { o.essence.activeFormatDescriptor = 0x44; }, Fails("afd-code")},
        {"x7", "eight channels", [](O& o) { o.essence.soundChannels = 8; }, Fails("channel-count")},
        {"x8", "20 channels", [](O& o) {
             // Twenty channels in ten tracks is two channels to a track. The labels and the
             // assignment of the original tracks are removed with the change, and the missing
             // assignment is the second failure expected.
             o.essence.soundTracks = 10;
             o.essence.audioLabels.clear();
             o.essence.channelAssignment.reset();
         },
         Fail2("channel-count", "channel-assignment")},
        {"x8", "no document", [](O& o) { o.as11.documents.clear(); }, Fails("document")},
        {"x9", "AAC sound", [](O& o) {
             o.essence.soundWrapping = fx::SoundWrapping::MPEGAudio;
             // The counterpart of the next case. X9 accepts AAC, but as 16-bit sound, so the same
             // wrapping at the delivery's own depth fails sound-depth.
             o.essence.quantizationBits = 16;
         },
         {}},
        {"x9", "24-bit AAC", [](O& o) { o.essence.soundWrapping = fx::SoundWrapping::MPEGAudio; }, Fails("sound-depth")},
        {"x9", "only the broadcaster's document", [](O& o) { o.as11.documents.erase(o.as11.documents.begin()); }, {}},
        {"x9", "a 25 frames per second picture", [](O& o) {
             o.essence.frameRate = {25, 1};
             // The start timecode is a count of frames, so it depends on the rate: 10 hours of
             // 3600 seconds at 25 frames is 900,000. Keeping the old count would move the timeline
             // away from 10:00:00:00 and upset the document's times as well.
             o.startTimecode = 10 * 3600 * 25;
         },
         Fails("picture-format")},
    };
    for (const ShimCase& c : cases) {
        SCOPED_TRACE(std::string(c.shim) + ": " + c.name);
        fx::FixtureOptions o = fx::shimDelivery(c.shim);
        c.change(o);
        const ck::CheckReport report = ck::test::CheckBytes(fx::buildFixture(o));
        ASSERT_EQ(report.profiles.size(), 1u) << Describe(report);
        // The fault must not change which shim the file is taken for, or the verdict would come
        // from another profile's rules.
        EXPECT_EQ(report.profiles.front().profile->key, c.shim);
        EXPECT_EQ(NotPassed(report), c.expected) << Describe(report);
        for (const auto& [rule, verdict] : c.expected) {
            const XMP_PLUGIN::ShimRule* r = report.profiles.front().profile->FindRule(rule);
            ASSERT_TRUE(r) << rule;
            // Ties the verdicts written in the table to the profile. If a rule's level is changed
            // between MUST and SHOULD, this line points at the table entry that no longer agrees.
            EXPECT_EQ(verdict, r->level == XMP_PLUGIN::RuleLevel::Must ? Verdict::Fail : Verdict::Warn) << rule;
        }
    }
}

// A document's duration is counted as the material's timecode counts: in drop-frame counting
// "00:01:00;02" is the 1800th frame, not the 1802nd.
TEST(CheckRulesTest, DocumentDurationCountsAsTheTimecodeDoes)
{
    struct Case {
        const char* name;
        // The first part is fixed at 1799 frames, so 1 here makes the programme 1800 frames and 3
        // makes it 1802.
        std::int64_t secondPart; // frames
        Verdicts expected;
    };
    // Drop-frame counting skips two frame numbers at the start of each minute except every tenth.
    // 00:01:00;02 is 60 times 30 plus 2, which is 1802, less the 2 numbers skipped: 1800 frames.
    for (const Case& c : {Case{"the parts make 1800 frames", 1, {}},
                          Case{"the parts make 1802 frames, as non-drop counting would read it", 3, Warns("document-duration")}}) {
        SCOPED_TRACE(c.name);
        fx::FixtureOptions o = fx::shimDelivery("x9");
        o.dropFrame = true;
        // An hour of drop-frame timecode has 108,000 numbers less 2 for each of 54 minutes, which
        // is 107,892 frames. Ten hours make 1,078,920.
        o.startTimecode = 1078920; // 10:00:00;00
        // One byte a picture and no sound keep a file of 1804 frames small. The rule under test
        // reads the timeline and the document, not the picture.
        o.essence.pictureFrameBytes = 1;
        o.essence.soundTracks = 0;
        o.essence.audioLabels.clear();
        // The longer case needs just this many: its second part starts at frame 1801 and runs for
        // 3 frames, ending at 1804.
        fx::setFrames(o, 1804);
        // The first part runs from 2 for 1799 frames and so ends where the second begins, at 1801.
        // There is no gap or overlap for the part rules to report.
        fx::setSegmentation(o, {{2, 1799}, {1801, c.secondPart}});
        ReplaceIn(Document(o), "00:00:00:03", "00:01:00;02");
        const ck::CheckReport report = ck::test::CheckBytes(fx::buildFixture(o));
        EXPECT_EQ(NotPassed(report), c.expected) << Describe(report);
    }
}

// Every preset of the fixture writer gets exactly the findings its layout explains, and the X
// deliveries none: no false alarm on the files other tests and the benchmarks start from.
TEST(CheckRulesTest, PresetsGetTheVerdictsTheirLayoutsCallFor)
{
    // The UK DPP presets are layouts, not deliveries: two mono tracks (HD asks 4 or 16 channels),
    // the index in the footer (HD asks it before the essence), the line-up and ident clock inside
    // the one part that starts at frame 0, 4096 bytes of fill.
    const Verdicts layout{{"channel-count", Verdict::Fail}, {"index", Verdict::Fail}, {"programme-layout", Verdict::Warn}};
    // The files with the small fill share all the findings of the layout and add one warning.
    const Verdicts smallFill = Join(layout, Warns("header-fill"));
    // The identification presets of the X shims: mono tracks without a ChannelAssignment.
    const Verdicts monoX{{"wave-mapping", Verdict::Fail}, {"channel-assignment", Verdict::Fail}, {"header-fill", Verdict::Warn}};
    // Each entry is the complete set of FAIL and WARN findings. kag512 is spelled out instead of
    // being joined to the common layout, as it gets neither the index failure nor the fill
    // warning.
    const std::vector<std::pair<std::string, Verdicts>> expected = {
        {"ukdpp", smallFill},
        {"core-only", Warns("identification")},
        {"plain", Fails("as11")},
        {"placeholder", Join(smallFill, Fails("shim"))},
        {"single-pass", Join(smallFill, {{"header-closed", Verdict::Fail}, {"copies", Verdict::Warn}})},
        {"kag512", Join({{"channel-count", Verdict::Fail}, {"programme-layout", Verdict::Warn}}, Fails("kag"))},
        {"two-bodies", smallFill},
        // The document's line-up and ident clock both at 10:00:00:00, the first part's frame.
        {"x2", Join(monoX, Warns("programme-layout"))},
        {"x6", monoX},
        {"x9", Join(Join(monoX, Warns("programme-layout")), Fail2("picture-coding", "picture-format"))},
        {"delivery", layout},
        {"delivery-kag512", Join(layout, Fails("kag"))},
        {"delivery-bodies", layout},
        {"delivery-single-pass", Join(layout, {{"header-closed", Verdict::Fail}, {"copies", Verdict::Warn}})},
        {"delivery-both-copies", layout},
    };
    std::set<std::string> listed;
    for (const auto& [name, verdicts] : expected)
        listed.insert(name);
    // The loop runs over the writer's own list, so a preset added there without an entry in the
    // table above fails here until its findings are stated.
    for (const fx::PresetInfo& preset : fx::presets()) {
        SCOPED_TRACE(preset.name);
        const ck::CheckReport report = ck::test::CheckBytes(fx::buildFixture(fx::presetOptions(preset.name)));
        const auto it = std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == preset.name; });
        // Matches names that end in "-delivery", which must be free of findings. The preset
        // "delivery" and those that begin with "delivery-" do not match, and take their findings
        // from the table.
        const bool delivery = preset.name.ends_with("-delivery");
        EXPECT_TRUE(delivery || it != expected.end()) << "a preset this test does not know";
        // An unknown preset is compared with the empty set, so the missing table entry is not
        // dereferenced and the report is still printed if it has findings.
        EXPECT_EQ(NotPassed(report), delivery ? Verdicts{} : it != expected.end() ? it->second : Verdicts{}) << Describe(report);
    }
}

TEST(CheckRulesTest, EachFixtureBreaksExactlyItsRule)
{
    // Shared by the three runs. The file rules need the X2 table as well as the HD one, since the
    // document rules are broken only there.
    std::set<std::string> covered;
    RunCases(HDCases(), ValidHD, {}, {}, covered);
    RunCases(SDCases(), ValidSD, {}, {}, covered);
    // The shim is named because one case removes the specification labels that identify the file.
    // Its spec-id failure can come only if the X2 rules are applied all the same.
    RunCases(X2Cases(), ValidX2, ck::CheckOptions{false, "x2"}, {}, covered);
    // Asks that each rule on the file itself appears in some case's expected set. A new file rule
    // therefore needs a fixture that breaks it before this test passes.
    for (const ck::FileRule& rule : ck::FileRules())
        EXPECT_TRUE(covered.count(std::string(rule.id))) << "no fixture breaks " << rule.id;
    // Broken in tests of their own: core-framework here, silent-channels and closed-captions
    // with --deep.
    const std::set<std::string> elsewhere{"silent-channels", "core-framework", "closed-captions"};
    for (const char* key : {"ukdpp-hd", "ukdpp-sd", "x2"}) {
        // Covered is not kept per profile: a rule name broken in the HD table also counts for SD
        // and X2 if their profiles have a rule of that name.
        for (const XMP_PLUGIN::ShimRule& rule : XMP_PLUGIN::FindShimProfile(key)->rules) {
            if (XMP_PLUGIN::RuleNeedsEssence(rule.kind) || rule.level == XMP_PLUGIN::RuleLevel::May)
                continue;
            EXPECT_TRUE(covered.count(std::string(rule.id)) || elsewhere.count(std::string(rule.id)))
                << key << ": no fixture breaks " << rule.id;
        }
    }
}

TEST(CheckRulesTest, RulesTheFileCannotDecideAreNotJudged)
{
    for (const OpenCase& c : OpenCases()) {
        SCOPED_TRACE(c.name);
        fx::FixtureOptions o = ValidHD();
        c.change(o);
        const ck::CheckReport report = ck::test::CheckBytes(fx::buildFixture(o));
        // An undecided rule must not turn into a FAIL or a WARN; that is checked before looking at
        // how it was left open.
        EXPECT_EQ(NotPassed(report), Verdicts{}) << Describe(report);
        Verdicts open = Given(report, {Verdict::NotJudged, Verdict::Note});
        // Removes the essence rules that every HD file leaves open, and keeps what the case is
        // about. silent-channels is held back from the removal because the first case expects it.
        // A finding whose rule is not in the profile also stays, and then shows in the comparison.
        for (auto it = open.begin(); it != open.end();) {
            const auto* rule = XMP_PLUGIN::FindShimProfile("ukdpp-hd")->FindRule(it->first);
            // Erasing from a set invalidates the iterator erased, so the loop goes on from the one
            // erase returns.
            it = rule && XMP_PLUGIN::RuleNeedsEssence(rule->kind) && it->first != "silent-channels" ? open.erase(it) : std::next(it);
        }
        EXPECT_EQ(open, c.expected) << Describe(report);
    }
}

// Texts are counted in characters: 127 emoji are within the 127-character limit, although they
// take 254 UTF-16 units in the file.
TEST(CheckRulesTest, TextsAreCountedInCharacters)
{
    fx::FixtureOptions o = ValidHD();
    o.as11.core->programmeTitle = Emoji(127);
    // The synopsis limit is 250 characters, as the case with 251 shows. This text reaches it
    // exactly, with 500 UTF-16 units.
    o.as11.ukdpp->synopsis = Emoji(250);
    const ck::CheckReport report = ck::test::CheckBytes(fx::buildFixture(o));
    EXPECT_EQ(NotPassed(report), Verdicts{}) << Describe(report);
}

// A finding names the item, the value found, the rule's block and what the rule asks.
TEST(CheckRulesTest, FindingsNameItemValueBlockAndRule)
{
    // Three faults in one file, of different kinds: an item's value, a sum across items, and a
    // rule of the shim. They also show that one finding does not hide the next.
    fx::FixtureOptions o = ValidHD();
    o.as11.ukdpp->psePass = 7;
    o.as11.ukdpp->totalProgrammeDuration = 4;
    o.essence.quantizationBits = 16;
    const ck::CheckReport report = ck::test::CheckBytes(fx::buildFixture(o));
    // The expectations in the loop run only for findings that are there. These flags make a
    // missing finding fail the test instead of passing it by.
    bool pse = false, duration = false, depth = false;
    for (const ck::Finding& f : report.findings) {
        if (f.rule == "value" && f.verdict == Verdict::Fail) {
            EXPECT_EQ(f.item, "UKDPP PSEPass");
            EXPECT_EQ(f.value, "7 (no such value)");
            EXPECT_NE(f.message.find("not tested"), std::string::npos) << f.message;
            // The rule on values belongs to the file and to no shim, so the finding names no
            // profile. The sound-depth finding further down does name one.
            EXPECT_TRUE(f.profile.empty());
            pse = true;
        }
        if (f.rule == "programme-duration" && f.verdict == Verdict::Fail) {
            EXPECT_EQ(f.item, "UKDPP TotalProgrammeDuration");
            EXPECT_EQ(f.value, "4 frames");
            // The message gives the sum the parts make, as frames and as a duration, so that the
            // reader sees the value to compare with the 4 found.
            EXPECT_NE(f.message.find("3 frames (00:00:00:03)"), std::string::npos) << f.message;
            duration = true;
        }
        if (f.rule == "sound-depth" && f.verdict == Verdict::Fail) {
            EXPECT_EQ(f.block, "rules01:230");
            EXPECT_EQ(f.profile, "ukdpp-hd");
            EXPECT_EQ(f.value, "16-bit");
            EXPECT_EQ(f.asks, "24 bits per sample");
            depth = true;
        }
    }
    // One for PSEPass, one for the duration and four for the depth, as each of the four mono
    // tracks is reported by itself.
    EXPECT_EQ(report.counts.fail, 6u) << Describe(report); // the three, one per sound track for the depth
    EXPECT_TRUE(pse && duration && depth) << Describe(report);
}

// --shim judges against the profile asked for: its rules, not the file's own.
TEST(CheckRulesTest, ChosenShimIsJudged)
{
    // A sound HD delivery serves as the wrong file for the SD rules. Left to itself the checker
    // would take it for ukdpp-hd and find nothing.
    const ck::CheckReport asked = ck::test::CheckBytes(fx::buildFixture(ValidHD()), "fixture.mxf", nullptr, {false, "ukdpp-sd"});
    ASSERT_EQ(asked.profiles.size(), 1u);
    EXPECT_TRUE(asked.profiles.front().chosen);
    EXPECT_EQ(asked.profiles.front().profile->key, "ukdpp-sd");
    // Only two failures are looked for and not the exact set, since an HD file departs from the SD
    // profile in other ways too.
    const Verdicts failed = Given(asked, {Verdict::Fail});
    EXPECT_TRUE(failed.count({"shim", Verdict::Fail})) << Describe(asked);
    EXPECT_TRUE(failed.count({"picture-coding", Verdict::Fail})) << Describe(asked);
}

// A UK DPP file without its core framework, judged as the shim asks: the framework is missing,
// and so is the ShimName that would have named the shim.
TEST(CheckRulesTest, MissingCoreFrameworkFails)
{
    fx::FixtureOptions o = ValidHD();
    o.as11.core.reset();
    // The shim has to be named: with the core framework gone, the file no longer says which one it
    // follows.
    const ck::CheckReport report = ck::test::CheckBytes(fx::buildFixture(o), "fixture.mxf", nullptr, {false, "ukdpp-hd"});
    const Verdicts failed = Given(report, {Verdict::Fail});
    EXPECT_TRUE(failed.count({"core-framework", Verdict::Fail})) << Describe(report);
    EXPECT_TRUE(failed.count({"shim", Verdict::Fail})) << Describe(report);
    // The other half of the rule: on a sound file it gives PASS. The coverage test exempts
    // core-framework because it is broken here.
    const ck::CheckReport passing = ck::test::CheckBytes(fx::buildFixture(ValidHD()), "fixture.mxf", nullptr, {false, "ukdpp-hd"});
    EXPECT_TRUE(Given(passing, {Verdict::Pass}).count({"core-framework", Verdict::Pass})) << Describe(passing);
}

// The checker reports an interrupted update and leaves both files as they are: rolling back is
// the job of the next writer, under the exclusive lock.
TEST(CheckRulesTest, JournalIsReportedNeverApplied)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path media = dir / "delivery.mxf";
    const std::string bytes = fx::buildFixture(ValidHD());
    mxfxmp::test::writeFile(media, bytes);
    // The journal matches the file's name, identity and size, so nothing about it stands in the
    // way of a roll-back. That makes the unchanged bytes below the checker's own doing.
    WriteJournal(media, "delivery.mxf");
    const std::string journal = mxfxmp::test::readFile(media.string() + ".mxfxmp-journal");
    const ck::CheckReport result = ck::test::Check(media, "delivery.mxf");
    // Both files are compared byte for byte. The journal must survive as well, since removing it
    // would take from the next writer the means to undo the update.
    EXPECT_EQ(mxfxmp::test::readFile(media), bytes);
    EXPECT_EQ(mxfxmp::test::readFile(media.string() + ".mxfxmp-journal"), journal);
    // The delivery is sound, so the interrupted update is the single finding. A journal must not
    // make the rest of the file look faulty.
    ASSERT_EQ(NotPassed(result), Fails("journal")) << Describe(result);
    for (const ck::Finding& f : result.findings) {
        if (f.rule != "journal")
            continue;
        EXPECT_EQ(f.value, "delivery.mxf.mxfxmp-journal, " + std::to_string(journal.size()) + " bytes");
        EXPECT_NE(f.message.find("interrupted"), std::string::npos) << f.message;
        EXPECT_NE(f.message.find("(1 byte range)"), std::string::npos) << f.message;
    }
    // Another file's journal is no undo for this one.
    WriteJournal(media, "other.mxf");
    // The second journal took the place of the first. It still holds this file's identity and
    // sizes, so the name it carries is what makes it another file's.
    const ck::CheckReport foreign = ck::test::Check(media, "delivery.mxf");
    for (const ck::Finding& f : foreign.findings) {
        if (f.rule == "journal") {
            EXPECT_NE(f.message.find("it belongs to other.mxf"), std::string::npos) << f.message;
        }
    }
}

// A store under way holds the file: the check waits for it rather than judging half-written
// metadata, and names the writer when it does not finish in time.
TEST(CheckRulesTest, AFileBeingUpdatedIsWaitedForOrNamed)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds held; // how long the writer keeps the file after the check starts
        // True if the check is expected to get at the file within its wait, false if it must give
        // up and say why.
        bool judged;
    };
    // The second time is derived from the checker's own limit and not written as a number, so the
    // case still outlasts the wait if that limit is changed.
    for (const Case& c : {Case{"a store that ends soon", std::chrono::milliseconds(300), true},
                          Case{"a store that outlasts the wait", Host_IO::kBusyWait + std::chrono::milliseconds(500), false}}) {
        SCOPED_TRACE(c.name);
        mxfxmp::test::ScratchDir dir;
        const fs::path media = dir / "delivery.mxf";
        mxfxmp::test::writeFile(media, fx::buildFixture(ValidHD()));
        // Opened as a store would open it, so the checker meets the same hold on the file as in
        // real use. The handle is closed by the thread below, not by this scope.
        const Host_IO::FileHandle writer = Host_IO::OpenMedia(media.string(), false);
        ASSERT_NE(writer, Host_IO::kInvalidFileHandle);
        // The handle must be released while Check is waiting in this thread, so another thread
        // does it. std::jthread joins when it leaves the scope, before the references it captured
        // and the scratch directory go, so even the case that gives up lasts until the writer has
        // closed.
        std::jthread release([&] {
            std::this_thread::sleep_for(c.held);
            Host_IO::Close(writer);
        });
        // Taken after the writer's thread was started, so part of its sleep may be over already.
        // The lower bounds below allow 50 ms for that.
        const auto started = std::chrono::steady_clock::now();
        const ck::CheckReport result = ck::test::Check(media, "delivery.mxf");
        const auto waited = std::chrono::steady_clock::now() - started;
        if (c.judged) {
            EXPECT_TRUE(result.facts.opened) << result.facts.fatal;
            EXPECT_EQ(result.counts.fail + result.counts.warn, 0u) << Describe(result);
            // Shows that the check did wait for the writer. Without this bound, a checker that
            // ignored the hold and read a complete file would pass as well.
            EXPECT_GE(waited, c.held - std::chrono::milliseconds(50));
        } else {
            EXPECT_FALSE(result.facts.opened);
            EXPECT_NE(result.facts.fatal.find("is being updated by another process"), std::string::npos)
                << result.facts.fatal;
            // Giving up at once would produce the same message, so the time is checked too: the
            // whole wait must have been used before the file is reported as busy.
            EXPECT_GE(waited, Host_IO::kBusyWait - std::chrono::milliseconds(50));
        }
    }
}

} // namespace
