// The rules only the essence decides (--deep): without it they are NOT JUDGED; with it the AVC
// access units, the sound of channels 3 and 4 and the index table segments are read and judged,
// on access units built here, on fixtures, and on the independent tool's real AVC streams.

#include <gtest/gtest.h>

#include "check/AVCStream.hpp"
#include "check/ReadFileFacts.hpp"
#include "tests/check/CheckFixtures.hpp"
#include "tests/check/CheckSupport.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/support/TestFiles.hpp"

#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;
namespace ck = mxfxmp::check;
using ck::Verdict;

// Bits written most significant first, for NAL units built by hand.
class Bits {
public:
    Bits& Put(std::uint32_t value, unsigned n)
    {
        for (unsigned i = n; i-- > 0;)
            bit((value >> i) & 1);
        return *this;
    }
    Bits& UE(std::uint32_t value)
    {
        const std::uint32_t v = value + 1;
        unsigned n = 0;
        while ((v >> n) > 1)
            ++n;
        Put(0, n);
        return Put(v, n + 1);
    }
    std::vector<std::uint8_t> Bytes()
    {
        std::vector<std::uint8_t> out = bytes_;
        if (used_)
            out.push_back(static_cast<std::uint8_t>((current_ << (8 - used_)) | (1u << (7 - used_)))); // stop bit
        else
            out.push_back(0x80);
        return out;
    }

private:
    void bit(std::uint32_t b)
    {
        current_ = (current_ << 1) | b;
        if (++used_ == 8) {
            bytes_.push_back(static_cast<std::uint8_t>(current_));
            current_ = used_ = 0;
        }
    }
    std::vector<std::uint8_t> bytes_;
    std::uint32_t current_ = 0;
    unsigned used_ = 0;
};

// A High 4:2:2 SPS at `level` with VUI: colour description (narrow range) and timing (fixed rate).
std::vector<std::uint8_t> SPS(std::uint8_t level, bool fullRange, bool fixedRate)
{
    Bits b;
    b.Put(122, 8).Put(0, 8).Put(level, 8).UE(0);      // profile, constraints, level, sps id
    b.UE(2).UE(2).UE(2).Put(0, 1).Put(0, 1);         // 4:2:2, 10-bit, no scaling matrix
    b.UE(0).UE(0).UE(0);                             // frame num, POC type 0, its lsb
    b.UE(1).Put(0, 1).UE(119).UE(67);                // ref frames, gaps, 1920x1088
    b.Put(1, 1).Put(1, 1).Put(0, 1);                 // frame MBs only, direct 8x8, no cropping
    b.Put(1, 1);                                     // VUI
    b.Put(0, 1).Put(0, 1);                           // no aspect, no overscan
    b.Put(1, 1).Put(5, 3).Put(fullRange ? 1 : 0, 1).Put(1, 1).Put(1, 8).Put(1, 8).Put(1, 8); // signal type
    b.Put(0, 1);                                     // no chroma location
    b.Put(1, 1).Put(1001, 32).Put(60000, 32).Put(fixedRate ? 1 : 0, 1); // timing
    std::vector<std::uint8_t> nal{0x67};
    const auto body = b.Bytes();
    nal.insert(nal.end(), body.begin(), body.end());
    return nal;
}

// A slice NAL of a type (5 IDR, 1 other) whose slice_type is `sliceType`.
std::vector<std::uint8_t> Slice(std::uint8_t nalType, std::uint32_t sliceType)
{
    std::vector<std::uint8_t> nal{static_cast<std::uint8_t>(0x60 | nalType)};
    const auto body = Bits().UE(0).UE(sliceType).UE(0).Bytes();
    nal.insert(nal.end(), body.begin(), body.end());
    return nal;
}

std::vector<std::uint8_t> AccessUnit(const std::vector<std::vector<std::uint8_t>>& nals)
{
    std::vector<std::uint8_t> out;
    for (const auto& nal : nals) {
        out.insert(out.end(), {0x00, 0x00, 0x00, 0x01});
        out.insert(out.end(), nal.begin(), nal.end());
    }
    return out;
}

const std::vector<std::uint8_t> kAUD{0x09, 0x10};
const std::vector<std::uint8_t> kPPS{0x68, 0xee, 0x3c, 0x80};
const std::vector<std::uint8_t> kFiller{0x0c, 0xff, 0xff, 0x80};

