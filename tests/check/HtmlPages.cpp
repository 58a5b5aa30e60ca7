/*
 * Drives the built program and the pages it writes from outside, then compares what came back with
 * what a test expects. RunHost and OpenPages both go through Shell and hand results over in files
 * of a scratch folder, which they read before returning. The Expect functions take the JSON parsed
 * by OpenPages and record GoogleTest failures. An ASSERT in them ends only that one function, so
 * the calling test carries on after it.
 */
#include "tests/check/HtmlPages.hpp"

#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace mxfxmp::check::test {

namespace fs = std::filesystem;
using mxfxmp::test::ShellQuote;

namespace {

constexpr const char* kChromium = "/usr/bin/chromium";
constexpr const char* kPython = "/usr/bin/python3";
constexpr double kTolerance = 1.5; // CSS pixels

// Gives the exit status of the shell that ran `command`, or -1 when it did not exit normally, for
// instance when a signal ended it. Callers can therefore treat any value but 0 as failure.
int Shell(const std::string& command)
{
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

double Number(const nlohmann::json& box, const char* member) { return box.at(member).get<double>(); }

} // namespace

HostRun RunHost(const std::string& arguments)
{
    mxfxmp::test::ScratchDir dir;
    // The program is looked for in the folder of the running test executable, so the working
    // directory of the test does not matter.
    const fs::path host = fs::read_symlink("/proc/self/exe").parent_path() / "mxfxmp";
    // Each stream goes to its own file, which keeps the two apart for tests that check only one of
    // them. `arguments` goes in as it is, so the shell splits and expands it.
    const int status = Shell(ShellQuote(host.string()) + " " + arguments + " >" + ShellQuote((dir / "out").string()) +
                             " 2>" + ShellQuote((dir / "err").string()) + " </dev/null");
    return {status, mxfxmp::test::readFile(dir / "out"), mxfxmp::test::readFile(dir / "err")};
}

// The checks run in order and the first one that fails gives the answer, so a second missing
// package shows up only once the first is installed.
std::string BrowserMissing()
{
    if (::access(kChromium, X_OK) != 0)
        return std::string(kChromium) + " is not installed";
    // Importing the module in a real interpreter tests both at once: a missing Python also ends
    // with a status other than 0 and gets the same message.
    if (Shell(std::string(kPython) + " -c 'import html5lib' >/dev/null 2>&1") != 0)
        return "python3-html5lib is not installed";
    if (!fs::is_directory("/usr/share/fonts/truetype/dejavu"))
        return "fonts-dejavu-core is not installed";
    return {};
}

std::optional<nlohmann::json> OpenPages(const std::vector<fs::path>& pages, const std::string& artefact)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path build = mxfxmp::test::binaryDir();
    // Without a known build folder the artefacts go under the system's temporary folder.
    const fs::path shots = (build.empty() ? fs::temp_directory_path() / "mxfxmp" : build) / "test-artefacts" / "html";
    std::string command = std::string(kPython) + " " + ShellQuote(MXFXMP_HTML_PAGES_SCRIPT) + " --result " +
                          ShellQuote((dir / "result.json").string()) + " --screenshot " +
                          ShellQuote((shots / artefact).string());
    for (const fs::path& page : pages)
        command += " " + ShellQuote(page.string());
    command += " 2>" + ShellQuote((dir / "err").string());
    if (Shell(command) != 0) {
        // ADD_FAILURE records the failure without returning, which a function with a return value
        // needs, since FAIL() works only in void functions.
        ADD_FAILURE() << "html_pages.py failed: " << mxfxmp::test::readFile(dir / "err");
        return std::nullopt;
    }
    // Kept beside the screenshot: what the browser measured, for whoever reads a failure.
    const std::string result = mxfxmp::test::readFile(dir / "result.json");
    // Written before parsing, so the raw text is still on disk when it is malformed and parse
    // throws.
    mxfxmp::test::writeFile(shots / (artefact + ".json"), result);
    return nlohmann::json::parse(result);
}

