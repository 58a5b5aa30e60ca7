// The HTML report of the independent tool's files (UK DPP HD and SD, core only, plain OP1a,
// single pass, the X shims at 25 Hz and at 29.97 Hz drop frame, the delivery layout), opened in
// headless Chromium and parsed by html5lib: each page parses, fits a narrow window, and draws
// each part where the folders' READMEs put it.

#include <gtest/gtest.h>

#include "tests/check/HtmlPages.hpp"
#include "tests/support/TestFiles.hpp"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace mxfxmp::check::test;
using mxfxmp::test::ShellQuote;
using nlohmann::json;

struct InteropFile {
    const char* path; // below the folder beside the project
    ExpectedTimeline timeline;
};

// Offsets and durations in frames from the material's start, from the READMEs: a part's start
// timecode less the material's start timecode (drop frame counted for x9).
const InteropFile kFiles[] = {
    {"interop/a_ukdpp_full_3parts_1080i50.mxf", {6, {{3, 1}, {4, 1}, {5, 1}}, {}, 1, 2}},
    {"interop/c_core_only_1080i50.mxf", {2, {{0, 1}}, {}, std::nullopt, std::nullopt}},
    {"interop/d_plain_op1a_1080i50.mxf", {2, {}, {}, std::nullopt, std::nullopt}},
    {"interop/e_d10_ukdpp_sd_2parts.mxf", {3, {{0, 1}, {2, 1}}, {{1, 1}}, 0, 1}},
    {"interop/g2_ukdpp_single_pass_footer_metadata.mxf", {3, {{0, 1}, {2, 1}}, {{1, 1}}, 0, 1}},
    {"interop-x/x2_avci100_1080i25_2parts.mxf", {5, {{2, 2}, {4, 1}}, {}, std::nullopt, std::nullopt}},
    {"interop-x/x6_promo_avci100_1080i25.mxf", {3, {{1, 2}}, {}, std::nullopt, std::nullopt}},
    {"interop-x/x7_d10_sd_2parts.mxf", {5, {{1, 2}, {4, 1}}, {{3, 1}}, std::nullopt, std::nullopt}},
    {"interop-x/x9_avc_high422_1080i2997_2parts.mxf", {6, {{2, 2}, {5, 1}}, {{4, 1}}, std::nullopt, std::nullopt}},
    {"delivery/h_ukdpp_default_reserve_2parts.mxf", {3, {{0, 1}, {2, 1}}, {{1, 1}}, 0, 1}},
};

TEST(CheckHtmlInteropTest, InteropPagesInABrowser)
{
    MXFXMP_REQUIRE_INTEROP();
    MXFXMP_REQUIRE_BROWSER();
    const fs::path shared = mxfxmp::test::interopDir().parent_path();
    mxfxmp::test::ScratchDir dir;
    std::string arguments = "check --format html -q --output-dir " + ShellQuote((dir / "out").string());
    for (const InteropFile& f : kFiles)
        arguments += " " + ShellQuote((shared / f.path).string());
    const HostRun run = RunHost(arguments);
    EXPECT_NE(run.status, 2) << run.err;
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        pages.push_back(entry.path());
    ASSERT_EQ(pages.size(), std::size(kFiles) + 1) << run.err;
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
            // The scale counts the material's own timecode: drop frame at 29.97 Hz.
            const bool dropFrame = std::string(f.path).find("2997") != std::string::npos;
            ASSERT_FALSE(m["timeline"]["tickLabels"].empty());
            for (const auto& label : m["timeline"]["tickLabels"])
                EXPECT_EQ(label.get<std::string>().find(';') != std::string::npos, dropFrame) << label;
        }
    }
}

} // namespace