TEST(DeepRulesTest, AccessUnitsTellParameterSetsGOPsPaddingAndTheSequence)
{
    const auto intra = ck::ParseAccessUnit(AccessUnit({kAUD, SPS(40, false, true), kPPS, Slice(5, 7)}), true);
    EXPECT_TRUE(intra.slices && intra.idr && intra.intra && intra.parametersAfterDelimiter);
    ASSERT_TRUE(intra.sequence);
    EXPECT_EQ(intra.sequence->profile, 122);
    EXPECT_EQ(intra.sequence->level, 40);
    EXPECT_TRUE(intra.sequence->vui && intra.sequence->colourDescription && intra.sequence->timingInfo &&
                intra.sequence->fixedFrameRate);
    EXPECT_FALSE(intra.sequence->fullRange);

    const auto wrongOrder = ck::ParseAccessUnit(AccessUnit({SPS(40, false, true), kAUD, kPPS, Slice(5, 7)}), false);
    EXPECT_FALSE(wrongOrder.parametersAfterDelimiter);
    const auto predicted = ck::ParseAccessUnit(AccessUnit({kAUD, Slice(1, 5), kFiller}), false);
    EXPECT_TRUE(predicted.slices && !predicted.intra && !predicted.idr && predicted.padding);
    EXPECT_FALSE(predicted.sequenceParameters);
    const auto iSlice = ck::ParseAccessUnit(AccessUnit({kAUD, Slice(1, 2)}), false);
    EXPECT_TRUE(iSlice.intra && !iSlice.idr);
    const auto full = ck::ParseAccessUnit(AccessUnit({SPS(51, true, false), Slice(5, 7)}), true);
    ASSERT_TRUE(full.sequence);
    EXPECT_TRUE(full.sequence->fullRange);
    EXPECT_FALSE(full.sequence->fixedFrameRate);
    EXPECT_EQ(full.sequence->level, 51);
    // Bytes that hold no start code, and a unit cut off in its SPS, decode to nothing.
    EXPECT_FALSE(ck::ParseAccessUnit(std::vector<std::uint8_t>(64, 0x55), true).slices);
    auto cut = AccessUnit({SPS(40, false, true)});
    cut.resize(8);
    EXPECT_FALSE(ck::ParseAccessUnit(cut, true).sequence);
}

using Verdicts = std::set<std::pair<std::string, Verdict>>;

Verdicts Of(const ck::CheckReport& report, std::initializer_list<const char*> rules)
{
    Verdicts out;
    for (const ck::Finding& f : report.findings)
        for (const char* r : rules)
            if (f.rule == r)
                out.emplace(f.rule, f.verdict);
    return out;
}

// Channels 3 and 4 of a stereo layout on four tracks, and index tables, read from a fixture.
TEST(DeepRulesTest, SilenceAndIndexCoverageAreReadWithDeep)
{
    fx::FixtureOptions stereo = ck::test::ValidHD();
    stereo.as11.core->audioTrackLayout = 3; // EBU R 48 2a on four channels
    const std::string silent = fx::buildFixture(stereo);
    EXPECT_EQ(Of(ck::test::CheckBytes(silent), {"silent-channels"}), (Verdicts{{"silent-channels", Verdict::NotJudged}}));
    const ck::CheckReport deep = ck::test::CheckBytes(silent, "fixture.mxf", nullptr, {true, ""});
    EXPECT_EQ(Of(deep, {"silent-channels", "index-coverage"}),
              (Verdicts{{"silent-channels", Verdict::Pass}, {"index-coverage", Verdict::Pass}}));
    EXPECT_GT(deep.facts.bytesRead, 6 * stereo.essence.pictureFrameBytes) << "the essence was read";

    stereo.essence.fillByte = 0x11; // every sample of every track
    EXPECT_EQ(Of(ck::test::CheckBytes(fx::buildFixture(stereo), "fixture.mxf", nullptr, {true, ""}), {"silent-channels"}),
              (Verdicts{{"silent-channels", Verdict::Fail}}));

    // The index table of the first essence partition only: half the programme.
    fx::FixtureOptions half = ck::test::ValidHD();
    half.partitions = {
        {fx::PartitionKind::Header, fx::PartitionStatus::ClosedComplete, true, 9000, false, 0, {}},
        {fx::PartitionKind::Body, fx::PartitionStatus::ClosedComplete, false, 0, true, 3, {}},
        {fx::PartitionKind::Body, fx::PartitionStatus::ClosedComplete, false, 0, false, 3, {}},
        {fx::PartitionKind::Footer, fx::PartitionStatus::ClosedComplete, false, 0, false, 0, {}},
    };
    EXPECT_EQ(Of(ck::test::CheckBytes(fx::buildFixture(half), "fixture.mxf", nullptr, {true, ""}), {"index-coverage"}),
              (Verdicts{{"index-coverage", Verdict::Fail}}));
}

