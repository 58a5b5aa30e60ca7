#pragma once
// What the HTML report's tests share: the mxfxmp program of the build tree run as a user runs it,
// and the pages opened in headless Chromium and parsed by html5lib (tests/check/html_pages.py),
// with the geometry of their timelines compared to where the file puts things.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mxfxmp::check::test {

struct HostRun {
    int status = -1;
    std::string out, err;
};

// `mxfxmp ARGUMENTS` (already quoted for the shell), stdin from /dev/null.
HostRun RunHost(const std::string& arguments);

// Why the browser or the HTML parser cannot be used here; empty when both can.
std::string BrowserMissing();

// Opens `pages` (one Chromium start for them all) and returns what html_pages.py reported, its
// screenshot kept as `artefact` (a file name) under the build tree's test-artefacts/html/.
// Fails the test and returns nothing when the browser could not be run.
std::optional<nlohmann::json> OpenPages(const std::vector<std::filesystem::path>& pages, const std::string& artefact);

// Where the file puts things, in frames of the material from its origin.
struct Span {
    std::int64_t start = 0, duration = 0;
};
struct ExpectedTimeline {
    std::int64_t duration = 0;
    std::vector<Span> parts;
    std::vector<Span> breaks;
    std::optional<std::int64_t> lineUp, identClock;
};

// The page's timeline (as measured at one width) holds one block per part, one per break and
// the marks, each at the x and of the width the frames give, within a pixel and a half.
void ExpectTimelineAt(const nlohmann::json& measured, const ExpectedTimeline& expected, const std::string& what);

// What every report page must do at one width (`measured`): be read (no error), run no script,
// need no sideways scrolling, and open with a banner that names `file` and starts with a verdict.
void ExpectReadablePage(const nlohmann::json& measured, const std::string& file);

// Every verdict of a page (as measured at one width) is shown and counted alike: the counts of
// its banner ("1 FAIL · 2 WARN · 30 PASS · 2 NOT JUDGED · 1 NOTE") are the rows of its FAIL and
// WARN table, of its folded NOT JUDGED and NOTE table and of its folded PASS table, every row
// names its rule block, and the file's row of the index (`indexRow`, as measured) gives the same
// counts. Returns the counts by verdict.
std::map<std::string, int> ExpectVerdictsCounted(const nlohmann::json& measured, const nlohmann::json& indexRow);

// A page's FAIL and WARN rows as "VERDICT rule item" strings.
std::vector<std::string> VerdictRows(const nlohmann::json& measured);

} // namespace mxfxmp::check::test

// The browser tests run wherever the test set-up installed Chromium and html5lib; CI always has
// them (scripts/deps.sh test), so there a missing one fails instead of skipping.
#define MXFXMP_REQUIRE_BROWSER()                                                                   \
    do {                                                                                           \
        const std::string missing = ::mxfxmp::check::test::BrowserMissing();                       \
        if (!missing.empty()) {                                                                    \
            if (std::getenv("CI"))                                                                 \
                FAIL() << missing << " (scripts/deps.sh test installs it)";                        \
            GTEST_SKIP() << missing << " (scripts/deps.sh test installs it)";                      \
        }                                                                                          \
    } while (0)
