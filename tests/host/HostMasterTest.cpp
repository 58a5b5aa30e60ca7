// A master's metadata onto its versions, through the real program and plug-in: a read gives
// the file's parts as segmentation markers, so `read master > m.xmp; write copy.mxf m.xmp`
// carries titles and parts over (the totals follow the parts) and a packet stored back into its
// own file changes no byte; `set --from` copies the descriptive items, the parts with --parts,
// narrowed by --only and --except, and refuses what a file cannot take before the first write.
// MediaInfo reads the titles and totals, check --json the parts.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/support/TestFiles.hpp"
#include "tests/write/HostCommand.hpp"

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;
using Json = nlohmann::ordered_json;
using namespace mxfxmp::writetest;

// The parts as check --json reads them from the file: "offset+duration" each.
std::string Parts(const fs::path& file)
{
    const Outcome check = Host({"check", "--json", file.string()});
    const Json report = Json::parse(check.out).at(0);
    std::string parts;
    if (report["parts"].is_array())
        for (const Json& p : report["parts"])
            parts += (parts.empty() ? "" : " ") + std::to_string(p["offset"].get<std::int64_t>()) + "+" +
                     std::to_string(p["duration"].get<std::int64_t>());
    return parts;
}

class HostMaster : public ::testing::Test {
protected:
    fs::path Fixture(const std::string& name, std::uint64_t frames, std::vector<fx::SegmentPart> parts = {})
    {
        fx::FixtureOptions o = fx::presetOptions("ukdpp");
        fx::setProgrammeFrames(o, frames); // one part over the whole programme
        if (!parts.empty())
            fx::setSegmentation(o, parts);
        const fs::path file = dir_ / name;
        fx::writeFixture(o, file);
        return file;
    }
    // A master of 500 frames in three parts, with titles and lists of its own.
    fs::path Master()
    {
        const fs::path master = Fixture("master.mxf", 500, {{0, 100}, {150, 200}, {400, 100}});
        const Outcome set = Host({"set", master.string(), "as11c:programmeTitle=The Master", "as11u:genre=Comedy",
                                  "as11u:distributor[]=BBC", "as11u:distributor[]=S4C", "as11u:lineUpStart=3",
                                  "dc:source=the master's own"});
        EXPECT_EQ(set.status, 0) << set.err;
        return master;
    }
    mxfxmp::test::ScratchDir dir_;
};