// Closed captions show only in the ancillary data packets: --deep reads them, 8-bit and 10-bit
// coded, and the UK DPP rule fails on caption distribution packets alone.
TEST(DeepRulesTest, CaptionsAreFoundInTheAncillaryPackets)
{
    struct Case {
        const char* name;
        std::vector<fx::AncillaryPacket> packets;
        Verdict expected;
    };
    // Word 16140603h: 10-bit DID 161h (61h), SDID 101h (01h), data count 203h, first sample of
    // a 10-bit packet as the element holds it.
    const fx::AncillaryPacket tenBit{0x16, 0x14, {0x03, 0, 0, 0, 0, 0}, 9, 0x01, 0x07};
    const std::vector<Case> cases = {
        {"CEA-708 caption packets", {fx::AncillaryPacket{}}, Verdict::Fail},
        {"CEA-608 caption packets", {fx::AncillaryPacket{0x61, 0x02, {0x80, 0x80}}}, Verdict::Fail},
        {"caption packets coded in 10 bits", {tenBit}, Verdict::Fail},
        {"a Dolby E metadata packet beside a caption packet",
         {fx::AncillaryPacket{0x45, 0x01, {1, 2}}, fx::AncillaryPacket{}}, Verdict::Fail},
        {"Dolby E metadata and AFD packets only",
         {fx::AncillaryPacket{0x45, 0x01, {1, 2}}, fx::AncillaryPacket{0x41, 0x05, {0x08}}}, Verdict::Pass},
        {"an empty data track", {}, Verdict::Pass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fx::FixtureOptions o = ck::test::ValidHD();
        o.essence.ancillaryDataTrack = true;
        o.essence.ancillaryPackets = c.packets;
        const std::string bytes = fx::buildFixture(o);
        EXPECT_EQ(Of(ck::test::CheckBytes(bytes), {"closed-captions"}), (Verdicts{{"closed-captions", Verdict::NotJudged}}));
        EXPECT_EQ(Of(ck::test::CheckBytes(bytes, "fixture.mxf", nullptr, {true, ""}), {"closed-captions"}),
                  (Verdicts{{"closed-captions", c.expected}}));
    }
}

// The independent tool's AVC streams (AVC-Intra 100 and x264's long GOP) keep their shims' AVC
// rules; the same facts with one access unit or the sequence changed break them.
TEST(DeepRulesTest, RealAVCStreamsAndWhatBreaksThem)
{
    MXFXMP_REQUIRE_INTEROP();
    const fs::path x9 = mxfxmp::test::interopDir().parent_path() / "interop-x" / "x9_avc_high422_1080i2997_2parts.mxf";
    const fs::path x2 = mxfxmp::test::interopDir().parent_path() / "interop-x" / "x2_avci100_1080i25_2parts.mxf";
    ck::test::UseBuildDictionaries();
    const std::initializer_list<const char*> avc = {"avc-parameter-sets", "avc-gop",     "avc-peak-rate", "avc-mean-rate",
                                                    "avc-padding",        "avc-level",   "avc-vui-timing"};
    const ck::FileFacts facts = ck::ReadFileFacts(x9, "x9.mxf", {.essence = true});
    ASSERT_TRUE(facts.scan);
    ASSERT_EQ(facts.scan->pictures.size(), 6u);
    // Judged as X3 for its long-GOP rules: every one kept.
    for (const auto& [rule, verdict] : Of(ck::JudgeFacts(facts, {true, "x3"}), avc))
        EXPECT_EQ(verdict, Verdict::Pass) << rule;
    EXPECT_EQ(Of(ck::test::Check(x2, "x2.mxf", {true, ""}), {"avc-parameter-sets"}),
              (Verdicts{{"avc-parameter-sets", Verdict::Pass}}));

    ck::FileFacts broken = facts;
    broken.scan->pictures[0].parameterSets = false;     // the GOP's first access unit without SPS and PPS
    broken.scan->pictures[3].padding = true;
    broken.scan->pictures[2].bytes = 20'000'000;         // 160 Mbit in the first second
    broken.scan->sequence->level = 51;
    broken.scan->sequence->fixedFrameRate = false;
    for (auto& p : broken.scan->pictures)
        p.gopStart = false;
    broken.scan->pictures[0].gopStart = true;
    std::vector<ck::PictureFrameFacts> longer(40, broken.scan->pictures[1]); // one GOP of 46 frames
    broken.scan->pictures.insert(broken.scan->pictures.end(), longer.begin(), longer.end());
    EXPECT_EQ(Of(ck::JudgeFacts(broken, {true, "x3"}), avc),
              (Verdicts{{"avc-parameter-sets", Verdict::Fail},
                        {"avc-gop", Verdict::Fail},
                        {"avc-peak-rate", Verdict::Fail},
                        {"avc-mean-rate", Verdict::Warn},
                        {"avc-padding", Verdict::Warn},
                        {"avc-level", Verdict::Fail},
                        {"avc-vui-timing", Verdict::Fail}}));
}

} // namespace
