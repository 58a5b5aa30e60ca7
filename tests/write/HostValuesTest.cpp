// What `mxfxmp set` and `mxfxmp write` do with each kind of value, asked of independent
// evidence: MediaInfo's reading of the AS-11 sets and the file's own bytes. Every case gives
// either the change asked for or a refusal that names the property, the value and the rule and
// leaves the MXF file as it was.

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

// MediaInfo's XML of the file; the AS-11 items are elements named after them.
std::string MediaInfo(const fs::path& file)
{
    const Outcome mi = Run("mediainfo --Output=XML " + Quote(file.string()));
    EXPECT_EQ(mi.status, 0) << mi.err;
    return mi.out;
}

std::string Tag(const std::string& name, const std::string& value)
{
    return "<" + name + ">" + value + "</" + name + ">";
}

class HostValues : public ::testing::Test {
protected:
    fs::path Fixture(const fx::FixtureOptions& options, const char* name = "f.mxf")
    {
        const fs::path file = dir_ / name;
        fx::writeFixture(options, file);
        return file;
    }
    static fx::FixtureOptions Delivery()
    {
        fx::FixtureOptions o = fx::presetOptions("ukdpp");
        fx::setFrames(o, 500);
        o.as11.segmentation = std::vector<fx::SegmentPart>{{0, 100}, {150, 200}, {400, 100}};
        o.as11.ukdpp->totalNumberOfParts = 3;
        o.as11.ukdpp->totalProgrammeDuration = 400;
        return o;
    }
    mxfxmp::test::ScratchDir dir_;
};

TEST_F(HostValues, ValuesThatCannotBeStoredAreRefusedAndTheFileKeepsEveryByte)
{
    struct Case {
        std::string assignment;
        const char* why;
    };
    const Case cases[] = {
        {"as11u:openCaptionsType=2", "no such AS-11 property; did you mean as11u:opencaptionsType"},
        {"as11u:copyrightYear=abc", "not a year"},
        {"as11u:copyrightYear=99999999999", "not a year"},
        {"as11u:completionDate=not-a-date", "not a date"},
        {"as11u:pictureRatio=wide", "not a ratio"},
        {"as11u:pictureRatio=0:0", "both numbers must be above 0"},
        {"as11c:audioTrackLayout=999", "out of range for a UInt8 item (0-255)"},
        {"as11c:audioTrackLayout=-1", "out of range for a UInt8 item (0-255)"},
        {"as11u:signingPresent=300", "out of range for a UInt8 item (0-255)"},
        {"as11u:totalNoOfParts=-1", "out of range for a UInt16 item (0-65535)"},
        {"as11u:psePass=7", "not one of the allowed values: 0 = yes, 1 = no, 2 = not tested"},
        {"as11u:programmeDuration=-5", "outside 0 or more"},
        {"as11u:synopsis=" + std::string(32767, 'x'), "a text of 32767 UTF-16 units; an item holds at most 32766"},
        {"as11c:seriesTitle=" + std::string(128, 'x'), "longer than 127 characters (128)"},
        {"as11c:shimName=AMWA AS-11 X9", "not a shim name this plug-in maintains"},
        {"as11c:shimVersion=1.2", "not the shim version this plug-in maintains"},
        {"as11c:primaryAudioLanguage=english", "not an ISO 639-2 language code"},
    };
    const fs::path file = Fixture(Delivery());
    const std::string before = mxfxmp::test::readFile(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment.substr(0, 60));
        fs::remove(file.string() + ".xmp");
        const Outcome set = Host({"set", file.string(), "as11c:programmeTitle=Not alone either", c.assignment});
        EXPECT_EQ(set.status, 1) << set.out;
        const std::string name = c.assignment.substr(0, c.assignment.find('='));
        const std::string value = c.assignment.substr(c.assignment.find('=') + 1, 20);
        EXPECT_TRUE(Contains(set.err, name + ": \"" + value)) << set.err.substr(0, 300);
        EXPECT_TRUE(Contains(set.err, c.why)) << set.err.substr(0, 300);
        EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
    }
    // The items as MediaInfo reads them: still the fixture's.
    const std::string mi = MediaInfo(file);
    EXPECT_TRUE(Contains(mi, Tag("ProgrammeTitle", "Fixture Programme"))) << mi;
    EXPECT_TRUE(Contains(mi, Tag("Genre", "Documentary")));
}

