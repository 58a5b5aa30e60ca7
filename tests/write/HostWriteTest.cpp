// The write path end to end through the mxfxmp program and the plug-in's API table: edits of
// every AS-11 value kind reach copies of the interop files and fixtures, peers read them, the
// essence and every byte an update may not touch stay as they were, and failures are reported.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/support/TestFiles.hpp"
#include "tests/write/HostCommand.hpp"

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;

using namespace mxfxmp::writetest;

// One edit per AS-11 value kind, and what `read --json` then shows.
struct KindEdit {
    const char* kind;
    const char* assignment;
    const char* jsonField; // "name": value as --json prints it
};
const KindEdit kEdits[] = {
    {"Text", "as11c:programmeTitle=Nouveau titre — 2027 <&>", "\"as11c:programmeTitle\": \"Nouveau titre — 2027 <&>\""},
    {"Version", "as11c:shimVersion=1.1", "\"as11c:shimVersion\": \"1.1\""},
    {"UInt8", "as11c:audioTrackLayout=5", "\"as11c:audioTrackLayout\": \"5\""},
    {"AudioLanguage", "as11c:primaryAudioLanguage=deu", "\"as11c:primaryAudioLanguage\": \"deu\""},
    {"Boolean", "as11c:closedCaptionsPresent=False", "\"as11c:closedCaptionsPresent\": \"False\""},
    {"Language", "as11c:closedCaptionsLanguage=fra", "\"as11c:closedCaptionsLanguage\": \"fra\""},
    {"Year", "as11u:copyrightYear=2031", "\"as11u:copyrightYear\": \"2031\""},
    {"Rational", "as11u:pictureRatio=4:3", "\"as11u:pictureRatio\": \"4:3\""},
    {"Position", "as11u:lineUpStart=42", "\"as11u:lineUpStart\": \"42\""},
    {"Date", "as11u:completionDate=2027-03-04", "\"as11u:completionDate\": \"2027-03-04\""},
    {"TextList", "as11u:distributor[]=First; Distributor", "\"as11u:distributor\": [\n    \"First\",\n    \"Distributor\"\n  ]"},
};

std::vector<std::string> SetArguments(const fs::path& file)
{
    std::vector<std::string> args = {"set", file.string()};
    for (const auto& e : kEdits) args.push_back(e.assignment);
    return args;
}

// What `read --json` shows of the file itself: without the sidecar, only the MXF speaks.
std::string ReadFromFile(const fs::path& file)
{
    fs::remove(file.string() + ".xmp");
    const Outcome read = Host({"read", "--json", file.string()});
    EXPECT_EQ(read.status, 0) << read.err;
    return read.out;
}

void ExpectPeersAccept(const fs::path& file, const std::string& title)
{
    const Outcome mi = Run("mediainfo --Output=XML " + Quote(file.string()));
    EXPECT_EQ(mi.status, 0) << mi.err;
    EXPECT_TRUE(Contains(mi.out, title)) << "mediainfo does not show the new title";
    const Outcome ff = Run("ffprobe -v error -show_format " + Quote(file.string()));
    EXPECT_EQ(ff.status, 0) << ff.err;
}

class InteropWrite : public ::testing::TestWithParam<const char*> {};

TEST_P(InteropWrite, EveryKindReachesTheFileAndNothingElseChanges)
{
    MXFXMP_REQUIRE_INTEROP();
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "copy.mxf";
    fs::copy_file(mxfxmp::test::interopDir() / (std::string(GetParam()) + ".mxf"), file);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    const std::string before = mxfxmp::test::readFile(file);

    const Outcome set = Host(SetArguments(file));
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(Contains(set.out, "rewritten in place")) << set.out;

    const std::string json = ReadFromFile(file);
    for (const auto& e : kEdits) EXPECT_TRUE(Contains(json, e.jsonField)) << e.kind << "\n" << json;
    ExpectPeersAccept(file, "Nouveau titre");

    // In place: the file keeps its size and only one contiguous run of bytes changes, the
    // final header metadata and the fill after it; the essence never moves.
    const std::string after = mxfxmp::test::readFile(file);
    ASSERT_EQ(after.size(), before.size());
    std::size_t first = 0;
    while (first < after.size() && after[first] == before[first]) ++first;
    std::size_t last = after.size();
    while (last > first && after[last - 1] == before[last - 1]) --last;
    EXPECT_LT(last - first, 200u * 1024) << "changed bytes " << first << ".." << last;

    // Storing the same values again changes nothing.
    const Outcome again = Host(SetArguments(file));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Contains(again.out, "unchanged")) << again.out;
    EXPECT_EQ(mxfxmp::test::readFile(file), after);
}

