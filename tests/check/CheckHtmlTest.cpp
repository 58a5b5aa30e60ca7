// The HTML report's parts that need no browser: text from files made safe for a page, the
// metadata rows and documents, page names from paths, and the timeline's geometry (marks given as timecode texts, drop frame counted;
// the timecode scale at round labels; what lies far outside the material).

#include <gtest/gtest.h>

#include "check/CheckHtml.hpp"
#include "check/HtmlText.hpp"
#include "check/TimelineSvg.hpp"
#include "check/TimelineView.hpp"

#include <limits>
#include <string>

namespace {

using namespace mxfxmp::check;

TEST(CheckHtmlTest, TextFromAFileIsEscapedAndMadeValid)
{
    struct Case {
        std::string text, html;
    } cases[] = {
        {"plain é 東京 🎬", "plain é 東京 🎬"},
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"a & b \"c\"", "a &amp; b &quot;c&quot;"},
        {"&amp;", "&amp;amp;"},
        {"two\nlines\ttab", "two\nlines\ttab"},
        {"nul \0 bell \x07 cr \r del \x7f", "nul \\x00 bell \\x07 cr \\r del \\x7f"},
        {"c1 \xc2\x85 nonchar \xef\xbf\xbe \xef\xb7\x90 \xf4\x8f\xbf\xbf", "c1 \\x85 nonchar \\uFFFE \\uFDD0 \\u10FFFF"},
        {"bad \xff \xc0\xaf \xed\xa0\x80 cut \xe6\x9d", "bad \xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd "
                                                      "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd cut \xef\xbf\xbd\xef\xbf\xbd"},
        {"\xef\xbf\xbd kept", "\xef\xbf\xbd kept"},
    };
    cases[5].text = std::string("nul \0 bell \x07 cr \r del \x7f", 23);
    for (const Case& c : cases)
        EXPECT_EQ(HtmlText(c.text), c.html) << c.text;
    EXPECT_EQ(UrlSegment("a b&c/é~_-.html"), "a%20b%26c%2F%C3%A9~_-.html");
    std::string path;
    AppendHtmlPath(path, "/srv/<x>/a\\b.mxf/");
    EXPECT_EQ(path, "/<wbr>srv/<wbr>&lt;x&gt;/<wbr>a\\<wbr>b.mxf/");
}

// What the page shows of a file's metadata: the packet's rows, escaped, a value's lines kept; an
// embedded document as the file holds it, its line ends as XML reads them, cut after a MiB at a
// character's start; and why the packet could not be read.
TEST(CheckHtmlTest, MetadataRowsAndDocuments)
{
    CheckReport report;
    report.facts.opened = true;
    report.facts.packet = std::vector<PacketRow>{
        {"AS-11 core (as11c)", "as11c:programmeTitle", {"<b>Title</b>"}},
        {"UK DPP (as11u)", "as11u:synopsis", {"one", "two & three"}},
        {"pg0", "pg0:Programmes_DM/pg1:Title_1", {"x"}},
    };
    DocumentFacts small;
    small.rootName = "Programmes_DM";
    small.wellFormed = small.validated = true;
    small.text = "<a>\r\n<b>1 &lt; 2</b>\r<c/></a>";
    small.size = small.text.size();
    DocumentFacts large;
    large.text = std::string((1 << 20) - 1, 'x') + "\xc3\xa9" + std::string(9, 'y'); // é across the cut
    large.size = large.text.size();
    report.facts.documents = {small, large};
    std::string page = FormatCheckHtml(report, {});
    EXPECT_NE(page.find("<h3>AS-11 core (as11c)</h3>"), std::string::npos);
    EXPECT_NE(page.find("<th scope=\"row\">as11c:programmeTitle</th><td class=\"value\">&lt;b&gt;Title&lt;/b&gt;</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<td class=\"value\">one\ntwo &amp; three</td>"), std::string::npos);
    EXPECT_NE(page.find("pg0:Programmes_DM/<wbr>pg1:Title_1"), std::string::npos);
    EXPECT_NE(page.find("<pre class=\"xml\">\n&lt;a&gt;\n&lt;b&gt;1 &amp;lt; 2&lt;/b&gt;\n&lt;c/&gt;&lt;/a&gt;</pre>"),
              std::string::npos);
    EXPECT_NE(page.find(std::string((1 << 20) - 1, 'x') + "</pre><p class=\"note\">and 11 more bytes, not shown</p>"),
              std::string::npos);

    report.facts.packet.reset();
    report.facts.packetError = "a title the packet cannot take";
    page = FormatCheckHtml(report, {});
    EXPECT_NE(page.find("The plug-in reads none of the file's AS-11 metadata: a title the packet cannot take."),
              std::string::npos);
    report.facts.packetError.clear();
    report.facts.packet = std::vector<PacketRow>{};
    EXPECT_NE(FormatCheckHtml(report, {}).find("No AS-11 metadata."), std::string::npos);
}

