// `mxfxmp check --format html` from the command line: one page on stdout, several in a folder
// with an index, page names that keep files of the same name apart and leave everything else in
// the folder alone, and the usage errors that keep a page set from being poured onto stdout.

#include <gtest/gtest.h>

#include "tests/check/CheckFixtures.hpp"

#include "check/HtmlStyle.hpp"
#include "tests/check/HtmlPages.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/support/TestFiles.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;
using namespace mxfxmp::check::test;
using mxfxmp::test::readFile;
using mxfxmp::test::ShellQuote;
using mxfxmp::test::writeFile;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class CheckHtmlCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx::FixtureOptions good = mxfxmp::check::test::ValidHD();
        fx::FixtureOptions bad = good;
        bad.as11.ukdpp->psePass = 9;
        fs::create_directories(dir_ / "in/a");
        fs::create_directories(dir_ / "in/b");
        fx::writeFixture(good, dir_ / "in/a/clip.mxf");
        fx::writeFixture(bad, dir_ / "in/b/clip.mxf");
        writeFile(dir_ / "in/notes.txt", "not an MXF file");
    }
    std::string In(const std::string& name) const { return ShellQuote((dir_ / "in" / name).string()); }
    std::string Out() const { return ShellQuote((dir_ / "out").string()); }
    mxfxmp::test::ScratchDir dir_;
};