INSTANTIATE_TEST_SUITE_P(Files, InteropWrite,
                         ::testing::Values("a_ukdpp_full_3parts_1080i50", "e_d10_ukdpp_sd_2parts",
                                           "g2_ukdpp_single_pass_footer_metadata"));

TEST(InteropWrite, FilesWithoutMaintainedAS11MetadataKeepEveryByte)
{
    MXFXMP_REQUIRE_INTEROP();
    for (const char* name : {"c_core_only_1080i50", "d_plain_op1a_1080i50"}) {
        mxfxmp::test::ScratchDir dir;
        const fs::path file = dir / "copy.mxf";
        fs::copy_file(mxfxmp::test::interopDir() / (std::string(name) + ".mxf"), file);
        const std::string before = mxfxmp::test::readFile(file);
        const Outcome set = Host({"set", file.string(), "as11c:programmeTitle=Ignored by the MXF file"});
        ASSERT_EQ(set.status, 0) << name << set.err;
        EXPECT_TRUE(Contains(set.out, "only the sidecar")) << name << set.out;
        EXPECT_EQ(mxfxmp::test::readFile(file), before) << name;
        EXPECT_TRUE(fs::exists(file.string() + ".xmp")) << name;
    }
}

TEST(FixtureWrite, PartsBecomeTheSegmentationAndTheTotals)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "f.mxf";
    auto options = fx::presetOptions("ukdpp");
    fx::setFrames(options, 500);
    fx::writeFixture(options, file);
    const Outcome set = Host({"set", file.string(), "--part", "0+100", "--part", "150+200"});
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string json = ReadFromFile(file);
    EXPECT_TRUE(Contains(json, "\"as11u:totalNoOfParts\": \"2\"")) << json;
    EXPECT_TRUE(Contains(json, "\"as11u:programmeDuration\": \"300\"")) << json;

    // Parts that would need a negative duration are refused, naming the part; the
    // segmentation stays as it was.
    const Outcome bad = Host({"set", file.string(), "--part", "0+100", "--part", "50+10"});
    EXPECT_EQ(bad.status, 1) << bad.err;
    EXPECT_TRUE(Contains(bad.err, "segmentation marker 1 (frame 0, 100 frames at 25/1 fps): overlaps the next part"))
        << bad.err;
    const std::string unchanged = ReadFromFile(file);
    EXPECT_TRUE(Contains(unchanged, "\"as11u:totalNoOfParts\": \"2\"")) << unchanged;
}

TEST(FixtureWrite, GrowthRelocatesIntoTheFooterWhichPeersRead)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "f.mxf";
    auto options = fx::presetOptions("ukdpp");
    options.partitions.front().fillAfterMetadata = 0;
    fx::writeFixture(options, file);
    const std::string title = "A much longer programme title " + std::string(90, 'x');
    const Outcome set = Host({"set", file.string(), "as11c:programmeTitle=" + title});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(Contains(set.out, "relocated into the footer")) << set.out;
    EXPECT_TRUE(Contains(ReadFromFile(file), title));
    ExpectPeersAccept(file, "A much longer programme title");
}

TEST(FixtureWrite, AnEditThatCannotReachTheFileIsRefusedAndNeitherFileChanges)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "f.mxf";
    auto options = fx::presetOptions("ukdpp");
    options.partitions.front().fillAfterMetadata = 0;
    options.partitions.pop_back(); // no footer: cut short, nothing to relocate into
    fx::writeFixture(options, file);
    const std::string before = mxfxmp::test::readFile(file);
    const Outcome set = Host({"set", file.string(), "as11c:programmeTitle=" + std::string(120, 'y')});
    EXPECT_EQ(set.status, 1);
    EXPECT_TRUE(Contains(set.err, "AS-11 metadata cannot be updated")) << set.err;
    EXPECT_TRUE(Contains(set.err, "footer")) << set.err;
    EXPECT_EQ(mxfxmp::test::readFile(file), before);
    EXPECT_FALSE(fs::exists(file.string() + ".xmp"));
}

} // namespace
