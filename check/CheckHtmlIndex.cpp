/*
 * Builds the index page of a set of checked files, and derives the file names of their pages.
 * FormatCheckHtmlIndex goes over the rows twice: first to count them and find the banner's
 * verdict, then to write a table row for each, where a file without a page shows its error in
 * place of figures. The sort script finds cells by the position of the clicked header and compares
 * their data-key, or their text without one, so headers, cells and keys must stay in step.
 * PageNameOf uses nothing but the path it is given.
 */
#include "check/CheckHtml.hpp"

#include "check/HtmlStyle.hpp"
#include "check/HtmlText.hpp"

#include <cstdio>

namespace mxfxmp::check {

namespace {

// The index may sort its table when a header is clicked; everything reads the same without it.
// The page's policy lets this script run and no other, by its hash: a change here needs
// kSortScriptHash changed with it (the browser test fails otherwise).
constexpr std::string_view kSortScript =
    R"js(for(const th of document.querySelectorAll("th[data-sort]")){th.tabIndex=0;th.classList.add("sortable");const sort=()=>{const body=th.closest("table").tBodies[0],k=th.cellIndex,up=th.getAttribute("aria-sort")!=="ascending";for(const h of th.parentNode.cells)h.removeAttribute("aria-sort");th.setAttribute("aria-sort",up?"ascending":"descending");const key=r=>r.cells[k].dataset.key??r.cells[k].textContent;const rows=[...body.rows].sort((a,b)=>{const x=key(a),y=key(b),c=th.dataset.sort==="n"?x-y:x.localeCompare(y);return up?c:-c});body.append(...rows)};th.addEventListener("click",sort);th.addEventListener("keydown",e=>{if(e.key==="Enter"||e.key===" "){e.preventDefault();sort()}})})js";
constexpr std::string_view kSortScriptHash = "sha256-3UXorYhZnfq8R2SkdPXffmNj78lzvHHJlIVGxEWlB3A=";

// Sorting by verdict puts the worst first.
std::string_view VerdictKey(Verdict v) { return v == Verdict::Fail ? "0" : v == Verdict::Warn ? "1" : "2"; }

// The label and class are written unchanged and must be fixed words; the key and text go through
// AppendHtmlText. An empty key writes no data-key, and the script then sorts by the cell's text.
void Cell(std::string& out, std::string_view label, std::string_view text, std::string_view cls = {},
          std::string_view key = {})
{
    out += "<td data-label=\"";
    out += label;
    out += "\"";
    if (!cls.empty()) {
        out += " class=\"";
        out += cls;
        out += "\"";
    }
    if (!key.empty()) {
        out += " data-key=\"";
        AppendHtmlText(out, key);
        out += "\"";
    }
    out += ">";
    AppendHtmlText(out, text);
    out += "</td>";
}

// 64-bit FNV-1a: XOR, then multiply, wrapping at 64 bits. Without the cast, a byte from 0x80 up
// would be sign-extended where char is signed, and page names would differ between platforms.
std::uint64_t Fnv1a(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

} // namespace

std::string FormatCheckHtmlIndex(std::span<const HtmlIndexRow> rows, const HtmlReportOptions& options)
{
    std::size_t fails = 0, warns = 0, passes = 0, unchecked = 0;
    for (const HtmlIndexRow& r : rows) {
        // Tested first because a row without a page may still hold the default verdict, Pass, and
        // would be counted as one.
        if (!r.page)
            ++unchecked;
        else if (r.verdict == Verdict::Fail)
            ++fails;
        else if (r.verdict == Verdict::Warn)
            ++warns;
        else
            ++passes;
    }
    // A file that could not be checked weighs as much as a FAIL: three passes and one unchecked
    // file give a FAIL banner beside "0 FAIL".
    const Verdict worst = fails || unchecked ? Verdict::Fail : warns ? Verdict::Warn : Verdict::Pass;
    std::string out;
    out.reserve(4096 + rows.size() * 512);
    const std::string files = std::to_string(rows.size()) + (rows.size() == 1 ? " file" : " files");
    AppendHtmlHead(out, "mxfxmp check of " + files, kSortScriptHash);
    out += "<main>\n<h1>AS-11 check of ";
    out += files;
    out += "</h1>\n<header class=\"banner ";
    out += VerdictClass(worst);
    out += "\" id=\"banner\"><span class=\"verdict\">";
    out += VerdictName(worst);
    out += "</span><span class=\"counts\">";
    out += std::to_string(fails) + " FAIL · " + std::to_string(warns) + " WARN · " + std::to_string(passes) + " PASS";
    if (unchecked)
        out += " · " + std::to_string(unchecked) + " not checked";
    out += "</span></header>\n";
    out += "<table class=\"stack index\"><thead><tr><th data-sort=\"t\">File</th><th data-sort=\"n\">Verdict</th>"
           "<th data-sort=\"n\" class=\"num\">FAIL</th><th data-sort=\"n\" class=\"num\">WARN</th>"
           "<th data-sort=\"n\" class=\"num\">PASS</th><th data-sort=\"n\" class=\"num\">NOT JUDGED</th>"
           "<th data-sort=\"n\" class=\"num\">NOTE</th><th data-sort=\"t\">Shim</th><th data-sort=\"t\">Duration</th>"
           "<th data-sort=\"n\" class=\"num\">Parts</th></tr></thead><tbody>\n";
    for (const HtmlIndexRow& r : rows) {
        out += "<tr class=\"";
        out += r.page ? VerdictClass(r.verdict) : std::string_view("fail");
        out += "\"><td data-label=\"File\" data-key=\"";
        AppendHtmlText(out, r.file);
        out += "\" class=\"file\">";
        if (r.page) {
            out += "<a href=\"";
            out += UrlSegment(*r.page);
            out += "\">";
            AppendHtmlPath(out, r.file);
            out += "</a>";
        } else {
            AppendHtmlPath(out, r.file);
        }
        out += "</td>";
        if (!r.page) {
            // The key -1 sorts before the 0 of a FAIL, so unchecked files lead when sorted by
            // verdict. The reason then spans the eight columns left after File and Verdict.
            Cell(out, "Verdict", "not checked", "v fail", "-1");
            out += "<td data-label=\"Why\" colspan=\"8\">";
            AppendHtmlText(out, r.error);
            out += "</td>";
        } else {
            Cell(out, "Verdict", VerdictName(r.verdict), std::string("v ") + std::string(VerdictClass(r.verdict)),
                 VerdictKey(r.verdict));
            Cell(out, "FAIL", std::to_string(r.fails), "num");
            Cell(out, "WARN", std::to_string(r.warns), "num");
            Cell(out, "PASS", std::to_string(r.passes), "num");
            Cell(out, "NOT JUDGED", std::to_string(r.notJudged), "num");
            Cell(out, "NOTE", std::to_string(r.notes), "num");
            Cell(out, "Shim", r.shim);
            Cell(out, "Duration", r.duration, "tc");
            Cell(out, "Parts", std::to_string(r.parts), "num");
        }
        out += "</tr>\n";
    }
    out += "</tbody></table>\n</main>\n<script>";
    // Nothing may be added between the tags and the script, not even a line feed: the policy's
    // hash covers the exact text between them.
    out += kSortScript;
    out += "</script>\n";
    AppendHtmlFoot(out, options.generator);
    return out;
}

std::string PageNameOf(std::string_view path)
{
    std::string name;
    std::size_t at = 0;
    // Each turn takes one part between separators, and the last sets `at` past the size, which
    // ends the loop. "/in/a:b/clip.mxf" gives "in_a_b_clip.mxf.html".
    while (at <= path.size()) {
        std::size_t end = path.find_first_of("/\\", at);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(at, end - at);
        at = end + 1;
        // A drive ("C:") is a root, like a leading "/".
        if (part.empty() || part == "." || part == ".." || (name.empty() && part.size() == 2 && part[1] == ':'))
            continue;
        if (!name.empty())
            name += '_';
        // Bytes from 0x80 up are kept, so names in UTF-8 stay readable.
        for (const char c : part) {
            const auto b = static_cast<unsigned char>(c);
            name += b < 0x20 || b == 0x7f || std::string_view("<>:\"|?*").find(c) != std::string_view::npos ? '_' : c;
        }
    }
    // Reached by paths such as "/", ".." or "C:", whose parts are all left out.
    if (name.empty())
        name = "file";
    // Most file systems take names of 255 bytes; the end of a path tells files apart best.
    constexpr std::size_t kMostBytes = 200;
    if (name.size() > kMostBytes) {
        // Keeps the last 200 bytes, or a few less: the cut moves forward past continuation bytes
        // so that the name does not start inside a UTF-8 character.
        std::size_t cut = name.size() - kMostBytes;
        while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80)
            ++cut;
        // Sixteen hex digits, "_" and the closing zero take 18 of the 24 places. The hash covers
        // the whole path, so long names with the same end still differ. With ".html" the name has
        // at most 17 + 200 + 5 = 222 bytes.
        char hash[24];
        std::snprintf(hash, sizeof hash, "%016llx_", static_cast<unsigned long long>(Fnv1a(path)));
        name = hash + name.substr(cut);
    }
    return name + ".html";
}

} // namespace mxfxmp::check