// Derives the scale from the drawn material bar and holds every block against it. With a bar at
// left 20 and 1000 wide for 500 frames, a frame takes 2 pixels, so a span from frame 100 lasting
// 50 must sit at 220 and be 100 wide. `expected.duration` must not be 0, as it is the divisor.
void ExpectTimelineAt(const nlohmann::json& measured, const ExpectedTimeline& expected, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_TRUE(measured.contains("timeline") && measured["timeline"].is_object()) << "no timeline drawn";
    const nlohmann::json& t = measured["timeline"];
    ASSERT_TRUE(t["material"].is_object());
    const double left = Number(t["material"], "left"), width = Number(t["material"], "width");
    // On a bar of a few pixels all blocks would lie within the tolerance and the comparisons would
    // prove nothing.
    ASSERT_GT(width, 100.0);
    const double perFrame = width / static_cast<double>(expected.duration);
    auto expectSpan = [&](const nlohmann::json& box, const Span& span, const std::string& name) {
        EXPECT_NEAR(Number(box, "left"), left + perFrame * static_cast<double>(span.start), kTolerance) << name;
        EXPECT_NEAR(Number(box, "width"), perFrame * static_cast<double>(span.duration), kTolerance) << name;
    };
    // Both rows of blocks are held against the same list of parts. The size is asserted first
    // because the loop indexes both lists together.
    for (const char* kind : {"partBlocks", "laneBlocks"}) {
        ASSERT_EQ(t[kind].size(), expected.parts.size()) << kind;
        for (std::size_t i = 0; i < expected.parts.size(); ++i)
            expectSpan(t[kind][i], expected.parts[i], std::string(kind) + " " + std::to_string(i + 1));
    }
    ASSERT_EQ(t["breaks"].size(), expected.breaks.size());
    for (std::size_t i = 0; i < expected.breaks.size(); ++i)
        expectSpan(t["breaks"][i], expected.breaks[i], "break " + std::to_string(i + 1));
    std::size_t marks = 0;
    // A mark whose frame is not set is not expected, so it is neither looked for nor counted.
    for (const auto& [kind, frame] : {std::pair{"line-up", expected.lineUp}, std::pair{"ident-clock", expected.identClock}}) {
        if (!frame)
            continue;
        ++marks;
        bool found = false;
        for (const auto& m : t["marks"])
            if (m["data"].value("kind", "") == kind) {
                found = true;
                // A mark points at its frame with its centre, not with its left edge.
                EXPECT_NEAR(Number(m, "left") + Number(m, "width") / 2, left + perFrame * static_cast<double>(*frame),
                            kTolerance)
                    << kind;
            }
        EXPECT_TRUE(found) << kind;
    }
    // Catches surplus marks: one of an unexpected kind, or a second one of an expected kind.
    EXPECT_EQ(t["marks"].size(), marks);
}

void ExpectReadablePage(const nlohmann::json& m, const std::string& file)
{
    ASSERT_TRUE(m.is_object() && !m.contains("error")) << m.dump();
    EXPECT_EQ(m["scripts"], 0);
    EXPECT_FALSE(m["pageTitleChanged"]);
    EXPECT_LE(m["scrollWidth"].get<int>(), m["clientWidth"].get<int>()) << "the page scrolls sideways";
    const std::string banner = m["banner"];
    // rfind with position 0 can match only at the start, which makes it a test for a prefix.
    EXPECT_TRUE(banner.rfind("PASS", 0) == 0 || banner.rfind("WARN", 0) == 0 || banner.rfind("FAIL", 0) == 0) << banner;
    EXPECT_NE(banner.find(file), std::string::npos) << banner;
}

