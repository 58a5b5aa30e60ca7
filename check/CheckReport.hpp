#pragma once
// The check of one file: what the file holds (its facts) and every verdict, each naming its rule,
// the rule block (or source), the profile it was judged against, the item, the value found and
// what the rule asks. Every format (text, JSON, JUnit, CSV, HTML) is written from this model and
// from nothing else.

#include "check/FileFacts.hpp"
#include "mapping/ShimProfile.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mxfxmp::check {

// FAIL: the delivery would be rejected; WARN: suspicious, or a SHOULD broken; PASS; NOTE: what an
// optional (MAY) rule says of the file; NOT JUDGED: the rule applies, but what it needs is not
// read (the essence without --deep) or not in the file at all. NOT JUDGED and NOTE are neither
// PASS nor FAIL.
enum class Verdict : std::uint8_t { Pass, Note, NotJudged, Warn, Fail };
std::string_view VerdictName(Verdict verdict); // "PASS", "NOTE", "NOT JUDGED", "WARN", "FAIL"

// Where on the programme's timeline a verdict points, for reports that draw it.
struct TimelinePlace {
    enum class Kind : std::uint8_t {
        Part,       // part `part` (0-based, timeline order)
        Overlap,    // parts `part` and `other` overlap
        PastEnd,    // part `part` runs past the end of the programme
        LineUp,     // the line-up start
        IdentClock, // the ident clock start
        Break,      // the break after part `part`
    };
    Kind kind = Kind::Part;
    std::size_t part = 0;
    std::size_t other = 0;
};

struct Finding {
    std::string rule;    // the checker's rule name: "picture-coding"
    std::string block;   // the rule block ("rules01:P001") or, for a rule no shim states, its source
    std::string profile; // key of the profile judged against ("ukdpp-hd"); empty for rules of every file
    Verdict verdict = Verdict::Pass;
    std::string item;    // what was judged: "UKDPP Synopsis", "footer partition", "part 2", "sound track 3"
    std::string value;   // the value found, as people read it; empty when there is none
    std::string asks;    // what the rule asks
    std::string message; // FAIL/WARN: what is wrong; NOT JUDGED: why; NOTE: the note; PASS: may be empty
    std::optional<TimelinePlace> place;
};

// A profile the file was judged against, and why.
struct JudgedProfile {
    const XMP_PLUGIN::ShimProfile* profile = nullptr; // never null
    bool byShimName = false; // the core framework's ShimName names it
    bool byLabels = false;   // the Preface's specification labels name it
    bool chosen = false;     // --shim asked for it
    bool placeholder = false;
};

struct VerdictCounts {
    std::size_t fail = 0, warn = 0, pass = 0, notJudged = 0, note = 0;
};

struct CheckReport {
    FileFacts facts;
    std::vector<JudgedProfile> profiles; // empty for a file without AS-11 metadata
    std::vector<Finding> findings;       // rules of every file first, then each profile's in its order
    VerdictCounts counts;
    bool deep = false;                   // the essence was read

    // FAIL when a rule fails, else WARN when one warns, else PASS.
    Verdict Overall() const;
    // No FAIL, and with `strict` no WARN either.
    bool Passes(bool strict) const;
};

struct CheckOptions {
    // Read the essence (and the index table segments) for the rules that need them; without it
    // those rules are NOT JUDGED.
    bool deep = false;
    // Judge against this profile (a key, shim name or name) whatever the file claims; empty: the
    // file's own profiles. FindShimProfile must know it.
    std::string shim;
    // Also read the metadata as the plug-in's packet (FileFacts::packet), for the reports that
    // show it (HTML).
    bool packet = false;
};

// Reads the file and judges it. A file that cannot be read as MXF gets its facts' `fatal` and
// the verdicts that follow from it; a read failure of the file (an I/O error) is raised as
// XMP_Error with kXMPErr_ReadError. `shown` is the name reports use.
CheckReport CheckFile(const std::filesystem::path& path, std::string shown, const CheckOptions& options);

// Judges facts already read (the tests' way in).
CheckReport JudgeFacts(FileFacts facts, const CheckOptions& options);

} // namespace mxfxmp::check
