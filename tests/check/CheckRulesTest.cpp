// Every rule of the checker on a fixture that breaks it and nothing else: the fixture gets that
// rule's FAIL or WARN and no other. The base fixture, a sound UK DPP HD delivery, gets only PASS.

#include <gtest/gtest.h>

#include "check/CheckRules.hpp"
#include "tests/check/CheckSupport.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/support/TestFiles.hpp"
#include "io/FileIdentity.hpp"
#include "io/Host_IO.hpp"
#include "update/UpdateJournal.hpp"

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

// Six frames from 10:00:00:00: line-up at frame 0, ident clock at 1, parts 2+2 and 5+1.
fx::FixtureOptions SoundDelivery()
{
    fx::FixtureOptions o;
    fx::setFrames(o, 6);
    fx::setSegmentation(o, {{2, 2}, {5, 1}});
    o.as11.ukdpp->lineUpStart = 0;
    o.as11.ukdpp->identClockStart = 1;
    return o;
}

using Verdicts = std::set<std::pair<std::string, Verdict>>;

// The rules that did not PASS, with their verdicts.
Verdicts NotPassed(const ck::CheckResult& result)
{
    Verdicts out;
    for (const ck::Finding& f : result.findings)
        if (f.verdict != Verdict::Pass)
            out.emplace(std::string(f.rule), f.verdict);
    return out;
}

std::string Describe(const ck::CheckResult& result)
{
    std::string out;
    for (const ck::Finding& f : result.findings)
        if (f.verdict != Verdict::Pass)
            out += std::string(ck::VerdictName(f.verdict)) + " " + std::string(f.rule) + ": " + f.item + " = " +
                   f.value + ": " + f.message + "\n";
    return out;
}

fx::RawItem Raw(const fx::UL& label, std::vector<std::uint8_t> value) { return {label, std::move(value)}; }

fx::UL CoreItem(std::uint8_t last)
{
    return {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x07, 0x01, 0x0b, 0x01, 0x01, last};
}

fx::UL UKDPPItem(std::uint8_t nn)
{
    return {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01, 0x0d, 0x0c, 0x01, 0x01, 0x01, 0x01, nn, 0x00};
}

struct RuleCase {
    const char* name;
    std::function<void(fx::FixtureOptions&)> change;
    Verdicts expected;
    // Applied to the written bytes, for faults the writer cannot make.
    std::function<void(std::string&, const fx::FixtureLayout&)> patch = nullptr;
    // Files put beside the fixture before it is checked.
    std::function<void(const fs::path&)> beside = nullptr;
};

// What an update cut off after its journal was written leaves beside the file.
void WriteJournal(const fs::path& media, const std::string& mediaName)
{
    XMP_PLUGIN::UpdateJournal journal;
    journal.mediaName = mediaName;
    // The file's own identity, and bytes it holds now as the old ones: a journal a roll-back
    // would apply.
    const Host_IO::FileHandle handle = Host_IO::Open(media.string(), true);
    journal.media = Host_IO::IdentityOf(handle);
    Host_IO::Close(handle);
    journal.oldSize = journal.newSize = fs::file_size(media);
    const std::string bytes16 = mxfxmp::test::readFile(media).substr(64, 16);
    journal.ranges.push_back({64, std::vector<std::uint8_t>(bytes16.begin(), bytes16.end()), {{XMP_PLUGIN::Sha256Digest{}}}});
    const std::vector<std::uint8_t> bytes = XMP_PLUGIN::EncodeJournal(journal);
    mxfxmp::test::writeFile(media.string() + ".mxfxmp-journal", std::string(bytes.begin(), bytes.end()));
}

Verdicts Fails(const char* rule) { return {{rule, Verdict::Fail}}; }
Verdicts Warns(const char* rule) { return {{rule, Verdict::Warn}}; }

