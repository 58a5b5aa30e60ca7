// `mxfxmp check` run as a user runs it: the report, the exit status, several files in the order
// given, files that are no MXF or cannot be opened, and the JSON shape.

#include <gtest/gtest.h>

#include "tests/check/CheckFixtures.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/support/TestFiles.hpp"

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;

struct Outcome {
    int status = -1;
    std::string out, err;
};

Outcome RunCheck(const std::string& arguments)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path host = fs::read_symlink("/proc/self/exe").parent_path() / "mxfxmp";
    const std::string command = "'" + host.string() + "' check " + arguments + " >'" + (dir / "out").string() +
                                "' 2>'" + (dir / "err").string() + "' </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, mxfxmp::test::readFile(dir / "out"),
            mxfxmp::test::readFile(dir / "err")};
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// A delivery whose rules all pass.
fx::FixtureOptions Sound() { return mxfxmp::check::test::ValidHD(); }

// What Python's parsers read in a report of that format (tests/check/check_formats.py).
std::string ReadWithPython(const std::string& format, const std::string& report)
{
    mxfxmp::test::ScratchDir dir;
    mxfxmp::test::writeFile(dir / "report", report);
    const fs::path script = fs::path(MXFXMP_SOURCE_DIR) / "tests" / "check" / "check_formats.py";
    const std::string command =
        "python3 '" + script.string() + "' " + format + " '" + (dir / "report").string() + "' >'" + (dir / "out").string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    const std::string out = mxfxmp::test::readFile(dir / "out");
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0 ? out : "python3 failed: " + out;
}

class CheckCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx::writeFixture(Sound(), dir_ / "good.mxf");
        fx::FixtureOptions bad = Sound();
        bad.as11.ukdpp->psePass = 9;
        bad.essence.activeFormatDescriptor.reset();
        fx::writeFixture(bad, dir_ / "bad.mxf");
        fx::FixtureOptions odd = Sound();
        odd.randomIndexPack = true;
        odd.partitions.back().status = fx::PartitionStatus::ClosedIncomplete;
        fx::writeFixture(odd, dir_ / "warned.mxf");
        mxfxmp::test::writeFile(dir_ / "text.mxf", "not an MXF file at all, just some text");
    }
    mxfxmp::test::ScratchDir dir_;
};