TEST_F(HostMaster, AMastersPacketWrittenOntoACopyCarriesItsPartsAndTitles)
{
    const fs::path master = Master();
    const fs::path copy = Fixture("copy.mxf", 500);
    const Outcome read = Host({"read", master.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_TRUE(Contains(read.out, "<temporal:field7>Segmentation</temporal:field7>")) << read.out;
    const fs::path packet = dir_ / "m.xmp";
    mxfxmp::test::writeFile(packet, read.out);
    const Outcome write = Host({"write", copy.string(), packet.string()});
    ASSERT_EQ(write.status, 0) << write.err;
    const std::string mi = MediaInfoXml(copy.string());
    EXPECT_TRUE(Contains(mi, Tag("ProgrammeTitle", "The Master"))) << mi;
    EXPECT_TRUE(Contains(mi, Tag("TotalNumberOfParts", "3")));
    EXPECT_TRUE(Contains(mi, Tag("TotalProgrammeDuration", "00:00:16:00"))); // 400 frames at 25
    EXPECT_EQ(Parts(copy), "0+100 150+200 400+100");

    // A copy whose timeline is too short for the parts is refused, and keeps every byte.
    const fs::path shorter = Fixture("short.mxf", 300);
    const std::string before = mxfxmp::test::readFile(shorter);
    const Outcome refused = Host({"write", shorter.string(), packet.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Contains(refused.err, "starts after the end of the programme at frame 300")) << refused.err;
    EXPECT_TRUE(mxfxmp::test::readFile(shorter) == before);
}

// A packet read and stored back changes no byte of any file the independent tool wrote, now that
// it holds the file's parts, fillers of no length and odd totals included.
TEST_F(HostMaster, ThePartsAReadGivesStoredBackChangeNoByteOfInteropFiles)
{
    MXFXMP_REQUIRE_INTEROP();
    for (const char* name : {"a_ukdpp_full_3parts_1080i50", "e_d10_ukdpp_sd_2parts", "g2_ukdpp_single_pass_footer_metadata"}) {
        SCOPED_TRACE(name);
        const fs::path file = dir_ / (std::string(name) + ".mxf");
        fs::copy_file(mxfxmp::test::interopDir() / (std::string(name) + ".mxf"), file, fs::copy_options::overwrite_existing);
        fs::permissions(file, fs::perms(0644));
        const std::string before = mxfxmp::test::readFile(file);
        const Outcome read = Host({"read", file.string()});
        ASSERT_TRUE(Contains(read.out, "Segmentation")) << read.out;
        const fs::path packet = dir_ / "own.xmp";
        mxfxmp::test::writeFile(packet, read.out);
        const Outcome write = Host({"write", file.string(), packet.string()});
        ASSERT_EQ(write.status, 0) << write.err;
        EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << write.out;
        // And a copy of the same file given another title takes the first one's packet whole.
        const fs::path copy = dir_ / "copy.mxf";
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        ASSERT_EQ(Host({"set", copy.string(), "as11c:programmeTitle=Another"}).status, 0);
        ASSERT_EQ(Host({"write", copy.string(), packet.string()}).status, 0);
        EXPECT_TRUE(mxfxmp::test::readFile(copy) == before) << "the copy differs from its master";
        fs::remove(file.string() + ".xmp");
        fs::remove(copy.string() + ".xmp");
    }
}

TEST_F(HostMaster, SetFromCopiesTheDescriptiveItemsAndTheirPartsWhenAsked)
{
    const fs::path master = Master();
    const fs::path a = Fixture("a.mxf", 500), b = Fixture("b.mxf", 500);
    const Outcome copy = Host({"set", "--from", master.string(), a.string(), b.string()});
    ASSERT_EQ(copy.status, 0) << copy.err;
    for (const fs::path& file : {a, b}) {
        const std::string mi = MediaInfoXml(file.string());
        EXPECT_TRUE(Contains(mi, Tag("ProgrammeTitle", "The Master"))) << mi;
        EXPECT_TRUE(Contains(mi, Tag("Genre", "Comedy")));
        EXPECT_TRUE(Contains(mi, Tag("Distributor", "BBC; S4C")));
        // The file's own timeline stays: its line-up, its one part and its totals.
        EXPECT_TRUE(Contains(mi, Tag("TotalNumberOfParts", "1")));
        EXPECT_EQ(Parts(file), "0+500");
        const Json json = Json::parse(Host({"read", "--json", file.string()}).out).at(0);
        EXPECT_NE(json["as11u:lineUpStart"], 3);
        EXPECT_FALSE(json.contains("dc:source")) << "a property outside the AS-11 metadata was copied";
    }
    // Again: nothing left to change, nothing stored.
    const Outcome again = Host({"set", "--from", master.string(), a.string()});
    EXPECT_TRUE(Contains(again.out, "unchanged")) << again.out;

    // --parts, --only, --except, and the command line's own values after the master's.
    const fs::path c = Fixture("c.mxf", 500);
    const Outcome parts = Host({"set", "--from", master.string(), "--parts", "--except", "as11u:genre", c.string(),
                                "as11c:seriesTitle=Series of its own"});
    ASSERT_EQ(parts.status, 0) << parts.err;
    const std::string mi = MediaInfoXml(c.string());
    EXPECT_TRUE(Contains(mi, Tag("ProgrammeTitle", "The Master"))) << mi;
    EXPECT_TRUE(Contains(mi, Tag("Genre", "Documentary"))) << "--except copied the genre";
    EXPECT_TRUE(Contains(mi, Tag("SeriesTitle", "Series of its own")));
    EXPECT_TRUE(Contains(mi, Tag("TotalNumberOfParts", "3")));
    EXPECT_EQ(Parts(c), "0+100 150+200 400+100");
    const fs::path d = Fixture("d.mxf", 500);
    ASSERT_EQ(Host({"set", "--from", master.string(), "--only", "as11u:lineUpStart,dc:source", d.string()}).status, 0);
    const Json only = Json::parse(Host({"read", "--json", d.string()}).out).at(0);
    EXPECT_EQ(only["as11u:lineUpStart"], 3);
    EXPECT_EQ(only["dc:source"], "the master's own");
    EXPECT_EQ(only["as11c:programmeTitle"], "Fixture Programme");
}

// read --text: the values of the independent tool's file as its README gives them, positions and
// parts as timecodes from the file's start timecode, lists and long texts a line each.
TEST_F(HostMaster, ReadTextShowsAFileForPeople)
{
    MXFXMP_REQUIRE_INTEROP();
    const fs::path file = dir_ / "a.mxf";
    fs::copy_file(mxfxmp::test::interopDir() / "a_ukdpp_full_3parts_1080i50.mxf", file);
    fs::permissions(file, fs::perms(0644));
    ASSERT_EQ(Host({"set", "-q", file.string(), "as11u:distributor[]=First", "as11u:distributor[]=Second"}).status, 0);
    const Outcome text = Host({"read", "--text", file.string()});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string pad(30, ' ');
    for (const std::string& line : std::vector<std::string>{
             "---- AS-11 core (as11c) ----\n",
             "as11c:programmeTitle          : Ærøskøbing Chronicles: Ep. 7 — Le Café 東京 🎬\n",
             "as11c:audioTrackLayout        : 4 (EBU R 48: 2b)\n",
             "---- UK DPP (as11u) ----\n",
             "as11u:lineUpStart             : 09:59:59:23 (frame 1)\n", // the README's timecodes
             "as11u:identClockStart         : 09:59:59:24 (frame 2)\n",
             "as11u:programmeDuration       : 00:28:30:12 (42762 frames)\n",
             "as11u:synopsis                : Line one of the synopsis.\n" + pad + "  Line two: Ærø & <Tōkyō> \"quoted\".\n",
             "as11u:distributor             : First\n" + pad + "  Second\n",
             "---- Parts ----\n",
             "Part 1 of 3                   : 10:00:00:00, duration 00:00:00:01 (frames 3+1)\n",
             "Part 3 of 3                   : 10:00:00:02, duration 00:00:00:01 (frames 5+1)\n",
         })
        EXPECT_TRUE(Contains(text.out, line)) << line << "\n" << text.out;
    EXPECT_LT(text.out.find("---- UK DPP"), text.out.find("---- Parts")) << text.out;
    EXPECT_EQ(Host({"read", "--text", "--json", file.string()}).status, 2);
}

TEST_F(HostMaster, WhatAFileCannotTakeIsRefusedBeforeTheFirstWrite)
{
    const fs::path master = Master();
    const fs::path fits = Fixture("fits.mxf", 500), shorter = Fixture("short.mxf", 300);
    fx::FixtureOptions fifty = fx::presetOptions("ukdpp");
    fifty.essence.frameRate = {50, 1};
    fx::setFrames(fifty, 1000);
    const fs::path otherRate = dir_ / "fifty.mxf";
    fx::writeFixture(fifty, otherRate);
    std::map<std::string, std::string> before;
    for (const fs::path& f : {fits, shorter, otherRate}) before[f.string()] = mxfxmp::test::readFile(f);

    const Outcome set = Host({"set", "--from", master.string(), "--parts", fits.string(), shorter.string(),
                              otherRate.string()});
    EXPECT_EQ(set.status, 1);
    EXPECT_TRUE(Contains(set.err, "short.mxf: storing the XMP: segmentation marker 3")) << set.err;
    EXPECT_TRUE(Contains(set.err, "the master's timeline runs at 25 frames per second, this file's at 50")) << set.err;
    EXPECT_TRUE(Contains(set.err, "nothing was written")) << set.err;
    for (const auto& [file, bytes] : before) EXPECT_TRUE(mxfxmp::test::readFile(file) == bytes) << file;

    // Usage: what can never be copied, is asked twice, or gives nothing (which would leave every
    // file "unchanged" as if it had been copied): nothing is written.
    const fs::path x9 = dir_ / "x9.mxf";
    fx::writeFixture(fx::presetOptions("x9"), x9);
    struct Usage {
        fs::path from;
        std::vector<std::string> args;
        std::string message;
    };
    const Usage usages[] = {
        {master, {"--only", "dc:identifier"}, "each file keeps its own identifier"},
        {master, {"--only", "as11u:genr"}, "no such property"},
        {master, {"--only", "as11u:genre", "--except", "as11u:genre"}, "named by both --only and --except"},
        {master, {"--except", "as11s:afd"}, "is not copied anyway"},
        {master, {"--only", "as11u:genre,dc:rights"}, "--only dc:rights: the master holds no value of it"},
        {x9, {"--only", "hd:Delivery"}, "--only hd:Delivery: the master holds it as a structure"},
        {x9, {"--only", "hd:Delivery/hd:Rating"}, "--only hd:Delivery/hd:Rating: the master holds it inside a structure"},
    };
    for (const Usage& u : usages) {
        std::vector<std::string> all{"set", "--from", u.from.string(), fits.string()};
        all.insert(all.end(), u.args.begin(), u.args.end());
        const Outcome usage = Host(all);
        EXPECT_EQ(usage.status, 2) << usage.err;
        EXPECT_TRUE(Contains(usage.err, u.message)) << usage.err;
        EXPECT_TRUE(mxfxmp::test::readFile(fits) == before[fits.string()]) << u.message;
    }
    EXPECT_EQ(Host({"set", fits.string(), "--only", "as11u:genre"}).status, 2) << "--only without --from";
}

} // namespace
