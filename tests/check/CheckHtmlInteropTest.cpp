// The HTML report of the independent tool's files (UK DPP HD and SD, core only, plain OP1a,
// single pass, the X shims at 25 Hz and at 29.97 Hz drop frame, the delivery layout), opened in
// headless Chromium and parsed by html5lib: each page parses, fits a narrow window, draws each
// part and the line-up and ident clock where the folders' READMEs and the X files' documents put
// them, shows and counts every verdict as the index does, and shows the metadata and the X files'
// documents as a reader that shares no code with the plug-in finds them in the file.

#include <gtest/gtest.h>

#include "tests/check/HtmlPages.hpp"
#include "tests/support/TestFiles.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace mxfxmp::check::test;
using mxfxmp::test::ShellQuote;
using nlohmann::json;

struct InteropFile {
    const char* path; // below the folder beside the project
    ExpectedTimeline timeline;
    std::vector<std::string> markProblems = {}; // the marks a rule warns of: "line-up", "ident-clock"
    const char* total = nullptr; // the stated programme duration, as the page shows it; none: not stated
};

// Offsets and durations in frames from the material's start, from the READMEs: a part's start
// timecode less the material's start timecode (drop frame counted for x9). The X files' line-up
// and ident clock are the Line_Up_Start and Ident_Clock_Start texts of their .embedded.xml
// against the same start: x2 09:59:59:23 and :24 from 09:59:59:23, x7 both 09:59:59:24 from
// 09:59:59:24 (one frame for both: the programme layout warns), x9 00:59:59;28 and ;29 from
// 00:59:59;28; x6's promotion document has neither. The programme layout warns of marks on one
// frame and of marks on or after the first part's frame (e, g2, h: both on frame 0 or 1 with a
// part from frame 0).
const InteropFile kFiles[] = {
    {"interop/a_ukdpp_full_3parts_1080i50.mxf", {6, {{3, 1}, {4, 1}, {5, 1}}, {}, 1, 2}, {}, "00:28:30:12"},
    {"interop/c_core_only_1080i50.mxf", {2, {{0, 1}}, {}, std::nullopt, std::nullopt}},
    {"interop/d_plain_op1a_1080i50.mxf", {2, {}, {}, std::nullopt, std::nullopt}},
    {"interop/e_d10_ukdpp_sd_2parts.mxf", {3, {{0, 1}, {2, 1}}, {{1, 1}}, 0, 1}, {"line-up", "ident-clock"}, "00:00:00:02"},
    {"interop/g2_ukdpp_single_pass_footer_metadata.mxf", {3, {{0, 1}, {2, 1}}, {{1, 1}}, 0, 1}, {"line-up", "ident-clock"},
     "00:00:00:02"},
    {"interop-x/x2_avci100_1080i25_2parts.mxf", {5, {{2, 2}, {4, 1}}, {}, 0, 1}, {}, "00:00:00:03"},
    {"interop-x/x6_promo_avci100_1080i25.mxf", {3, {{1, 2}}, {}, std::nullopt, std::nullopt}},
    {"interop-x/x7_d10_sd_2parts.mxf", {5, {{1, 2}, {4, 1}}, {{3, 1}}, 0, 0}, {"line-up"}, "00:00:00:03"},
    {"interop-x/x9_avc_high422_1080i2997_2parts.mxf", {6, {{2, 2}, {5, 1}}, {{4, 1}}, 0, 1}, {}, "00:00:00;03"},
    {"delivery/h_ukdpp_default_reserve_2parts.mxf", {3, {{0, 1}, {2, 1}}, {{1, 1}}, 0, 1}, {"line-up", "ident-clock"},
     "00:00:00:02"},
};

