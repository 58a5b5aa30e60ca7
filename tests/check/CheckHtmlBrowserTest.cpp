// `mxfxmp check --format html` as its readers meet it: pages of fixture files written by the
// project's fixture writer (parts with a break, overlapping parts, a part past the end, an
// ident clock after the first part, a title and a file name full of markup, an X shim's document
// full of markup), opened in headless
// Chromium in a wide and a narrow window and parsed by html5lib in strict mode. The timeline's
// blocks must stand where the file's frames put them, problems only where a rule placed one.

#include <gtest/gtest.h>

#include "tests/check/CheckFixtures.hpp"

#include "tests/check/HtmlPages.hpp"
#include "tests/fixtures/FixtureDocuments.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/support/TestFiles.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;
using namespace mxfxmp::check::test;
using mxfxmp::test::ShellQuote;
using nlohmann::json;

constexpr std::int64_t kFrames = 12;
const std::string kMarkupTitle = "<script>document.title='pwned'</script><b>bold</b> & \"quoted\" 'x'";
const std::string kMarkupName = "<img src=x onerror=alert(1)> & co.mxf";

// An X shim's programme document whose text holds what would be markup on a page: a comment
// closing the page's own elements and opening a script, a CDATA section with a script and a
// "]]>", entities that decode to a tag, and a line end as CR LF. Its line-up and ident clock are
// frames 0 and 1 of the material (10:00:00:00 at 25 Hz).
std::string TrickyDocument()
{
    std::string d = fx::programmesDocument();
    const auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = d.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        d.replace(at, from.size(), to);
    };
    replace("<!-- written by the fixture writer -->",
            "<!-- </pre></details></section><script>document.title='pwned'</script> -->\r");
    replace("<pg1:Synopsis>A programme written by the fixture writer.</pg1:Synopsis>",
            "<pg1:Synopsis><![CDATA[</pre><script>document.title='pwned'</script>]]>]]&gt; &lt;b&gt;bold&lt;/b&gt; "
            "&amp;lt;i&amp;gt; &#60;img src=x onerror=alert(1)&#62;</pg1:Synopsis>");
    replace("<pg1:Total_Programme_Duration>00:00:00:03<", "<pg1:Total_Programme_Duration>00:00:00:07<");
    replace("<pg1:Ident_Clock_Start>10:00:00:00<", "<pg1:Ident_Clock_Start>10:00:00:01<");
    return d;
}
const std::string kTrickySynopsis =
    "</pre><script>document.title='pwned'</script>]]> <b>bold</b> &lt;i&gt; <img src=x onerror=alert(1)>";

fx::FixtureOptions Programme(std::vector<fx::SegmentPart> parts)
{
    fx::FixtureOptions o = mxfxmp::check::test::ValidHD();
    mxfxmp::check::test::DeliveryPartitions(o, kFrames);
    fx::setSegmentation(o, parts);
    o.as11.ukdpp->lineUpStart = 0;
    o.as11.ukdpp->identClockStart = 1;
    return o;
}

struct Page {
    const char* file;
    fx::FixtureOptions options;
    ExpectedTimeline timeline;
    std::vector<std::string> verdicts; // "FAIL rule item" rows the page must list
    std::vector<std::string> areas;    // problem areas drawn: "overlap 6+2"
    bool markProblem = false;          // a mark drawn as a problem
    bool notes = false;                // NOTE verdicts among the folded ones
};