TEST(CheckHtmlTest, PageNamesFromPaths)
{
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"clip.mxf", "clip.mxf.html"},
        {"a/clip.mxf", "a_clip.mxf.html"},
        {"b/clip.mxf", "b_clip.mxf.html"},
        {"/srv/in/./a//clip.mxf", "srv_in_a_clip.mxf.html"},
        {"../up/clip.mxf", "up_clip.mxf.html"},
        {"C:\\Deliveries\\Ærø\\clip.mxf", "Deliveries_Ærø_clip.mxf.html"},
        {"we<i>rd:\"|?*\x01.mxf", "we_i_rd______.mxf.html"},
        {"/", "file.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageNameOf(c.path), c.name) << c.path;
    // Names stay within what file systems take, keep the end of the path, and differ by path.
    const std::string deep = std::string(300, 'd') + "/é/clip.mxf";
    const std::string name = PageNameOf(deep);
    EXPECT_LE(name.size(), 230u);
    EXPECT_EQ(name.substr(name.size() - 18), "d_é_clip.mxf.html");
    EXPECT_NE(PageNameOf("x" + deep), name);
}

TimelineInput Material(std::int64_t frames, TimecodeBase base, std::int64_t start)
{
    TimelineInput in;
    in.duration = frames;
    in.base = base;
    in.startTimecode = start;
    return in;
}

// The X shims' documents give line-up and ident clock as timecode texts: placed against the
// material's start timecode, drop frame counted, across midnight too.
TEST(CheckHtmlTest, MarksFromTimecodeTexts)
{
    using Kind = TimelineSpot::Kind;
    const TimecodeBase df{30, true};
    const std::int64_t start = *ParseTimecode("00:59:59;28", df);
    TimelineInput in = Material(6, df, start);
    in.marks = {{Kind::LineUp, "Programmes_DM Line_Up_Start", std::nullopt, "00:59:59;28"},
                {Kind::IdentClock, "Programmes_DM Ident_Clock_Start", std::nullopt, "00:59:59;29"},
                {Kind::LineUp, "x", std::nullopt, "01:00:00;00"},
                {Kind::LineUp, "x", std::nullopt, "00:01:00;00"}, // a label drop frame skips
                {Kind::LineUp, "x", std::nullopt, "soon"}};
    const TimelineView view = BuildTimelineView(in);
    ASSERT_EQ(view.marks.size(), 5u);
    EXPECT_EQ(view.marks[0].frame, 0);
    EXPECT_EQ(view.marks[0].timecode, "00:59:59;28");
    EXPECT_EQ(view.marks[1].frame, 1);
    EXPECT_EQ(view.marks[2].frame, 2);
    EXPECT_FALSE(view.marks[3].frame);
    EXPECT_NE(view.marks[3].note.find("drop frame"), std::string::npos);
    EXPECT_FALSE(view.marks[4].frame);
    EXPECT_EQ(view.marks[4].written, "soon");

    const TimecodeBase pal{25, false};
    EXPECT_EQ(FrameOfTimecode("00:00:01:00", *ParseTimecode("23:59:59:00", pal), pal), 50);
    EXPECT_EQ(FrameOfTimecode("23:59:58:00", *ParseTimecode("00:00:01:00", pal), pal), -75);
    TimelineInput noStart = Material(6, pal, 0);
    noStart.startTimecode.reset();
    noStart.marks = {{Kind::IdentClock, "x", std::nullopt, "10:00:00:00"}};
    EXPECT_FALSE(BuildTimelineView(noStart).marks[0].frame);
}