// A property path without namespace prefixes and without "[1]": "pg0:Programmes_DM/id:Identifier[1]/
// id:Identifier_Value" and Python's "/Programmes_DM/Identifier/Identifier_Value" (which numbers
// only names that repeat) meet.
std::string Unprefixed(const std::string& path)
{
    std::string out;
    std::size_t at = path.starts_with("/") ? 1 : 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        std::string step = path.substr(at, end - at);
        if (const auto colon = step.find(':'); colon != std::string::npos)
            step.erase(0, colon + 1);
        if (step.ends_with("[1]"))
            step.resize(step.size() - 3);
        out += (out.empty() ? "" : "/") + step;
        at = end + 1;
    }
    return out;
}

// What the file carries in its documents, read apart from the plug-in (tests/support/embedded_xml.py:
// the file's KLVs and primer, Python's XML parser).
json DocumentsInFile(const fs::path& file)
{
    mxfxmp::test::ScratchDir dir;
    const int status = std::system(("python3 " + ShellQuote(MXFXMP_EMBEDDED_XML_SCRIPT) + " " + ShellQuote(file.string()) +
                                    " >" + ShellQuote((dir / "out.json").string()))
                                       .c_str());
    EXPECT_EQ(status, 0) << file;
    return json::parse(mxfxmp::test::readFile(dir / "out.json"));
}

// What `read --text` prints of each file: "======== FILE", "---- GROUP ----", then "NAME : VALUE"
// rows, names padded to one width, a value's further lines indented to it.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> ReadText(const std::string& files)
{
    const HostRun run = RunHost("read --text " + files);
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> out;
    std::vector<std::pair<std::string, std::string>>* rows = nullptr;
    std::size_t width = 0;
    std::size_t at = 0;
    while (at < run.out.size()) {
        std::size_t end = run.out.find('\n', at);
        if (end == std::string::npos)
            end = run.out.size();
        const std::string line = run.out.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("======== ")) {
            rows = &out[line.substr(9)];
            width = 0;
        } else if (!rows || line.starts_with("---- ")) {
            continue;
        } else if (width && line.size() > width + 3 && line.substr(0, width + 3).find_first_not_of(' ') == std::string::npos) {
            rows->back().second += "\n" + line.substr(width + 3);
        } else if (const auto colon = line.find(" : "); colon != std::string::npos) {
            if (!width)
                width = colon;
            std::string name = line.substr(0, colon);
            name.erase(name.find_last_not_of(' ') + 1);
            rows->emplace_back(name, line.substr(colon + 3));
        }
    }
    return out;
}

// An X file's page: its document as the file holds it (the .embedded.xml beside it), and every
// element's text among the metadata rows.
void ExpectDocumentShown(const json& m, const fs::path& file)
{
    const json documents = DocumentsInFile(file);
    ASSERT_EQ(documents.size(), 1u);
    const std::string text = documents[0]["text"];
    fs::path beside = file;
    beside.replace_extension(".embedded.xml");
    EXPECT_EQ(text, mxfxmp::test::readFile(beside));
    ASSERT_EQ(m["documents"].size(), 1u);
    EXPECT_EQ(m["documents"][0].get<std::string>(), text);
    std::map<std::string, std::string> rows;
    for (const auto& row : m["metadata"])
        rows[Unprefixed(row[0].get<std::string>())] = row[1];
    std::size_t leaves = 0;
    for (const auto& leaf : documents[0]["values"]) {
        const std::string path = Unprefixed(leaf[0].get<std::string>());
        ASSERT_TRUE(rows.contains(path)) << path << " not among " << m["metadata"].dump();
        EXPECT_EQ(rows[path], leaf[1].get<std::string>()) << path;
        ++leaves;
    }
    EXPECT_GT(leaves, 10u);
}

