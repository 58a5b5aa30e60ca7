// Many files, many names and the small promises of the host, through the real program and
// plug-in: every name of a file reported in order, names that are not text shown escaped and
// taken back, stores that reach only the sidecar counted apart, removals that leave no trace,
// requests that contradict each other refused before any file is opened. MediaInfo and
// Python's JSON parser judge what the files and the outputs hold.

#include <gtest/gtest.h>

#include <filesystem>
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

std::string MediaInfo(const fs::path& file)
{
    return MediaInfoXml(file.string());
}

// Python's own JSON parser reads each output: the SourceFile of each object, one a line, and
// "--" after each output (one interpreter for all: it is slow to start on some machines).
std::string PythonSourceFiles(const std::vector<std::string>& outputs, const mxfxmp::test::ScratchDir& dir)
{
    std::string files;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const fs::path file = dir / ("out" + std::to_string(i) + ".json");
        mxfxmp::test::writeFile(file, outputs[i]);
        files += " " + Quote(file.string());
    }
    const Outcome py = Run("python3 -c 'import json,sys\nfor name in sys.argv[1:]:\n"
                           "    [print(f[\"SourceFile\"]) for f in json.load(open(name, encoding=\"utf-8\"))]\n"
                           "    print(\"--\")'" + files);
    EXPECT_EQ(py.status, 0) << py.err;
    return py.out;
}

class HostBatch : public ::testing::Test {
protected:
    fs::path Fixture(const char* name, const char* preset = "ukdpp")
    {
        const fs::path file = dir_ / name;
        fx::writeFixture(fx::presetOptions(preset), file);
        return file;
    }
    mxfxmp::test::ScratchDir dir_;
};

TEST_F(HostBatch, EveryNameOfAFileIsReportedInTheOrderGiven)
{
    const fs::path file = Fixture("f.mxf");
    const std::string f = file.string(), link = (dir_ / "link.mxf").string(), hard = (dir_ / "hard.mxf").string();
    const std::string other = (dir_ / "." / "f.mxf").string();
    fs::create_symlink(file, link);
    fs::create_hard_link(file, hard);

    // A read prints each name's object, in the order given.
    const Outcome read = Host({"read", "--json", link, f, hard, other, f});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(PythonSourceFiles({read.out}, dir_), link + "\n" + f + "\n" + hard + "\n" + other + "\n" + f + "\n--\n");
    EXPECT_EQ(read.err, "5 files read, 0 failed\n");

    // A store stores the file once, under its first name; each other name says whose it is.
    const Outcome set = Host({"set", link, f, hard, other, "as11c:programmeTitle=Stored once"});
    ASSERT_EQ(set.status, 0) << set.err;
    for (const std::string& name : {f, hard, other})
        EXPECT_TRUE(Contains(set.out, "======== " + name + "\nsame file as " + link + "\n")) << set.out;
    EXPECT_EQ(set.out.find("MXF file:"), set.out.rfind("MXF file:")) << "stored more than once:\n" << set.out;
    EXPECT_EQ(set.err, "1 file updated, 0 failed, 3 names of a file named before\n");
    EXPECT_TRUE(Contains(MediaInfo(file), Tag("ProgrammeTitle", "Stored once")));
    EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced";
}