std::vector<Page> Pages()
{
    std::vector<Page> pages;
    pages.push_back({"gap.mxf", Programme({{3, 4}, {9, 3}}), {kFrames, {{3, 4}, {9, 3}}, {{7, 2}}, 0, 1}, {}, {}});
    {
        fx::FixtureOptions o = Programme({{3, 5}, {6, 4}});
        o.as11.segmentationOnEventTrack = true;
        pages.push_back({"overlap.mxf", o, {kFrames, {{3, 5}, {6, 4}}, {}, 0, 1}, {"FAIL part-span part 2"},
                         {"overlap 6+2"}});
    }
    pages.push_back({"past-end.mxf", Programme({{3, 4}, {9, 6}}), {kFrames, {{3, 4}, {9, 6}}, {{7, 2}}, 0, 1},
                     {"FAIL part-span part 2"}, {"outside 12+3"}});
    {
        fx::FixtureOptions o = Programme({{3, 4}, {9, 3}});
        o.as11.ukdpp->identClockStart = 5;
        pages.push_back({"clock-after.mxf", o, {kFrames, {{3, 4}, {9, 3}}, {{7, 2}}, 0, 5},
                         {"WARN programme-layout UKDPP IdentClockStart"}, {}, true});
    }
    {
        // A data track: what an optional rule notes of it, and what cannot be judged.
        fx::FixtureOptions o = Programme({{3, 4}, {9, 3}});
        o.essence.ancillaryDataTrack = true;
        pages.push_back({"data-track.mxf", o, {kFrames, {{3, 4}, {9, 3}}, {{7, 2}}, 0, 1}, {}, {}, false, true});
    }
    {
        fx::FixtureOptions o = mxfxmp::check::test::ValidX2();
        mxfxmp::check::test::DeliveryPartitions(o, kFrames);
        fx::setSegmentation(o, {{3, 4}, {9, 3}});
        o.as11.documents = {fx::embedded(TrickyDocument(), fx::kProgrammesNamespace)};
        // Without the delivery's 4 MB of fill: the X shim's rule warns of it, and the page stays small.
        pages.push_back({"x2-document.mxf", o, {kFrames, {{3, 4}, {9, 3}}, {{7, 2}}, 0, 1},
                         {"WARN header-fill KLV fill after the header metadata"}, {}});
    }
    {
        fx::FixtureOptions o = Programme({{3, 4}, {9, 3}});
        o.as11.core->programmeTitle = kMarkupTitle;
        o.as11.core->seriesTitle = "</td></tr></table></main><plaintext>";
        o.as11.ukdpp->synopsis = "line one\nline two \x01 <!-- \xef\xbf\xbe ]]> &amp;";
        pages.push_back({kMarkupName.c_str(), o, {kFrames, {{3, 4}, {9, 3}}, {{7, 2}}, 0, 1}, {}, {}});
    }
    return pages;
}

// Boxes of problem areas as "KIND start+duration" in frames, read back from the pixels.
std::vector<std::string> AreasOf(const json& timeline)
{
    const double left = timeline["material"]["left"], width = timeline["material"]["width"];
    std::vector<std::string> areas;
    for (const auto& a : timeline["problemAreas"]) {
        const std::string cls = a["cls"];
        const std::string kind = cls.find("overlap") != std::string::npos ? "overlap" : "outside";
        const auto start = std::lround((a["left"].get<double>() - left) * kFrames / width);
        const auto duration = std::lround(a["width"].get<double>() * kFrames / width);
        areas.push_back(kind + " " + std::to_string(start) + "+" + std::to_string(duration));
    }
    return areas;
}