TEST_F(CheckCommandTest, ExitStatusFollowsTheWorstVerdict)
{
    struct Case {
        const char* file;
        int status;
        const char* headline;
    } cases[] = {
        {"good.mxf", 0, "good.mxf: PASS (0 FAIL, 0 WARN,"},
        {"warned.mxf", 0, "warned.mxf: WARN (0 FAIL, 1 WARN,"},
        {"bad.mxf", 1, "bad.mxf: FAIL (2 FAIL, 0 WARN,"},
        {"text.mxf", 1, "text.mxf: FAIL (1 FAIL, 0 WARN, 1 PASS)"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunCheck(Quoted(dir_ / c.file));
        EXPECT_EQ(o.status, c.status) << c.file << o.err;
        EXPECT_TRUE(Contains(o.out, c.headline)) << o.out;
        EXPECT_TRUE(o.err.empty()) << o.err;
    }
    const Outcome bad = RunCheck(Quoted(dir_ / "bad.mxf"));
    EXPECT_TRUE(Contains(bad.out, "FAIL       value                UKDPP PSEPass = 9 (no such value): not one of the allowed values:"))
        << bad.out;
    EXPECT_TRUE(Contains(bad.out, "FAIL       afd                  Picture ActiveFormatDescriptor = absent:")) << bad.out;
    EXPECT_TRUE(Contains(bad.out, "(rules01:350)\n")) << bad.out;
    EXPECT_TRUE(Contains(bad.out, "    PSEPass                  9 (no such value)\n")) << bad.out;
    // The verdicts that do not pass come before the count of those that do.
    EXPECT_LT(bad.out.find("FAIL       value"), bad.out.find("PASS "));
    const Outcome text = RunCheck(Quoted(dir_ / "text.mxf"));
    EXPECT_TRUE(Contains(text.out, "FAIL       mxf                  file: not an MXF file")) << text.out;
    // --strict: a WARN fails the status.
    EXPECT_EQ(RunCheck("--strict " + Quoted(dir_ / "warned.mxf")).status, 1);
    EXPECT_EQ(RunCheck("--strict " + Quoted(dir_ / "good.mxf")).status, 0);
}

TEST_F(CheckCommandTest, ManyFilesInTheOrderGiven)
{
    const Outcome o = RunCheck(Quoted(dir_ / "bad.mxf") + " " + Quoted(dir_ / "good.mxf") + " " +
                               Quoted(dir_ / "missing.mxf"));
    EXPECT_EQ(o.status, 1);
    const std::size_t bad = o.out.find("bad.mxf: FAIL"), good = o.out.find("good.mxf: PASS");
    ASSERT_NE(bad, std::string::npos) << o.out;
    ASSERT_NE(good, std::string::npos) << o.out;
    EXPECT_LT(bad, good);
    EXPECT_TRUE(Contains(o.err, "mxfxmp: " + (dir_ / "missing.mxf").string() + ": ")) << o.err;
    EXPECT_FALSE(Contains(o.out, "missing.mxf")) << o.out;
}

// Folders with -r: the MXF files below them (told by their first bytes, not their names), sorted;
// -j changes how many are checked at once, never what is printed.
TEST_F(CheckCommandTest, FoldersAndWorkers)
{
    fs::create_directories(dir_ / "sub/empty");
    fs::copy_file(dir_ / "good.mxf", dir_ / "sub/good.copy");
    const Outcome folder = RunCheck("-r " + Quoted(dir_.path()));
    EXPECT_EQ(folder.status, 1) << folder.err;
    std::vector<std::size_t> at;
    for (const char* name : {"/bad.mxf: FAIL", "/good.mxf: PASS", "/sub/good.copy: PASS", "/warned.mxf: WARN"})
        at.push_back(folder.out.find(name));
    for (std::size_t i = 0; i < at.size(); ++i) {
        ASSERT_NE(at[i], std::string::npos) << i << folder.out;
        if (i) {
            EXPECT_LT(at[i - 1], at[i]);
        }
    }
    EXPECT_FALSE(Contains(folder.out, "text.mxf")) << folder.out;
    // A file that breaks a rule was checked all the same: counted apart from files that failed.
    EXPECT_EQ(folder.err, "4 files checked, 0 failed, 1 with FAIL verdicts\n")
        << folder.err;

    const Outcome plain = RunCheck(Quoted(dir_ / "sub"));
    EXPECT_EQ(plain.status, 1);
    EXPECT_TRUE(Contains(plain.err, "sub: is a folder (give -r")) << plain.err;
    const Outcome empty = RunCheck("-r " + Quoted(dir_ / "sub/empty"));
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(Contains(empty.err, "no MXF files found")) << empty.err;

    // 210 names (a file named twice is checked once): more than the workers may run ahead of the
    // file being printed, so they wait for it and are woken again.
    std::string many;
    for (int i = 0; i < 70; ++i)
        for (const char* f : {"good.mxf", "bad.mxf", "warned.mxf"}) {
            const fs::path link = dir_ / "many" / (std::to_string(i) + f);
            fs::create_directories(link.parent_path());
            fs::create_hard_link(dir_ / f, link);
            many += " " + Quoted(link);
        }
    const Outcome one = RunCheck("-j 1 --json" + many), four = RunCheck("-j 4 --json" + many);
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(four.status, 1);
    EXPECT_EQ(one.out, four.out);
    EXPECT_EQ(RunCheck("-j 16 --json" + many).out, one.out);
    EXPECT_EQ(nlohmann::json::parse(four.out).size(), 210u);
    EXPECT_EQ(RunCheck("-j 0" + many).status, 2);
}

TEST_F(CheckCommandTest, VerboseListsEveryPass)
{
    const Outcome brief = RunCheck(Quoted(dir_ / "good.mxf"));
    EXPECT_TRUE(Contains(brief.out, "--verbose lists them")) << brief.out;
    const Outcome all = RunCheck("--verbose " + Quoted(dir_ / "good.mxf"));
    EXPECT_TRUE(Contains(all.out, "PASS       shim                 Core ShimName = UK DPP HD 1.1: ShimName \"UK DPP HD\", ShimVersion 1.1 (rules01:989)")) << all.out;
    EXPECT_FALSE(Contains(all.out, "--verbose lists them"));
}

// The documented shape: an array with one object per file, its shape name and number first.
TEST_F(CheckCommandTest, JsonShape)
{
    const Outcome o = RunCheck("--json " + Quoted(dir_ / "good.mxf") + " " + Quoted(dir_ / "bad.mxf"));
    EXPECT_EQ(o.status, 1);
    const nlohmann::ordered_json all = nlohmann::ordered_json::parse(o.out);
    ASSERT_TRUE(all.is_array());
    ASSERT_EQ(all.size(), 2u);
    const auto& good = all[0];
    EXPECT_EQ(good.begin().key(), "SourceFile");
    EXPECT_EQ(good["shape"], "mxfxmp-check");
    EXPECT_EQ(good["shapeVersion"], 2);
    EXPECT_EQ(good["result"], "PASS");
    for (const char* member : {"counts", "deep", "size", "bytesRead", "error", "shim", "profiles", "specificationLabels",
                               "mxfVersion", "timeline", "core", "ukdpp", "parts", "breaks", "documents", "essence",
                               "partitions", "rip", "verdicts"})
        EXPECT_TRUE(good.contains(member)) << member;
    EXPECT_EQ(good["shim"]["name"], "UK DPP HD");
    EXPECT_EQ(good["profiles"][0]["key"], "ukdpp-hd");
    EXPECT_EQ(good["profiles"][0]["byShimName"], true);
    EXPECT_EQ(good["core"]["AudioTrackLayout"]["value"], 28);
    EXPECT_EQ(good["core"]["AudioTrackLayout"]["display"], "EBU R 123: 4b (28)");
    EXPECT_EQ(good["ukdpp"]["LineUpStart"]["display"], "10:00:00:00 (frame 0)");
    EXPECT_EQ(good["ukdpp"]["CompletionDate"]["value"], "2026-01-02T00:00:00");
    EXPECT_EQ(good["parts"][1]["start"], "10:00:00:05");
    EXPECT_EQ(good["breaks"][0]["start"], "10:00:00:04");
    EXPECT_EQ(good["breaks"][0]["duration"], 1);
    EXPECT_EQ(good["essence"]["picture"]["afd"]["code"], 10);
    const auto& bad = all[1];
    EXPECT_EQ(bad["result"], "FAIL");
    EXPECT_EQ(bad["counts"]["fail"], 2);
    bool pse = false, afd = false;
    for (const auto& v : bad["verdicts"]) {
        pse = pse || (v["rule"] == "value" && v["verdict"] == "FAIL" && v["item"] == "UKDPP PSEPass");
        afd = afd || (v["rule"] == "afd" && v["verdict"] == "FAIL" && v["block"] == "rules01:350" &&
                      v["profile"] == "ukdpp-hd" && v["asks"] == "the picture descriptor carries the active format description");
    }
    EXPECT_TRUE(pse && afd) << bad["verdicts"].dump(1);
}

// JUnit, CSV and JSON of the same files, each read by Python's own parser, say the same of every
// file as the JSON report does.
TEST_F(CheckCommandTest, EveryFormatReadsTheSameWithIndependentParsers)
{
    const std::string files = Quoted(dir_ / "good.mxf") + " " + Quoted(dir_ / "bad.mxf") + " " + Quoted(dir_ / "warned.mxf");
    const Outcome json = RunCheck("--format json " + files);
    const std::string expected = ReadWithPython("json", json.out);
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 3) << expected;
    EXPECT_TRUE(Contains(expected, "/bad.mxf FAIL fail=2 warn=0")) << expected;
    EXPECT_EQ(ReadWithPython("csv", RunCheck("--format csv " + files).out), expected);
    EXPECT_EQ(ReadWithPython("junit", RunCheck("--format junit " + files).out), expected);
    const std::string strict = ReadWithPython("junit-strict", RunCheck("--format junit --strict " + files).out);
    EXPECT_EQ(strict, expected);
    // --json is the short form of --format json.
    EXPECT_EQ(RunCheck("--json " + files).out, json.out);
    // Names no parser may choke on: markup, a quote, a comma and bytes that are no UTF-8.
    const fs::path odd = dir_ / "a <b>&\"c\", \xff.mxf";
    fs::copy_file(dir_ / "bad.mxf", odd);
    EXPECT_TRUE(Contains(ReadWithPython("junit", RunCheck("--format junit " + Quoted(odd)).out), " FAIL fail=2"));
    EXPECT_TRUE(Contains(ReadWithPython("csv", RunCheck("--format csv " + Quoted(odd)).out), " FAIL fail=2"));
    EXPECT_EQ(RunCheck("--format xml " + files).status, 2);
}