TEST_F(HostBatch, NamesThatAreNotTextAreShownEscapedAndTakenBack)
{
    struct Case {
        std::string name;  // the file's own bytes
        std::string shown; // what every output shows
    };
    const Case cases[] = {
        {"line\nend.mxf", "line\\x0Aend.mxf"},
        {"latin1-\xE9t\xE9.mxf", "latin1-\\xE9t\\xE9.mxf"},
        {"tab\tand\x7F" "del.mxf", "tab\\x09and\\x7Fdel.mxf"},
        {"c1-\xC2\x85.mxf", "c1-\\xC2\\x85.mxf"},
        {"caf\xC3\xA9 \xF0\x9F\x8E\xAC.mxf", "caf\xC3\xA9 \xF0\x9F\x8E\xAC.mxf"}, // UTF-8 stays as it is
        {"back\\x41slash.mxf", "back\\x5Cx41slash.mxf"},                       // a backslash that reads as an escape
        {"plain\\back.mxf", "plain\\back.mxf"},
    };
    std::vector<std::string> jsons;
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const fs::path file = dir_ / c.name;
        fx::writeFixture(fx::presetOptions("ukdpp"), file);
        const std::string shown = (dir_ / c.shown).string();

        // JSON (valid for Python whatever the name), headers and messages show the escaped name.
        const Outcome json = Host({"read", "--json", file.string()});
        ASSERT_EQ(json.status, 0) << json.err;
        jsons.push_back(json.out);
        const Outcome headed = Host({"read", file.string(), (dir_ / "missing\n.mxf").string()});
        EXPECT_TRUE(Contains(headed.out, "======== " + shown + "\n")) << headed.out;
        EXPECT_TRUE(Contains(headed.err, "mxfxmp: " + (dir_ / "missing\\x0A.mxf").string() + ": no such file\n"))
            << headed.err;

        // The shown name, given back, names the file: on the command line and in a list.
        const Outcome back = Host({"read", "--json", shown});
        ASSERT_EQ(back.status, 0) << back.err;
        jsons.push_back(back.out);
        const Outcome set = HostWithInput({"set", "-", "as11c:programmeTitle=Renamed"}, shown + "\n");
        ASSERT_EQ(set.status, 0) << set.err;
        // MediaInfo opens no name that is not UTF-8: it reads the file through a plain link.
        fs::create_symlink(file, dir_ / "peer.mxf");
        EXPECT_TRUE(Contains(MediaInfo(dir_ / "peer.mxf"), Tag("ProgrammeTitle", "Renamed")));
        fs::remove(dir_ / "peer.mxf");

        // NUL-separated lists take the raw bytes, line ends and all.
        const Outcome nul = HostWithInput({"read", "--json", "-0", "-"}, file.string() + std::string(1, '\0'));
        ASSERT_EQ(nul.status, 0) << nul.err;
        jsons.push_back(nul.out);
        for (int i = 0; i < 3; ++i)
            expected += shown + "\n--\n";
        fs::remove(file);
        fs::remove(file.string() + ".xmp");
    }
    EXPECT_EQ(PythonSourceFiles(jsons, dir_), expected);
}

TEST_F(HostBatch, StoresThatReachOnlyTheSidecarAreCountedApart)
{
    const fs::path a = Fixture("a.mxf"), plain = Fixture("plain.mxf", "plain"), other = Fixture("other.mxf", "plain");
    const std::string plainBytes = mxfxmp::test::readFile(plain);
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "-q" : "");
        std::vector<std::string> args{"set", a.string(), plain.string(), other.string(),
                                      std::string("as11c:programmeTitle=Counted ") + (quiet ? "quietly" : "aloud")};
        if (quiet)
            args.push_back("-q");
        const Outcome set = Host(args);
        ASSERT_EQ(set.status, 0) << set.err;
        EXPECT_EQ(set.err, "1 file updated in the MXF file, 2 sidecar only, 0 failed\n");
        EXPECT_EQ(set.out.empty(), quiet) << set.out;
    }
    EXPECT_TRUE(Contains(MediaInfo(a), Tag("ProgrammeTitle", "Counted quietly")));
    EXPECT_TRUE(mxfxmp::test::readFile(plain) == plainBytes) << "a plain MXF file was written";
    // Every file in the MXF file: the count is as before, and -q leaves it out.
    const Outcome inMXF = Host({"set", a.string(), Fixture("b.mxf").string(), "as11c:seriesTitle=S"});
    EXPECT_EQ(inMXF.err, "2 files updated, 0 failed\n");
    const Outcome quiet = Host({"set", "-q", a.string(), (dir_ / "b.mxf").string(), "as11c:seriesTitle=T"});
    EXPECT_EQ(quiet.err, "");
}