TEST_F(CheckHtmlCommandTest, OnePageOnStandardOutput)
{
    const HostRun good = RunHost("check --format html " + In("a/clip.mxf"));
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_TRUE(Contains(good.out, "id=\"banner\"><span class=\"verdict\">PASS</span>")) << good.out.substr(0, 3000);
    EXPECT_TRUE(Contains(good.out, "</html>\n"));
    EXPECT_TRUE(good.err.empty()) << good.err;
    const HostRun bad = RunHost("check --format html " + In("b/clip.mxf"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(Contains(bad.out, "<span class=\"verdict\">FAIL</span>"));
    EXPECT_TRUE(Contains(bad.out, "<td data-label=\"Item\" class=\"item\">UKDPP PSEPass</td>"));
}

TEST_F(CheckHtmlCommandTest, SeveralFilesNeedAFolder)
{
    for (const std::string& arguments : {"check --format html " + In("a/clip.mxf") + " " + In("b/clip.mxf"),
                                         "check --format html -r " + In(""), std::string("check --format html -"),
                                         "check --format text --output-dir " + Out() + " " + In("a/clip.mxf"),
                                         "check --json --output-dir " + Out() + " " + In("a/clip.mxf"),
                                         "check --format pdf " + In("a/clip.mxf")}) {
        const HostRun run = RunHost(arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.err;
        EXPECT_TRUE(run.out.empty()) << arguments;
        EXPECT_TRUE(Contains(run.err, "mxfxmp: usage: ")) << run.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "out"));
    EXPECT_TRUE(Contains(RunHost("check --format html -r " + In("")).err, "several files need --output-dir"));
}

// Pages named from the files' whole paths; the index links each; other files in the folder,
// and a file there that only has a page's name, are left as they were; a second run replaces its
// own pages under the same names.
TEST_F(CheckHtmlCommandTest, PagesAndIndexInAFolder)
{
    fs::create_directories(dir_ / "out");
    writeFile(dir_ / "out/notes.txt", "mine");
    const std::string base = (dir_ / "in").relative_path().string();
    std::string taken = base + "/a/clip.mxf.html";
    std::replace(taken.begin(), taken.end(), '/', '_');
    writeFile(dir_ / "out" / taken, "<p>someone else's page</p>");

    const HostRun first = RunHost("check --format html -r " + In("") + " --output-dir " + Out() + " " +
                              ShellQuote((dir_ / "in/missing.mxf").string()));
    EXPECT_EQ(first.status, 1) << first.err; // b/clip.mxf fails, missing.mxf cannot be checked
    EXPECT_TRUE(first.out.empty()) << first.out;
    EXPECT_TRUE(Contains(first.err, "missing.mxf: no such file")) << first.err;
    std::string pageA = taken.substr(0, taken.size() - 5) + "~2.html";
    std::string pageB = base + "/b/clip.mxf.html";
    std::replace(pageB.begin(), pageB.end(), '/', '_');
    EXPECT_EQ(Names(dir_ / "out"), (std::set<std::string>{"index.html", "notes.txt", taken, pageA, pageB}));
    EXPECT_EQ(readFile(dir_ / "out/notes.txt"), "mine");
    EXPECT_EQ(readFile(dir_ / "out" / taken), "<p>someone else's page</p>");
    const std::string index = readFile(dir_ / "out/index.html");
    EXPECT_TRUE(Contains(index, "<a href=\"" + pageA + "\">")) << index;
    EXPECT_TRUE(Contains(index, "<a href=\"" + pageB + "\">")) << index;
    EXPECT_TRUE(Contains(index, "missing.mxf</td><td data-label=\"Verdict\" class=\"v fail\" data-key=\"-1\">not checked"))
        << index;
    EXPECT_TRUE(Contains(readFile(dir_ / "out" / pageA), "<span class=\"verdict\">PASS</span>"));
    EXPECT_TRUE(Contains(readFile(dir_ / "out" / pageB), "<span class=\"verdict\">FAIL</span>"));

    const HostRun second = RunHost("check --format html -r " + In("") + " --output-dir " + Out());
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_EQ(Names(dir_ / "out"), (std::set<std::string>{"index.html", "notes.txt", taken, pageA, pageB}));
    EXPECT_FALSE(Contains(readFile(dir_ / "out/index.html"), "missing.mxf"));
}

// A file named twice (another spelling, a symbolic link) gets one page and one index row, under
// its first name; each later name says which file it repeats, as a store does.
TEST_F(CheckHtmlCommandTest, AFileNamedTwiceGetsOnePage)
{
    fs::create_symlink("a/clip.mxf", dir_ / "in/link.mxf");
    const std::string first = (dir_ / "in/a/clip.mxf").string();
    const HostRun run = RunHost("check --format html --output-dir " + Out() + " " + In("a/clip.mxf") + " " +
                                In("b/../a/clip.mxf") + " " + In("link.mxf") + " " + In("b/clip.mxf"));
    EXPECT_EQ(run.status, 1) << run.err; // b/clip.mxf fails
    EXPECT_EQ(run.out, "same file as " + first + "\nsame file as " + first + "\n");
    EXPECT_TRUE(Contains(run.err, "2 names of a file named before")) << run.err;
    std::string pageA = first.substr(1) + ".html";
    std::replace(pageA.begin(), pageA.end(), '/', '_');
    std::string pageB = (dir_ / "in/b/clip.mxf").relative_path().string() + ".html";
    std::replace(pageB.begin(), pageB.end(), '/', '_');
    EXPECT_EQ(Names(dir_ / "out"), (std::set<std::string>{"index.html", pageA, pageB}));
    const std::string index = readFile(dir_ / "out/index.html");
    std::size_t rows = 0;
    for (std::size_t at = index.find("<tr class=\""); at != std::string::npos; at = index.find("<tr class=\"", at + 1))
        ++rows;
    EXPECT_EQ(rows, 2u) << index;
    EXPECT_FALSE(Contains(index, "link.mxf")) << index;
}

// A second run leaves the page of a file that did not change as it was (not written again),
// writes the page of a file that did, and restores a page of its own that was cut short; no
// temporary file is left behind.
TEST_F(CheckHtmlCommandTest, ASecondRunRewritesOnlyThePagesThatChanged)
{
    const std::string run = "check --format html " + In("a/clip.mxf") + " " + In("b/clip.mxf") + " --output-dir " + Out();
    ASSERT_EQ(RunHost(run).status, 1); // b/clip.mxf fails
    std::string pageA = (dir_ / "in/a/clip.mxf").relative_path().string() + ".html";
    std::string pageB = (dir_ / "in/b/clip.mxf").relative_path().string() + ".html";
    std::replace(pageA.begin(), pageA.end(), '/', '_');
    std::replace(pageB.begin(), pageB.end(), '/', '_');
    const fs::path a = dir_ / "out" / pageA, b = dir_ / "out" / pageB;
    const std::string bytesA = readFile(a);
    ASSERT_TRUE(Contains(readFile(b), "<span class=\"verdict\">FAIL</span>"));
    // Marked old, so that any rewrite shows in the time.
    const auto old = fs::last_write_time(a) - std::chrono::hours(24);
    fs::last_write_time(a, old);
    fs::last_write_time(b, old);
    fx::writeFixture(mxfxmp::check::test::ValidHD(), dir_ / "in/b/clip.mxf"); // b mended

    EXPECT_EQ(RunHost(run).status, 0);
    EXPECT_EQ(fs::last_write_time(a), old);
    EXPECT_EQ(readFile(a), bytesA);
    EXPECT_NE(fs::last_write_time(b), old);
    EXPECT_TRUE(Contains(readFile(b), "<span class=\"verdict\">PASS</span>"));
    EXPECT_TRUE(Contains(readFile(dir_ / "out/index.html"), "<a href=\"" + pageB + "\">"));

    writeFile(a, bytesA.substr(0, bytesA.size() / 2));
    EXPECT_EQ(RunHost(run).status, 0);
    EXPECT_EQ(readFile(a), bytesA);
    EXPECT_EQ(Names(dir_ / "out"), (std::set<std::string>{"index.html", pageA, pageB}));
}

TEST_F(CheckHtmlCommandTest, AnIndexSomeoneElseWroteIsLeftAlone)
{
    fs::create_directories(dir_ / "out");
    writeFile(dir_ / "out/index.html", "<p>the team's own index</p>");
    const HostRun run = RunHost("check --format html -r " + In("") + " --output-dir " + Out());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.err, "index.html: was not written by mxfxmp check")) << run.err;
    EXPECT_EQ(Names(dir_ / "out"), std::set<std::string>{"index.html"});
    EXPECT_EQ(readFile(dir_ / "out/index.html"), "<p>the team's own index</p>");
}

} // namespace