// A completion date reads as `read` shows it wherever people read it: the date alone at midnight,
// the time too when the file gives one; a date no calendar has is named in the same form.
TEST_F(CheckCommandTest, DatesReadAsReadShowsThem)
{
    fx::FixtureOptions timed = Sound();
    timed.as11.ukdpp->completionDate = fx::Timestamp{2012, 3, 5, 10, 20, 30};
    fx::writeFixture(timed, dir_ / "timed.mxf");
    fx::FixtureOptions impossible = Sound();
    impossible.as11.ukdpp->completionDate = fx::Timestamp{2026, 2, 30};
    fx::writeFixture(impossible, dir_ / "impossible.mxf");

    mxfxmp::test::ScratchDir out;
    const fs::path host = fs::read_symlink("/proc/self/exe").parent_path() / "mxfxmp";
    const std::string readCommand = "'" + host.string() + "' read --json " + Quoted(dir_ / "good.mxf") + " >'" +
                                    (out / "read.json").string() + "' 2>&1";
    ASSERT_EQ(std::system(readCommand.c_str()), 0) << mxfxmp::test::readFile(out / "read.json");
    const auto read = nlohmann::json::parse(mxfxmp::test::readFile(out / "read.json"));
    const std::string shownByRead = read.at(0).at("as11u:completionDate");
    EXPECT_EQ(shownByRead, "2026-01-02");

    const auto good = nlohmann::json::parse(RunCheck("--json " + Quoted(dir_ / "good.mxf")).out).at(0);
    // JSON's value is the file's timestamp whole, as independent readers give it; its display is read's.
    EXPECT_EQ(good["ukdpp"]["CompletionDate"]["value"], shownByRead + "T00:00:00");
    EXPECT_EQ(good["ukdpp"]["CompletionDate"]["display"], shownByRead);
    EXPECT_TRUE(Contains(RunCheck(Quoted(dir_ / "good.mxf")).out, "CompletionDate           2026-01-02\n"));
    const auto withTime = nlohmann::json::parse(RunCheck("--json " + Quoted(dir_ / "timed.mxf")).out).at(0);
    EXPECT_EQ(withTime["ukdpp"]["CompletionDate"]["display"], "2012-03-05T10:20:30");

    // The verdict on an impossible date names it the same way in every format.
    for (const char* format : {"text", "json", "csv", "junit", "html"}) {
        SCOPED_TRACE(format);
        const Outcome o = RunCheck(std::string("--format ") + format + " " + Quoted(dir_ / "impossible.mxf"));
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_TRUE(Contains(o.out, "2026-02-30")) << o.out;
        if (std::string(format) != "json") {
            EXPECT_FALSE(Contains(o.out, "T00:00:00")) << o.out;
        }
    }
}