TEST_F(HostBatch, RemovalsLeaveNoTraceAndAListTakesAPlainValue)
{
    const fs::path file = Fixture("f.mxf");
    const std::string sidecar = file.string() + ".xmp";
    const Outcome del = Host({"set", file.string(), "--delete", "as11u:genre"});
    ASSERT_EQ(del.status, 0) << del.err;
    EXPECT_FALSE(Contains(MediaInfo(file), "<Genre>"));
    EXPECT_FALSE(Contains(mxfxmp::test::readFile(sidecar), "genre")) << mxfxmp::test::readFile(sidecar);
    const Outcome read = Host({"read", "--json", file.string()});
    EXPECT_FALSE(Contains(read.out, "as11u:genre")) << read.out;
    const Outcome again = Host({"set", file.string(), "--delete", "as11u:genre"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Contains(again.out, "as11u:genre: (absent), nothing to remove\n")) << again.out;

    // An emptied list removes the item rather than leave an empty one.
    ASSERT_TRUE(Contains(MediaInfo(file), "<Distributor>"));
    const Outcome empty = Host({"set", file.string(), "as11u:distributor[]="});
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_FALSE(Contains(MediaInfo(file), "<Distributor>")) << MediaInfo(file);
    EXPECT_FALSE(Contains(mxfxmp::test::readFile(sidecar), "distributor")) << mxfxmp::test::readFile(sidecar);

    // A list given with plain "=": a list of that one item, also over a list the packet holds.
    for (const char* value : {"First", "Second"}) {
        const Outcome plain = Host({"set", file.string(), std::string("as11u:distributor=") + value});
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_TRUE(Contains(MediaInfo(file), Tag("Distributor", value)));
        const Outcome json = Host({"read", "--json", file.string()});
        EXPECT_EQ(Json::parse(json.out).at(0).at("as11u:distributor"), Json::array({value})) << json.out;
    }
}

// A refused marker set refuses the whole store: the other properties asked with it are not
// written either, to the file or to the sidecar.
TEST_F(HostBatch, ARefusedMarkerSetRefusesTheWholeStore)
{
    const fs::path file = Fixture("f.mxf");
    const std::string before = mxfxmp::test::readFile(file);
    const Outcome set = Host({"set", file.string(), "as11c:programmeTitle=Not without its parts", "--part", "0+2",
                              "--part", "1+1"});
    EXPECT_EQ(set.status, 1);
    EXPECT_TRUE(Contains(set.err, "overlaps the next part")) << set.err;
    EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "the MXF file changed";
    EXPECT_FALSE(fs::exists(file.string() + ".xmp"));
    EXPECT_TRUE(Contains(MediaInfo(file), Tag("ProgrammeTitle", "Fixture Programme")));
}

// --if on read, set and check: the files that do not match are passed over and counted; the
// others are handled as without it.
TEST_F(HostBatch, ConditionsPassOverTheFilesThatDoNotMatch)
{
    const fs::path a = Fixture("a.mxf"), b = Fixture("b.mxf"), c = Fixture("c.mxf");
    ASSERT_EQ(Host({"set", "-q", a.string(), "as11c:seriesTitle=Series 2"}).status, 0);
    ASSERT_EQ(Host({"set", "-q", b.string(), "--delete", "as11u:genre"}).status, 0);

    const Outcome read = Host({"read", "--json", "--if", "as11c:seriesTitle = 'Series 2'", a.string(), b.string(), c.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(PythonSourceFiles({read.out}, dir_), a.string() + "\n--\n");
    EXPECT_EQ(read.err, "1 file read, 0 failed, 2 not matching\n");

    const Outcome set = Host({"set", "--if", "not exists as11u:genre", a.string(), b.string(), c.string(),
                              "as11u:genre=Added where there was none"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.err, "1 file updated, 0 failed, 2 not matching\n");
    EXPECT_TRUE(Contains(MediaInfo(b), Tag("Genre", "Added where there was none")));
    EXPECT_TRUE(Contains(MediaInfo(a), Tag("Genre", "Documentary"))) << "a file that did not match was written";

    const Outcome check = Host({"check", "--json", "--if", "as11u:genre ~ '^Added' or as11c:seriesTitle = 'Series 2'",
                                a.string(), b.string(), c.string()});
    EXPECT_TRUE(Contains(check.err, "2 files checked")) << check.err;
    EXPECT_TRUE(Contains(check.err, "1 not matching")) << check.err;
    const Json reports = Json::parse(check.out);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]["SourceFile"], a.string());
    EXPECT_EQ(reports[1]["SourceFile"], b.string());

    const Outcome bad = Host({"read", "--if", "as11c:seriesTitle =", a.string()});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(Contains(bad.err, "--if: expected a value after as11c:seriesTitle = at column 20")) << bad.err;
}

// Writers name the material package after the programme; a new title renames a package that
// had the old title's name, as ffprobe and MediaInfo read it.
TEST_F(HostBatch, TheMaterialPackageNameFollowsTheProgrammeTitle)
{
    const fs::path file = Fixture("f.mxf");
    const Outcome before = mxfxmp::writetest::Run("ffprobe -v quiet -show_format -of json " + Quote(file.string()));
    ASSERT_TRUE(Contains(before.out, "\"material_package_name\": \"Fixture Programme\"")) << before.out;
    const Outcome set = Host({"set", file.string(), "as11c:programmeTitle=Épisode neuf"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(Contains(set.out, "changed: material package name: \"Fixture Programme\" -> \"Épisode neuf\"")) << set.out;
    const Outcome after = mxfxmp::writetest::Run("ffprobe -v quiet -show_format -of json " + Quote(file.string()));
    EXPECT_TRUE(Contains(after.out, "\"material_package_name\": \"Épisode neuf\"")) << after.out;
    EXPECT_TRUE(Contains(MediaInfo(file), Tag("PackageName", "Épisode neuf")) ||
                Contains(MediaInfo(file), "Épisode neuf"));
}

TEST_F(HostBatch, RequestsThatContradictEachOtherAreUsageErrors)
{
    const fs::path file = Fixture("f.mxf");
    const std::string before = mxfxmp::test::readFile(file);
    const std::vector<std::vector<std::string>> cases = {
        {"as11u:genre=A", "as11u:genre=B"},
        {"as11u:genre=x", "--delete", "as11u:genre"},
        {"as11u:distributor=A", "as11u:distributor[]=B"},
        {"dc:source=a", "dc:source=b"},
    };
    for (const auto& assignments : cases) {
        std::vector<std::string> args{"set", file.string()};
        args.insert(args.end(), assignments.begin(), assignments.end());
        SCOPED_TRACE(assignments.front());
        const Outcome set = Host(args);
        EXPECT_EQ(set.status, 2) << set.err;
        EXPECT_TRUE(Contains(set.err, "asked two things at once")) << set.err;
    }
    EXPECT_TRUE(mxfxmp::test::readFile(file) == before);
    EXPECT_FALSE(fs::exists(file.string() + ".xmp"));
    // The same request twice is no contradiction.
    EXPECT_EQ(Host({"set", file.string(), "as11u:genre=A", "as11u:genre=A"}).status, 0);

    // A misspelt name is bad usage in list too, with the nearest names.
    const Outcome list = Host({"list", "as11u:genr"});
    EXPECT_EQ(list.status, 2);
    EXPECT_TRUE(Contains(list.err, "as11u:genr: no such property; did you mean as11u:genre?")) << list.err;
    EXPECT_EQ(Host({"list", "as11u:genre"}).status, 0);
}

} // namespace