TEST(CheckHtmlBrowserTest, FixturePagesInABrowser)
{
    MXFXMP_REQUIRE_BROWSER();
    mxfxmp::test::ScratchDir dir;
    const std::vector<Page> pages = Pages();
    fs::create_directories(dir / "in");
    for (const Page& p : pages)
        fx::writeFixture(p.options, dir / "in" / p.file);
    // And a file that is no MXF at all, named on its own (a folder's are passed over).
    mxfxmp::test::writeFile(dir / "not-mxf.mxf", "<html><script>alert(1)</script> not an MXF file");
    const HostRun run = RunHost("check --format html -q -r " + ShellQuote((dir / "in").string()) + " " +
                                ShellQuote((dir / "not-mxf.mxf").string()) + " --output-dir " +
                                ShellQuote((dir / "out").string()));
    EXPECT_EQ(run.status, 1) << run.err; // some pages fail
    EXPECT_TRUE(run.out.empty()) << run.out;

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), pages.size() + 2);
    const auto measured = OpenPages(files, "fixtures.png");
    ASSERT_TRUE(measured);
    const json& all = (*measured)["pages"];

    // The index: a row per file, linking its page; its sort script runs under the page's policy.
    const json& index = all[(dir / "out" / "index.html").string()];
    EXPECT_TRUE(index["parseErrors"].empty()) << index["parseErrors"].dump();
    ASSERT_EQ(index["wide"]["indexRows"].size(), pages.size() + 1);
    EXPECT_TRUE(index["wide"]["scriptRan"]);
    const json& sorted = index["wide"]["sortedByVerdict"];
    ASSERT_EQ(sorted.size(), pages.size() + 1);
    EXPECT_EQ(sorted.front(), "FAIL");
    EXPECT_EQ(sorted.back(), "PASS");
    EXPECT_NE(index["wide"]["banner"].get<std::string>().find("3 FAIL · 2 WARN · 3 PASS"), std::string::npos)
        << index["wide"]["banner"];
    std::map<std::string, std::string> pageOf; // file name -> page
    std::map<std::string, json> rowOf;         // file name -> its index row
    for (const auto& row : index["wide"]["indexRows"]) {
        const std::string file = row["cells"][0];
        ASSERT_TRUE(row["href"].is_string()) << file;
        // The index links pages by their names percent-encoded; the file on disk has the plain name.
        std::string name = row["href"];
        for (std::size_t at; (at = name.find('%')) != std::string::npos;)
            name.replace(at, 3, 1, static_cast<char>(std::stoi(name.substr(at + 1, 2), nullptr, 16)));
        pageOf[fs::path(file).filename().string()] = (dir / "out" / name).string();
        rowOf[fs::path(file).filename().string()] = row;
    }

    for (const Page& p : pages) {
        SCOPED_TRACE(p.file);
        ASSERT_TRUE(pageOf.contains(p.file));
        const std::string path = pageOf[p.file];
        ASSERT_TRUE(all.contains(path)) << path;
        const json& page = all[path];
        EXPECT_TRUE(page["parseErrors"].empty()) << page["parseErrors"].dump();
        for (const char* width : {"wide", "narrow"}) {
            SCOPED_TRACE(width);
            const json& m = page[width];
            ExpectReadablePage(m, p.file);
            EXPECT_EQ(m["banner"].get<std::string>().rfind(p.verdicts.empty() ? "PASS" : p.verdicts.front().substr(0, 4), 0), 0u);
            ExpectTimelineAt(m, p.timeline, width);
            const std::vector<std::string> rows = VerdictRows(m);
            const auto counts = ExpectVerdictsCounted(m, rowOf[p.file]);
            EXPECT_TRUE(counts.contains("NOT JUDGED")) << "the essence is not read without --deep";
            EXPECT_EQ(counts.contains("NOTE"), p.notes) << m["counts"];
            for (const std::string& v : p.verdicts)
                EXPECT_NE(std::find(rows.begin(), rows.end(), v), rows.end()) << v << " in " << m["verdictRows"].dump();
            if (p.verdicts.empty()) {
                EXPECT_TRUE(rows.empty()) << m["verdictRows"].dump();
            }
            EXPECT_EQ(AreasOf(m["timeline"]), p.areas);
            bool markProblem = false;
            for (const auto& cls : m["timeline"]["problems"])
                markProblem = markProblem || cls.get<std::string>().find("mark") != std::string::npos;
            EXPECT_EQ(markProblem, p.markProblem) << m["timeline"]["problems"].dump();
            if (p.verdicts.empty()) {
                EXPECT_TRUE(m["timeline"]["problems"].empty()) << m["timeline"]["problems"].dump();
            }
        }
    }

    // A file that is no MXF: its page says so, with nothing to draw.
    ASSERT_TRUE(pageOf.contains("not-mxf.mxf"));
    const json& notMxf = all[pageOf["not-mxf.mxf"]];
    EXPECT_TRUE(notMxf["parseErrors"].empty()) << notMxf["parseErrors"].dump();
    for (const char* width : {"wide", "narrow"}) {
        ExpectReadablePage(notMxf[width], "not-mxf.mxf");
        EXPECT_TRUE(notMxf[width]["timeline"].is_null());
        const std::vector<std::string> rows = VerdictRows(notMxf[width]);
        EXPECT_NE(std::find(rows.begin(), rows.end(), "FAIL mxf file"), rows.end()) << notMxf[width]["verdictRows"].dump();
    }

    // An embedded document reads as the text the file holds (its CR LF a line feed, as XML reads
    // it), its markup inert; its decoded values are the metadata's.
    const json& x2 = all[pageOf["x2-document.mxf"]]["wide"];
    std::string shown = TrickyDocument();
    shown.erase(shown.find('\r'), 1);
    ASSERT_EQ(x2["documents"].size(), 1u) << x2.dump();
    EXPECT_EQ(x2["documents"][0].get<std::string>(), shown);
    bool synopsis = false;
    for (const auto& row : x2["metadata"])
        synopsis = synopsis || (row[0].get<std::string>().ends_with("Synopsis") && row[1] == kTrickySynopsis);
    EXPECT_TRUE(synopsis) << x2["metadata"].dump();

    // Markup from the file reads as the text it is, in the metadata, the title and the banner.
    const json& markup = all[pageOf[kMarkupName]]["wide"];
    bool title = false;
    for (const auto& row : markup["metadata"])
        title = title || (row[0] == "as11c:programmeTitle" && row[1] == kMarkupTitle);
    EXPECT_TRUE(title) << markup["metadata"].dump();
    EXPECT_NE(markup["title"].get<std::string>().find(kMarkupName), std::string::npos) << markup["title"];
    EXPECT_NE(markup["h1"].get<std::string>().find(kMarkupName), std::string::npos) << markup["h1"];
}

} // namespace