// The stated programme duration beside the parts' own: frames as they are, a duration text in
// the material's counting (hours of any length, drop frame), what cannot be read kept as written.
TEST(CheckHtmlTest, StatedProgrammeDuration)
{
    const TimecodeBase pal{25, false}, df{30, true};
    struct Case {
        TimecodeBase base;
        TimelineInput::Total total;
        std::optional<std::int64_t> frames;
        std::string shown; // the Duration cell: the timecode, or the text as written
        bool counts = true;
    } cases[] = {
        {pal, {"UKDPP TotalProgrammeDuration", 42762, std::nullopt}, 42762, "00:28:30:12"},
        {pal, {"d", std::nullopt, "0:00:00:03"}, 3, "00:00:00:03"},
        {pal, {"d", std::nullopt, "30:00:00:00"}, 30 * 3600 * 25, "30:00:00:00"},
        {df, {"d", std::nullopt, "00:01:00;02"}, 1800, "00:01:00;02"},
        {df, {"d", std::nullopt, "00:01:00;00"}, std::nullopt, "00:01:00;00"}, // a label drop frame skips
        {pal, {"d", std::nullopt, "three frames"}, std::nullopt, "three frames"},
        {pal, {"d", std::nullopt, "00:00:00:03"}, std::nullopt, "00:00:00:03", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        TimelineInput in = Material(12, c.base, 0);
        in.parts = {{1, 2, 0, 4}, {2, 2, 6, 3}, {std::nullopt, std::nullopt, 10, std::nullopt}};
        in.total = c.total;
        in.timecodeCountsFrames = c.counts;
        const TimelineView view = BuildTimelineView(in);
        ASSERT_TRUE(view.total);
        EXPECT_EQ(view.total->frames, c.frames);
        EXPECT_EQ(view.total->frames ? view.total->timecode : view.total->written, c.shown);
        EXPECT_EQ(view.total->note.empty(), c.frames.has_value()) << view.total->note;
        EXPECT_EQ(view.total->partsFrames, 7);
    }
    EXPECT_FALSE(BuildTimelineView(Material(12, pal, 0)).total);
}

// Labels of the scale fall on round timecodes of the material's own clock; in drop-frame
// counting only on labels that exist.
TEST(CheckHtmlTest, ScaleAtRoundTimecodes)
{
    const TimecodeBase pal{25, false}, df{30, true};
    struct Case {
        TimelineInput in;
        std::vector<std::string> labels;
    } cases[] = {
        {Material(25 * 3600, pal, 10 * 3600 * 25),
         {"10:00:00:00", "10:10:00:00", "10:20:00:00", "10:30:00:00", "10:40:00:00", "10:50:00:00", "11:00:00:00"}},
        {Material(12, pal, 10 * 3600 * 25 - 3), {"09:59:59:23", "10:00:00:00", "10:00:00:02", "10:00:00:04",
                                                 "10:00:00:06", "10:00:00:08"}},
        {Material(30 * 150, df, *ParseTimecode("00:58:59;00", df)),
         {"00:59:00;02", "00:59:30;00", "01:00:00;00", "01:00:30;00", "01:01:00;02"}},
        {Material(25 * 20, pal, 23 * 3600 * 25 + 59 * 60 * 25 + 50 * 25),
         {"23:59:50:00", "23:59:55:00", "00:00:00:00", "00:00:05:00", "00:00:10:00"}},
    };
    for (const Case& c : cases) {
        const TimelineView view = BuildTimelineView(c.in);
        std::vector<std::string> labels;
        for (const TimelineTick& t : view.ticks) {
            EXPECT_GE(t.frame, view.firstFrame);
            EXPECT_LE(t.frame, view.endFrame);
            if (!t.label.empty())
                labels.push_back(t.label);
        }
        EXPECT_EQ(labels, c.labels);
    }
}

// Parts and marks outside the material widen the picture, by one material length at most.
TEST(CheckHtmlTest, PictureSpan)
{
    TimelineInput in = Material(100, {25, false}, 0);
    in.parts = {{1, 2, -20, 40}, {2, 2, 90, 50}};
    TimelineView view = BuildTimelineView(in);
    EXPECT_EQ(view.firstFrame, -20);
    EXPECT_EQ(view.endFrame, 140);
    ASSERT_EQ(view.parts.size(), 2u);
    EXPECT_EQ(view.parts[0].label, "part 1 of 2");
    EXPECT_EQ(view.parts[1].endTimecode, "00:00:05:15");
    in.parts = {{1, 1, 90, 5000}};
    in.marks = {{TimelineSpot::Kind::LineUp, "x", -1000000, std::nullopt}};
    view = BuildTimelineView(in);
    EXPECT_EQ(view.firstFrame, -100);
    EXPECT_EQ(view.endFrame, 200);
    // A file may hold any number of parts; the page keeps a bounded number of them.
    in.parts.assign(kMostTimelineParts + 7, {1, 1, 0, 1});
    view = BuildTimelineView(in);
    EXPECT_EQ(view.parts.size(), kMostTimelineParts);
    EXPECT_EQ(view.partsLeftOut, 7u);
    in.duration.reset();
    view = BuildTimelineView(in);
    EXPECT_EQ(view.duration, 0);
    EXPECT_FALSE(view.note.empty());
}

// Numbers a damaged file may hold anywhere: the view and its picture are built all the same
// (the sanitizer tree checks that no arithmetic overflows), the texts keep the real values.
TEST(CheckHtmlTest, AnyNumbersAFileHolds)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    using Kind = TimelineSpot::Kind;
    for (const std::int64_t duration : {std::int64_t{1}, std::int64_t{1} << 58, kMax}) {
        for (const std::int64_t start : {kMin, std::int64_t{0}, kMax}) {
            TimelineInput in = Material(duration, {30, true}, start);
            in.parts = {{1, 3, kMin, kMax}, {2, 3, kMax, kMax}, {3, 3, -5, kMin}, {std::nullopt, std::nullopt, 3, {}}};
            in.marks = {{Kind::LineUp, "x", kMin, std::nullopt},
                        {Kind::IdentClock, "x", kMax, std::nullopt},
                        {Kind::LineUp, "x", std::nullopt, "23:59:59;29"}};
            in.problems = {{{Kind::Overlap, 0, 1}, true, "r", "m"}, {{Kind::PastEnd, 1}, true, "r", "m"},
                           {{Kind::Break, 0}, false, "r", "m"}, {{Kind::Part, 9}, true, "r", "m"}};
            const TimelineView view = BuildTimelineView(in);
            std::string svg;
            AppendTimelineSvg(svg, view);
            EXPECT_EQ(svg.empty(), view.duration == 0) << duration;
            EXPECT_LE(view.ticks.size(), 64u);
            ASSERT_EQ(view.parts.size(), 4u);
            EXPECT_EQ(view.parts[3].label, "part ? of ?");
        }
    }
}

} // namespace