std::vector<RuleCase> Cases()
{
    using O = fx::FixtureOptions;
    return {
        {"not MXF", [](O&) {}, Fails("mxf"),
         [](std::string& bytes, const fx::FixtureLayout&) { bytes = std::string(4096, 'x'); }},
        {"partition chain leads forward", [](O&) {}, Fails("mxf"),
         [](std::string& bytes, const fx::FixtureLayout& layout) {
             // The footer names itself as its previous partition.
             const auto& footer = layout.partitions.back();
             const std::uint64_t field = footer.pack.offset + 16 + 4 + 16; // key, BER, up to PreviousPartition
             for (int i = 0; i < 8; ++i)
                 bytes[field + i] = static_cast<char>((footer.offset >> (8 * (7 - i))) & 0xff);
         }},
        {"interrupted update", [](O&) {}, Fails("journal"), nullptr,
         [](const fs::path& media) { WriteJournal(media, media.filename().string()); }},
        {"journal that is not one", [](O&) {}, Fails("journal"), nullptr,
         [](const fs::path& media) { mxfxmp::test::writeFile(media.string() + ".mxfxmp-journal", "half a journal"); }},
        {"no AS-11 metadata",
         [](O& o) {
             o.as11.core.reset();
             o.as11.ukdpp.reset();
             o.as11.segmentation.reset();
         },
         Fails("as11")},
        {"header metadata only in an incomplete partition",
         [](O& o) { o.partitions.front().status = fx::PartitionStatus::ClosedIncomplete; },
         {{"final-metadata", Verdict::Fail}, {"partition-status", Verdict::Warn}}},
        {"placeholder shim", [](O& o) { o.as11.core->shimName = "UK DPP HD VLTO_PLACEHOLDER"; }, Fails("shim")},
        {"shim version 1.0", [](O& o) { o.as11.core->shimVersion = fx::VersionNumber{1, 0}; }, Fails("shim")},
        {"another shim", [](O& o) { o.as11.core->shimName = "AMWA AS-11 X2"; }, Warns("shim")},
        {"UK DPP shim without the UK DPP framework", [](O& o) { o.as11.ukdpp.reset(); }, Fails("ukdpp")},
        {"required core item missing", [](O& o) { o.as11.core->seriesTitle.reset(); }, Fails("required")},
        {"required UK DPP item missing", [](O& o) { o.as11.ukdpp->contactEmail.reset(); }, Fails("required")},
        {"required text empty", [](O& o) { o.as11.core->programmeTitle = ""; }, Fails("required")},
        {"captions type missing though captions are present",
         [](O& o) { o.as11.core->closedCaptionsType.reset(); }, Fails("conditional")},
        {"3D type missing though 3D",
         [](O& o) {
             o.as11.ukdpp->threeD = true;
             o.as11.ukdpp->threeDType.reset();
         },
         Fails("conditional")},
        {"sign language missing though signing is present",
         [](O& o) {
             o.as11.ukdpp->signingPresent = 0;
             o.as11.ukdpp->signLanguage.reset();
         },
         Fails("conditional")},
        {"audio track layout of two bytes",
         [](O& o) { o.as11.core->rawItems.push_back(Raw(CoreItem(0x05), {0x00, 0x03})); }, Fails("type")},
        {"synopsis of 251 characters", [](O& o) { o.as11.ukdpp->synopsis = std::string(251, 's'); },
         Fails("text")},
        {"title of 128 characters", [](O& o) { o.as11.core->programmeTitle = std::string(128, 't'); },
         Fails("text")},
        {"genre with half a surrogate pair",
         [](O& o) { o.as11.ukdpp->rawItems.push_back(Raw(UKDPPItem(0x07), {0x00, 0x41, 0xd8, 0x3c, 0x00, 0x00})); },
         Fails("text")},
        {"PSE pass 7", [](O& o) { o.as11.ukdpp->psePass = 7; }, Fails("value")},
        {"audio track layout 60", [](O& o) { o.as11.core->audioTrackLayout = 60; }, Fails("value")},
        {"copyright year 0", [](O& o) { o.as11.ukdpp->copyrightYear = 0; }, Fails("value")},
        {"primary audio language EN", [](O& o) { o.as11.core->primaryAudioLanguage = "EN"; }, Fails("language")},
        {"programme text language english",
         [](O& o) { o.as11.ukdpp->programmeTextLanguage = "english"; }, Fails("language")},
        {"completion date 30 February", [](O& o) { o.as11.ukdpp->completionDate = fx::Timestamp{2026, 2, 30}; },
         Fails("date")},
        {"no segmentation track", [](O& o) { o.as11.segmentation.reset(); }, Fails("segmentation")},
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
        {"part running past the programme", [](O& o) { fx::setSegmentation(o, {{2, 2}, {5, 3}}); },
         Fails("part-span")},
        {"overlapping parts on an event track",
         [](O& o) {
             o.as11.segmentationOnEventTrack = true;
             fx::setSegmentation(o, {{2, 2}, {3, 1}});
         },
         Fails("part-span")},
        {"line-up after the first part", [](O& o) { o.as11.ukdpp->lineUpStart = 3; }, Fails("line-up")},
        {"line-up past the end of the timeline", [](O& o) { o.as11.ukdpp->lineUpStart = 6; }, Fails("line-up")},
        {"ident clock before the timeline", [](O& o) { o.as11.ukdpp->identClockStart = -1; }, Fails("ident-clock")},
        {"ident clock at the first part", [](O& o) { o.as11.ukdpp->identClockStart = 2; }, Fails("ident-clock")},
        {"HD shim on 1280x720",
         [](O& o) {
             o.essence.width = 1280;
             o.essence.height = 720;
             o.essence.interlaced = false;
         },
         Fails("shim-essence")},
        {"HD shim at 29.97 Hz", [](O& o) { o.essence.frameRate = {30000, 1001}; }, Fails("shim-essence")},
        {"SD shim on an HD picture", [](O& o) { o.as11.core->shimName = "UK DPP SD"; }, Fails("shim-essence")},
        {"footer closed but incomplete",
         [](O& o) { o.partitions.back().status = fx::PartitionStatus::ClosedIncomplete; }, Warns("partition-status")},
        {"no footer", [](O& o) { o.partitions.pop_back(); }, Fails("partition-status")},
        {"no random index pack", [](O& o) { o.randomIndexPack = false; }, Fails("rip")},
        {"random index pack without the body partition", [](O&) {}, Fails("rip"),
         [](std::string& bytes, const fx::FixtureLayout& layout) {
             // Turn the body partition's entry into a copy of the header's.
             const std::uint64_t entries = layout.rip.offset + 16 + 4;
             for (int i = 0; i < 12; ++i)
                 bytes[entries + 12 + i] = bytes[entries + i];
         }},
        {"closed copies differ",
         [](O& o) {
             fx::PartitionSpec& body = o.partitions[1];
             body.headerMetadata = true;
             body.metadataOverride = o.as11;
             body.metadataOverride->core->programmeTitle = "Another Title";
         },
         Fails("copies")},
        {"open header copy differs from the footer's",
         [](O& o) {
             o.partitions.front().status = fx::PartitionStatus::OpenIncomplete;
             o.partitions.front().metadataOverride = o.as11;
             o.partitions.front().metadataOverride->ukdpp->totalNumberOfParts = 0;
             o.partitions.back().headerMetadata = true;
         },
         {{"copies", Verdict::Warn}, {"partition-status", Verdict::Warn}}},
        {"no AFD", [](O& o) { o.essence.activeFormatDescriptor.reset(); }, Fails("afd")},
        {"AFD without the 16:9 flag in a 16:9 frame", [](O& o) { o.essence.activeFormatDescriptor = 0x50; },
         Fails("afd-aspect")},
        {"AFD with the 16:9 flag in a 4:3 frame", [](O& o) { o.essence.aspectRatio = {4, 3}; },
         Fails("afd-aspect")},
    };
}