TEST_F(HostValues, DeleteRemovesOptionalItemsFromTheFileAndRefusesRequiredOnes)
{
    const fs::path file = Fixture(Delivery());
    const Outcome set = Host({"set", file.string(), "--delete", "as11u:genre", "--delete", "as11u:distributor"});
    ASSERT_EQ(set.status, 0) << set.err;
    fs::remove(file.string() + ".xmp");
    const std::string mi = MediaInfo(file);
    EXPECT_FALSE(Contains(mi, "<Genre>")) << mi;
    EXPECT_FALSE(Contains(mi, "<Distributor>"));
    EXPECT_TRUE(Contains(mi, Tag("OtherIdentifierType", "House number"))) << "a neighbour is kept";
    const Outcome read = Host({"read", "--json", file.string()});
    EXPECT_FALSE(Contains(read.out, "as11u:genre")) << read.out;

    const std::string before = mxfxmp::test::readFile(file);
    const Outcome required = Host({"set", file.string(), "--delete", "as11c:seriesTitle"});
    EXPECT_EQ(required.status, 1);
    EXPECT_TRUE(Contains(required.err, "as11c:seriesTitle: \"\": a required item cannot be removed")) << required.err;
    EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
}

TEST_F(HostValues, AListGivenAsPlainTextBecomesAListOfOneItem)
{
    fx::FixtureOptions o = Delivery();
    o.as11.ukdpp->audioComments.reset();
    const fs::path file = Fixture(o);
    ASSERT_FALSE(Contains(MediaInfo(file), "<AudioComments>"));
    const Outcome set = Host({"set", file.string(), "as11u:audioComments=TEXT"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(Contains(MediaInfo(file), Tag("AudioComments", "TEXT")));
}

TEST_F(HostValues, APacketWithoutLanguagesOrListsAddsNothingToTheFile)
{
    // A file that lacks the secondary and tertiary languages and the three lists, and a packet
    // that lacks them too: no "zxx" and no empty list is written, not a byte changes.
    fx::FixtureOptions o = Delivery();
    o.as11.ukdpp->secondaryAudioLanguage.reset();
    o.as11.ukdpp->tertiaryAudioLanguage.reset();
    o.as11.ukdpp->distributor.reset();
    o.as11.ukdpp->videoComments.reset();
    o.as11.ukdpp->audioComments.reset();
    const fs::path file = Fixture(o);
    const std::string before = mxfxmp::test::readFile(file);
    const fs::path packet = dir_ / "packet.xmp";
    mxfxmp::test::writeFile(packet, R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                                    R"(<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">)"
                                    R"(<dc:format>application/mxf</dc:format></rdf:Description></rdf:RDF>)");
    const Outcome write = Host({"write", file.string(), packet.string()});
    ASSERT_EQ(write.status, 0) << write.err;
    EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
    const std::string mi = MediaInfo(file);
    for (const char* item :
         {"<SecondaryAudioLanguage>", "<TertiaryAudioLanguage>", "<Distributor>", "<VideoComments>", "<AudioComments>"})
        EXPECT_FALSE(Contains(mi, item)) << item;
}

TEST_F(HostValues, PartsAreCountedAtTheFilesOwnRate)
{
    struct Case {
        const char* what;
        fx::Rational rate;
        std::uint64_t frames;
        std::vector<std::string> arguments;
        std::vector<std::string> parts; // MediaInfo: "+ duration" of each part
        const char* total;             // MediaInfo's TotalProgrammeDuration of the segmentation
        const char* json;               // read --json: the UK DPP total in file frames
    };
    const Case cases[] = {
        {"50p", {50, 1}, 1000, {"--part-rate", "50", "--part", "0+100", "--part", "200+300"},
         {"+ 00:00:02:00", "+ 00:00:06:00"}, "00:00:08:00", "\"as11u:programmeDuration\": \"400\""},
        {"50p, parts counted at 25", {50, 1}, 1000, {"--part", "0+100", "--part", "150+200"},
         {"+ 00:00:04:00", "+ 00:00:08:00"}, "00:00:12:00", "\"as11u:programmeDuration\": \"600\""},
        {"29.97", {30000, 1001}, 600, {"--part-rate", "30000/1001", "--part", "0+120", "--part", "180+240"},
         {"+ 00:00:04:00", "+ 00:00:08:00"}, "00:00:12:00", "\"as11u:programmeDuration\": \"360\""},
        {"the last part runs to the end of a 50p programme", {50, 1}, 1000, {"--part-rate", "50", "--part", "0+100",
         "--part", "500+0"}, {"+ 00:00:02:00", "+ 00:00:10:00"}, "00:00:12:00", "\"as11u:programmeDuration\": \"600\""},
        {"clear parts: one part, the whole programme", {50, 1}, 1000, {"--clear-parts"}, {"+ 00:00:20:00"},
         "00:00:20:00", "\"as11u:totalNoOfParts\": \"1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx::FixtureOptions o = Delivery();
        o.essence.frameRate = c.rate;
        fx::setFrames(o, c.frames);
        const fs::path file = Fixture(o, "rate.mxf");
        std::vector<std::string> arguments{"set", file.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome set = Host(arguments);
        ASSERT_EQ(set.status, 0) << set.err;
        const std::string mi = MediaInfo(file);
        EXPECT_TRUE(Contains(mi, Tag("PartTotal", std::to_string(c.parts.size())))) << mi;
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            const std::string tag = "<_" + std::to_string(i + 1) + ">";
            const auto at = mi.find(tag);
            ASSERT_NE(at, std::string::npos) << tag;
            EXPECT_TRUE(Contains(mi.substr(at, mi.find('\n', at) - at), c.parts[i])) << mi.substr(at, 60);
        }
        EXPECT_FALSE(Contains(mi, "<_" + std::to_string(c.parts.size() + 1) + ">")) << "an old part is left";
        EXPECT_TRUE(Contains(mi, Tag("TotalProgrammeDuration", c.total)));
        fs::remove(file.string() + ".xmp");
        EXPECT_TRUE(Contains(Host({"read", "--json", file.string()}).out, c.json));
        fs::remove(file);
    }
}

TEST_F(HostValues, PartsThatCannotBeLaidOutAreRefusedNamingThePart)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* why;
    };
    const Case cases[] = {
        {{"--part", "0+100", "--part", "50+10"}, "segmentation marker 1 (frame 0, 100 frames at 25/1 fps): overlaps"},
        {{"--part", "0+100", "--part", "450+100"}, "marker 2 (frame 450, 100 frames at 25/1 fps): runs past the end"},
        {{"--part", "600+0"}, "marker 1 (frame 600, 0 frames at 25/1 fps): starts after the end of the programme"},
        {{"--part", "0+0", "--part", "10+0"}, "leaves less than a break of 25 frames"},
    };
    const fs::path file = Fixture(Delivery());
    const std::string before = mxfxmp::test::readFile(file);
    for (const Case& c : cases) {
        fs::remove(file.string() + ".xmp");
        std::vector<std::string> arguments{"set", file.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome set = Host(arguments);
        EXPECT_EQ(set.status, 1);
        EXPECT_TRUE(Contains(set.err, c.why)) << set.err;
        EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
    }
    EXPECT_TRUE(Contains(MediaInfo(file), Tag("PartTotal", "3")));
}

TEST_F(HostValues, PartsReachTheMaterialPackageWhenTheSourcePackageIsListedFirst)
{
    fx::FixtureOptions o = Delivery();
    o.sourcePackageFirst = true;
    const fs::path file = Fixture(o);
    const Outcome set = Host({"set", file.string(), "--part", "0+100", "--part", "200+100"});
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string mi = MediaInfo(file);
    EXPECT_TRUE(Contains(mi, Tag("PartTotal", "2"))) << mi;
    EXPECT_TRUE(Contains(mi, Tag("TotalNumberOfParts", "2")));
    EXPECT_FALSE(Contains(mi, "<_3>")) << "a part of the old three is left";
}

TEST_F(HostValues, StoringAFilesOwnPacketBackChangesNoByteOfAnyInteropFile)
{
    MXFXMP_REQUIRE_INTEROP();
    int files = 0;
    for (const auto& entry : fs::directory_iterator(mxfxmp::test::interopDir())) {
        if (entry.path().extension() != ".mxf")
            continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        const fs::path file = dir_ / entry.path().filename();
        fs::copy_file(entry.path(), file, fs::copy_options::overwrite_existing);
        const std::string before = mxfxmp::test::readFile(file);
        const Outcome read = Host({"read", file.string()});
        ASSERT_EQ(read.status, 0) << read.err;
        const fs::path packet = dir_ / "own.xmp";
        mxfxmp::test::writeFile(packet, read.out);
        const Outcome write = Host({"write", file.string(), packet.string()});
        ASSERT_EQ(write.status, 0) << write.err;
        EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
    }
    EXPECT_GE(files, 5);
}

TEST_F(HostValues, AnEditOfA14By9ProgrammeKeepsTheCodedFramesAFDFlag)
{
    // Interop file a: 1920x1080 (a 16:9 frame), UK DPP picture ratio 14:9, AFD byte 0x54. A
    // title of the same length changes only the title's bytes: the AFD byte stays.
    MXFXMP_REQUIRE_INTEROP();
    const fs::path file = dir_ / "a.mxf";
    fs::copy_file(mxfxmp::test::interopDir() / "a_ukdpp_full_3parts_1080i50.mxf", file);
    const std::string before = mxfxmp::test::readFile(file);
    ASSERT_TRUE(Contains(MediaInfo(file), Tag("PictureRatio", "14:9")));
    const Outcome set = Host({"set", file.string(), "as11u:genre=Drama / Mysterx"}); // "Drama / Mystery"
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string after = mxfxmp::test::readFile(file);
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            differing.push_back(i);
    ASSERT_EQ(differing.size(), 1u) << "only the genre's last letter";
    EXPECT_EQ(after[differing[0]], 'x');
    EXPECT_EQ(before[differing[0]], 'y');
    const std::string mi = MediaInfo(file);
    EXPECT_TRUE(Contains(mi, Tag("ActiveFormatDescription", "10")));
    EXPECT_TRUE(Contains(mi, Tag("Genre", "Drama / Mysterx")));
}

} // namespace