std::map<std::string, int> ExpectVerdictsCounted(const nlohmann::json& m, const nlohmann::json& indexRow)
{
    std::map<std::string, int> counts;
    // A missing banner count becomes empty text, which then fails the check for FAIL, WARN and
    // PASS below instead of throwing here.
    const std::string counted = m["counts"].is_string() ? m["counts"].get<std::string>() : std::string();
    static const char* const kKinds[] = {"FAIL", "WARN", "PASS", "NOT JUDGED", "NOTE"};
    for (const char* kind : kKinds) {
        // "N KIND" with KIND followed by a separator or the end ("NOTE" is no "NOT JUDGED").
        const std::string word = std::string(" ") + kind; // after its number
        for (std::size_t at = counted.find(word); at != std::string::npos; at = counted.find(word, at + 1)) {
            const std::size_t end = at + word.size();
            // The S admits a plural such as "2 NOTES". A rejected match does not end the search,
            // which goes on one character further.
            if (end < counted.size() && counted[end] != ' ' && counted[end] != 'S')
                continue;
            std::size_t digits = at;
            // Walks back from the space before the word: in "30 PASS" it passes two digits and
            // reads 30. A word with no number before it is not counted. The cast matters because
            // the bytes of "·" can be negative as char, which isdigit must not be given.
            while (digits > 0 && std::isdigit(static_cast<unsigned char>(counted[digits - 1])))
                --digits;
            if (digits < at)
                counts[kind] = std::stoi(counted.substr(digits, at - digits));
        }
    }
    EXPECT_TRUE(counts.contains("FAIL") && counts.contains("WARN") && counts.contains("PASS")) << counted;
    // A verdict the banner leaves out counts as 0, which the check above permits only for NOT
    // JUDGED and NOTE.
    const auto n = [&](const char* kind) { return counts.contains(kind) ? counts.at(kind) : 0; };
    EXPECT_EQ(static_cast<int>(m["verdictRows"].size()), n("FAIL") + n("WARN")) << counted;
    EXPECT_EQ(m["passRows"].get<int>(), n("PASS")) << counted;
    std::map<std::string, int> folded;
    for (const auto& row : m["unjudgedRows"]) {
        ++folded[row[0].get<std::string>()];
        EXPECT_FALSE(row[2].get<std::string>().empty()) << "a verdict without its rule block: " << row.dump();
    }
    EXPECT_EQ(folded["NOT JUDGED"], n("NOT JUDGED")) << counted;
    EXPECT_EQ(folded["NOTE"], n("NOTE")) << counted;
    // The total also catches rows whose verdict is neither of the two.
    EXPECT_EQ(static_cast<int>(m["unjudgedRows"].size()), n("NOT JUDGED") + n("NOTE")) << counted;
    if (n("NOT JUDGED") + n("NOTE") > 0) {
        EXPECT_TRUE(m["unjudged"].is_string()) << "no folded NOT JUDGED and NOTE section";
    }
    for (const auto& row : m["verdictRows"])
        EXPECT_FALSE(row[2].get<std::string>().empty()) << "a verdict without its rule block: " << row.dump();
    // The index: File, Verdict, FAIL, WARN, PASS, NOT JUDGED, NOTE, Shim, Duration, Parts.
    const auto& cells = indexRow["cells"];
    EXPECT_EQ(cells.size(), 10u) << indexRow.dump();
    // The function returns a value, so it cannot use ASSERT; this condition keeps the indexing
    // below within the row.
    if (cells.size() == 10u) {
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(cells[2 + i].get<std::string>(), std::to_string(n(kKinds[i]))) << kKinds[i] << " in " << indexRow.dump();
        EXPECT_EQ(m["banner"].get<std::string>().rfind(cells[1].get<std::string>(), 0), 0u) << indexRow.dump();
    }
    return counts;
}

std::vector<std::string> VerdictRows(const nlohmann::json& measured)
{
    std::vector<std::string> rows;
    // Rows with fewer than four cells are left out, and the third cell, the rule block, is not
    // part of the text.
    for (const auto& row : measured["verdictRows"])
        if (row.size() >= 4) // verdict, rule, block, item, ...
            rows.push_back(row[0].get<std::string>() + " " + row[1].get<std::string>() + " " + row[3].get<std::string>());
    return rows;
}

} // namespace mxfxmp::check::test