TEST(CheckRulesTest, SoundDeliveryPassesEveryRule)
{
    const ck::CheckResult result = ck::test::CheckBytes(fx::buildFixture(SoundDelivery()));
    EXPECT_EQ(result.fails + result.warns, 0u) << Describe(result);
    std::set<std::string> passed;
    for (const ck::Finding& f : result.findings)
        passed.insert(std::string(f.rule));
    for (const ck::CheckRule& rule : ck::CheckRules())
        EXPECT_TRUE(passed.count(std::string(rule.id))) << rule.id << " gave no verdict";
}

TEST(CheckRulesTest, EachFixtureBreaksExactlyItsRule)
{
    std::set<std::string> covered;
    for (const RuleCase& c : Cases()) {
        fx::FixtureOptions o = SoundDelivery();
        c.change(o);
        fx::FixtureLayout layout;
        std::string bytes = fx::buildFixture(o, &layout);
        if (c.patch)
            c.patch(bytes, layout);
        const ck::CheckResult result = ck::test::CheckBytes(bytes, "fixture.mxf", c.beside);
        EXPECT_EQ(NotPassed(result), c.expected) << c.name << "\n" << Describe(result);
        for (const auto& [rule, verdict] : c.expected)
            covered.insert(rule);
    }
    for (const ck::CheckRule& rule : ck::CheckRules())
        EXPECT_TRUE(covered.count(std::string(rule.id))) << "no fixture breaks " << rule.id;
}