// -q prints only the files that do not pass; --shim judges against the shim asked for.
TEST_F(CheckCommandTest, QuietAndChosenShim)
{
    const Outcome quiet = RunCheck("-q " + Quoted(dir_ / "good.mxf") + " " + Quoted(dir_ / "bad.mxf"));
    EXPECT_EQ(quiet.status, 1);
    EXPECT_FALSE(Contains(quiet.out, "good.mxf")) << quiet.out;
    EXPECT_TRUE(Contains(quiet.out, "bad.mxf: FAIL")) << quiet.out;
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
    EXPECT_EQ(RunCheck("-q --format json " + Quoted(dir_ / "good.mxf")).out, "[]\n");

    const Outcome sd = RunCheck("--shim ukdpp-sd " + Quoted(dir_ / "good.mxf"));
    EXPECT_EQ(sd.status, 1);
    EXPECT_TRUE(Contains(sd.out, "  Shim       UK DPP SD 1.1 (--shim)")) << sd.out;
    EXPECT_TRUE(Contains(sd.out, "FAIL       picture-coding")) << sd.out;
    const Outcome unknown = RunCheck("--shim x10 " + Quoted(dir_ / "good.mxf"));
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(Contains(unknown.err, "no such shim; one of ukdpp-hd, ukdpp-sd, x1")) << unknown.err;
}

} // namespace