TEST(CheckHtmlInteropTest, InteropPagesInABrowser)
{
    MXFXMP_REQUIRE_INTEROP();
    MXFXMP_REQUIRE_BROWSER();
    const fs::path shared = mxfxmp::test::interopDir().parent_path();
    mxfxmp::test::ScratchDir dir;
    std::string files;
    for (const InteropFile& f : kFiles)
        files += " " + ShellQuote((shared / f.path).string());
    const HostRun run = RunHost("check --format html -q --output-dir " + ShellQuote((dir / "out").string()) + files);
    EXPECT_NE(run.status, 2) << run.err;
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        pages.push_back(entry.path());
    ASSERT_EQ(pages.size(), std::size(kFiles) + 1) << run.err;
    const auto readText = ReadText(files);
    const auto measured = OpenPages(pages, "interop.png");
    ASSERT_TRUE(measured);
    const json& all = (*measured)["pages"];
    const json& index = all[(dir / "out" / "index.html").string()]["wide"];
    ASSERT_EQ(index["indexRows"].size(), std::size(kFiles));
    for (std::size_t i = 0; i < std::size(kFiles); ++i) {
        const InteropFile& f = kFiles[i];
        SCOPED_TRACE(f.path);
        const json& row = index["indexRows"][i];
        EXPECT_EQ(row["cells"][0], (shared / f.path).string());
        ASSERT_TRUE(row["href"].is_string());
        const json& page = all[(dir / "out" / row["href"].get<std::string>()).string()];
        EXPECT_TRUE(page["parseErrors"].empty()) << page["parseErrors"].dump();
        for (const char* width : {"wide", "narrow"}) {
            SCOPED_TRACE(width);
            const json& m = page[width];
            ExpectReadablePage(m, fs::path(f.path).filename().string());
            ExpectTimelineAt(m, f.timeline, width);
            for (const auto& mark : m["timeline"]["marks"]) {
                const bool problem = std::find(f.markProblems.begin(), f.markProblems.end(),
                                               mark["data"]["kind"].get<std::string>()) != f.markProblems.end();
                EXPECT_EQ(mark["cls"].get<std::string>().find("problem warn") != std::string::npos, problem) << mark.dump();
            }
            ExpectVerdictsCounted(m, row);
            const bool dropFrame = std::string(f.path).find("2997") != std::string::npos;
            // The stated programme duration, beside what the file's own parts add up to.
            std::vector<json> totals;
            for (const auto& r : m["layoutRows"])
                if (r[0] == "total-row")
                    totals.push_back(r);
            ASSERT_EQ(totals.size(), f.total ? 1u : 0u) << m["layoutRows"].dump();
            if (f.total) {
                EXPECT_EQ(totals[0][3], f.total) << totals[0].dump();
                std::int64_t parts = 0;
                for (const auto& [offset, duration] : f.timeline.parts)
                    parts += duration;
                EXPECT_NE(totals[0][5].get<std::string>().find(std::string(dropFrame ? "00:00:00;0" : "00:00:00:0") +
                                                              std::to_string(parts)),
                          std::string::npos)
                    << totals[0].dump();
            }
            // The scale counts the material's own timecode: drop frame at 29.97 Hz.
            ASSERT_FALSE(m["timeline"]["tickLabels"].empty());
            for (const auto& label : m["timeline"]["tickLabels"])
                EXPECT_EQ(label.get<std::string>().find(';') != std::string::npos, dropFrame) << label;
        }
        const json& wide = page["wide"];
        // The metadata rows are those of `read --text`, but for the identifier the plug-in stamps
        // on the packet it reads (not an AS-11 item of the file).
        ASSERT_TRUE(readText.contains((shared / f.path).string()));
        std::vector<std::pair<std::string, std::string>> expected;
        for (const auto& read : readText.at((shared / f.path).string()))
            if (read.first != "dc:identifier")
                expected.push_back(read);
        std::vector<std::pair<std::string, std::string>> shown;
        for (const auto& property : wide["metadata"])
            shown.emplace_back(property[0], property[1]);
        // In the order of the packet's properties: a packet read has been through its text once more.
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        if (std::string(f.path).starts_with("interop-x/")) {
            ExpectDocumentShown(wide, shared / f.path);
            // An X file's page shows its metadata, never "No AS-11 metadata".
            EXPECT_TRUE(wide["metadataNotes"].empty()) << wide["metadataNotes"].dump();
        }
    }
}

} // namespace