// A finding names the item, the value found and what the rule asks.
TEST(CheckRulesTest, FindingsNameItemValueAndRule)
{
    fx::FixtureOptions o = SoundDelivery();
    o.as11.ukdpp->psePass = 7;
    o.as11.ukdpp->totalProgrammeDuration = 4;
    const ck::CheckResult result = ck::test::CheckBytes(fx::buildFixture(o));
    bool pse = false, duration = false;
    for (const ck::Finding& f : result.findings) {
        if (f.rule == "value" && f.verdict == Verdict::Fail) {
            EXPECT_EQ(f.item, "UKDPP PSEPass");
            EXPECT_EQ(f.value, "7 (no such value)");
            EXPECT_NE(f.message.find("not tested"), std::string::npos) << f.message;
            pse = true;
        }
        if (f.rule == "programme-duration" && f.verdict == Verdict::Fail) {
            EXPECT_EQ(f.item, "UKDPP TotalProgrammeDuration");
            EXPECT_EQ(f.value, "4 frames");
            EXPECT_NE(f.message.find("3 frames (00:00:00:03)"), std::string::npos) << f.message;
            duration = true;
        }
    }
    EXPECT_TRUE(pse && duration) << Describe(result);
}

// The checker reports an interrupted update and leaves both files as they are: rolling back is
// the job of the next writer, under the exclusive lock.
TEST(CheckRulesTest, JournalIsReportedNeverApplied)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path media = dir / "delivery.mxf";
    const std::string bytes = fx::buildFixture(SoundDelivery());
    mxfxmp::test::writeFile(media, bytes);
    WriteJournal(media, "delivery.mxf");
    const std::string journal = mxfxmp::test::readFile(media.string() + ".mxfxmp-journal");
    const ck::CheckResult result = ck::CheckFile(media, "delivery.mxf", ck::test::Dictionary());
    EXPECT_EQ(mxfxmp::test::readFile(media), bytes);
    EXPECT_EQ(mxfxmp::test::readFile(media.string() + ".mxfxmp-journal"), journal);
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
    const ck::CheckResult foreign = ck::CheckFile(media, "delivery.mxf", ck::test::Dictionary());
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
        bool judged;
    };
    for (const Case& c : {Case{"a store that ends soon", std::chrono::milliseconds(300), true},
                          Case{"a store that outlasts the wait", Host_IO::kBusyWait + std::chrono::milliseconds(500), false}}) {
        SCOPED_TRACE(c.name);
        mxfxmp::test::ScratchDir dir;
        const fs::path media = dir / "delivery.mxf";
        mxfxmp::test::writeFile(media, fx::buildFixture(SoundDelivery()));
        const Host_IO::FileHandle writer = Host_IO::OpenMedia(media.string(), false);
        ASSERT_NE(writer, Host_IO::kInvalidFileHandle);
        std::jthread release([&] {
            std::this_thread::sleep_for(c.held);
            Host_IO::Close(writer);
        });
        const auto started = std::chrono::steady_clock::now();
        const ck::CheckResult result = ck::CheckFile(media, "delivery.mxf", ck::test::Dictionary());
        const auto waited = std::chrono::steady_clock::now() - started;
        if (c.judged) {
            EXPECT_TRUE(result.facts.opened) << result.facts.fatal;
            EXPECT_EQ(result.fails + result.warns, 0u) << Describe(result);
            EXPECT_GE(waited, c.held - std::chrono::milliseconds(50));
        } else {
            EXPECT_FALSE(result.facts.opened);
            EXPECT_NE(result.facts.fatal.find("is being updated by another process"), std::string::npos)
                << result.facts.fatal;
            EXPECT_GE(waited, Host_IO::kBusyWait - std::chrono::milliseconds(50));
        }
    }
}

} // namespace
