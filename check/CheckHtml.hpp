#pragma once
// The check report as one self-contained HTML page (inline CSS and SVG, no script, nothing
// fetched), for people and for a rejection mail: the verdict, what is wrong, the programme's
// timeline, then what the file holds. And the index page of a set of such pages.

#include "check/CheckReport.hpp"

#include <optional>
#include <span>
#include <string>

namespace mxfxmp::check {

struct HtmlReportOptions {
    std::string generator; // "mxfxmp 0.1.0": named at the foot of every page
};

std::string FormatCheckHtml(const CheckReport& result, const HtmlReportOptions& options);

// One file of the index: a file that was checked links its page; one that could not be
// checked gives why.
struct HtmlIndexRow {
    std::string file;                // as the run names it
    std::optional<std::string> page; // the page's file name, beside the index
    std::string error;               // why there is no page
    Verdict verdict = Verdict::Pass;
    std::size_t fails = 0, warns = 0, passes = 0, notJudged = 0, notes = 0;
    std::string shim;     // "UK DPP HD 1.1"; empty when not known
    std::string duration; // the material's duration as a timecode; empty when not known
    std::size_t parts = 0;
};

HtmlIndexRow IndexRowOf(const CheckReport& result);

std::string FormatCheckHtmlIndex(std::span<const HtmlIndexRow> rows, const HtmlReportOptions& options);

// The file name of a file's page, derived from its whole path so that two "clip.mxf" in
// different folders get different pages, and the same file the same page on every run: the
// path's folders and name joined by "_" (the root, "." and ".." left out, characters no file
// system takes as "_") and ".html". A name too long for a file system keeps its end, after a
// hash of the whole path. Two paths may still meet ("a_b/c", "a/b_c"): the caller keeps names
// unique.
std::string PageNameOf(std::string_view path);

} // namespace mxfxmp::check
