/*
 * Writes the fixed opening and closing of a page around whatever body the caller appends in
 * between. AppendHtmlHead leaves the body element open and AppendHtmlFoot closes it, so a page
 * needs both, in that order, on the same string. The style sheet goes inline into the head,
 * because the policy written there admits inline styles and no outside source. VerdictClass
 * supplies words that the sheet's selectors match, so a class renamed in one place has to be
 * renamed in the other.
 */
#include "check/HtmlStyle.hpp"

#include "check/HtmlText.hpp"

namespace mxfxmp::check {

namespace {

// One sheet for the report and the index. Colours carry meaning (FAIL red, WARN amber, PASS
// green) and are printed too; below 40em tables of many columns stack their cells, so that a
// phone or a narrow mail pane needs no sideways scrolling.
constexpr std::string_view kStyle = R"css(
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0 auto;max-width:72rem;padding:0 1rem 2rem;font:15px/1.45 -apple-system,"Segoe UI",Roboto,"Noto Sans","DejaVu Sans",Arial,sans-serif;color:#1c1c1c;background:#fff}
h1{font-size:1.3rem;margin:1rem 0 .3rem;overflow-wrap:anywhere}
h2{font-size:1.1rem;margin:1.6rem 0 .5rem;padding-bottom:.2rem;border-bottom:1px solid #d8d8d8}
h3{font-size:1rem;margin:1rem 0 .3rem}
p{margin:.3rem 0}
.banner{margin:.8rem 0 1rem;padding:.7rem 1rem;border-left:.6rem solid;border-radius:4px;display:flex;flex-wrap:wrap;gap:.2rem 1.2rem;align-items:baseline}
.banner .verdict{font-size:2rem;font-weight:700;letter-spacing:.04em}
.banner .counts{font-weight:600}
.banner.fail{background:#fde7e6;border-color:#b3261e;color:#5c0f0b}
.banner.warn{background:#fff2d9;border-color:#b86e00;color:#4d2e00}
.banner.pass{background:#e4f3e5;border-color:#2e7d32;color:#133d16}
.file{overflow-wrap:anywhere;font-weight:600}
table{border-collapse:collapse;width:100%;margin:.3rem 0 .6rem}
th,td{text-align:left;vertical-align:top;padding:.25rem .5rem;border-bottom:1px solid #e3e3e3}
th{font-weight:600;background:#f4f4f4}
td{overflow-wrap:anywhere}
td.num,th.num{text-align:right}
td.rule,td.block{overflow-wrap:normal}
table.verdicts td.item{min-width:7em}
table.properties th{width:34%;font-weight:600;overflow-wrap:anywhere}
.v{font-weight:700;white-space:nowrap}
tr.fail .v,.v.fail{color:#b3261e}
tr.warn .v,.v.warn{color:#8a5300}
tr.pass .v,.v.pass{color:#2e7d32}
tr.notjudged .v{color:#4a5568}
tr.note .v{color:#2c5d8a}
tr.fail{background:#fff6f5}
tr.warn{background:#fffaf0}
.tc,code{font-family:"DejaVu Sans Mono",ui-monospace,Menlo,Consolas,monospace;font-size:.9em;font-variant-numeric:tabular-nums}
td.tc{white-space:nowrap}
.value{white-space:pre-wrap;unicode-bidi:isolate}
.absent{color:#6b6b6b;font-style:italic}
.note{color:#4a4a4a}
details summary{cursor:pointer;font-weight:600;margin:.4rem 0}
pre.xml{font-family:"DejaVu Sans Mono",ui-monospace,Menlo,Consolas,monospace;font-size:.85em;white-space:pre-wrap;overflow-wrap:anywhere;background:#f7f7f7;border:1px solid #e3e3e3;border-radius:4px;padding:.5rem;margin:.3rem 0;max-height:40rem;overflow:auto}
svg.timeline{display:block;margin:.6rem 0 .4rem;font:11px -apple-system,"Segoe UI",Roboto,"Noto Sans","DejaVu Sans",Arial,sans-serif}
svg .material{fill:#edf1f6;stroke:#8e9aa8}
svg .part-block,svg .lane-block{fill:#3c6db4}
svg .break{fill:url(#hatch-break);stroke:#8e9aa8}
svg .hatch-break{fill:#8e9aa8}
svg .hatch-fail{fill:#b3261e}
svg .hatch-warn{fill:#b86e00}
svg .tick{stroke:#d3d8de}
svg .tick.minor{stroke:#8e9aa8}
svg .tick-label{fill:#3a3a3a}
svg .lane-label{fill:#1c1c1c}
svg .mark{stroke:#6a3d9a;stroke-width:3}
svg .lane-mark{fill:#6a3d9a;stroke:#6a3d9a;stroke-width:3}
svg .material-end{stroke:#1c1c1c;stroke-width:2}
svg .problem.fail{stroke:#b3261e;stroke-width:3}
svg .problem.warn{stroke:#b86e00;stroke-width:3}
svg .problem-area.fail{fill:url(#hatch-fail);stroke:#b3261e;stroke-width:2}
svg .problem-area.warn{fill:url(#hatch-warn);stroke:#b86e00;stroke-width:2}
svg .cut{stroke-dasharray:4 2}
.legend{font-size:.9em;color:#3a3a3a}
.legend span{display:inline-block;margin-right:1rem}
.swatch{display:inline-block;width:.9em;height:.9em;vertical-align:-.1em;margin-right:.3em;border:1px solid #8e9aa8}
.swatch.part{background:#3c6db4}.swatch.break{background:repeating-linear-gradient(45deg,#8e9aa8 0 2px,#fff 2px 4px)}
.swatch.mark{background:#6a3d9a}.swatch.fail{background:repeating-linear-gradient(45deg,#b3261e 0 3px,#fff 3px 6px)}
footer{margin-top:2rem;font-size:.85em;color:#555}
@media (max-width:40em){
body{padding:0 .6rem 1.5rem;font-size:14px}
.banner .verdict{font-size:1.6rem}
table.stack thead{display:none}
table.stack tr{display:block;border-bottom:1px solid #cfcfcf;padding:.3rem 0}
table.stack td{display:block;border:0;padding:.05rem .3rem}
table.stack td[data-label]::before{content:attr(data-label) ": ";font-weight:600}
table.stack td:empty{display:none}
table.stack td.num{display:inline-block;text-align:left;margin-right:.8rem}
table.properties th,table.properties td{display:block;width:auto;border:0;padding:.05rem .3rem}
table.properties tr{display:block;border-bottom:1px solid #e3e3e3;padding:.2rem 0}
svg .tick-label.odd{display:none}
}
@media print{
body{max-width:none;padding:0;font-size:10pt}
.banner,tr.fail,tr.warn,svg.timeline,.swatch{-webkit-print-color-adjust:exact;print-color-adjust:exact}
h2{break-after:avoid}
tr,svg.timeline{break-inside:avoid}
pre.xml{max-height:none;overflow:visible}
a{color:inherit;text-decoration:none}
}
)css";

} // namespace

std::string_view VerdictClass(Verdict v)
{
    // With no default label, a compiler that warns about unhandled enumerators can point at a
    // verdict added later. Until it has a case, such a verdict comes out as "pass", in green.
    switch (v) {
    case Verdict::Fail: return "fail";
    case Verdict::Warn: return "warn";
    case Verdict::NotJudged: return "notjudged";
    case Verdict::Note: return "note";
    case Verdict::Pass: break;
    }
    return "pass";
}

// Adds to whatever out already holds. scriptHash is copied unescaped into a quoted attribute, so
// it has to be a bare hash source, such as sha256- and its base64 digest, without quotes of its
// own.
void AppendHtmlHead(std::string& out, std::string_view title, std::string_view scriptHash)
{
    // The character set stands early because browsers look for it near the start. The policy
    // precedes the style element, since a policy in a meta element governs what follows it. Its
    // content attribute stays open here so that one more directive can join.
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           // Nothing is fetched and nothing runs: a text from the file can never become code, and
           // the page reads the same from a mail attachment with no network.
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
           "base-uri 'none'; form-action 'none'";
    // Without a script-src directive browsers fall back to default-src 'none', which blocks
    // scripts. The single quotes are part of the policy's syntax. The hash covers the exact script
    // text, so one changed byte stops the script from running.
    if (!scriptHash.empty()) {
        out += "; script-src '";
        out += scriptHash;
        out += "'";
    }
    out += "\">\n";
    out += kGeneratorMeta;
    out += "\n<title>";
    // Escaped so that a closing title tag within the title cannot end the element early.
    AppendHtmlText(out, title);
    out += "</title>\n<style>";
    // Goes in raw, because browsers decode no character references inside a style element: escaped
    // quotes would break the font lists. Fills such as url(#hatch-fail) refer to ids that the
    // page's own SVG has to define.
    out += kStyle;
    out += "</style>\n</head>\n<body>\n";
}

void AppendHtmlFoot(std::string& out, std::string_view generator)
{
    out += "<footer>Checked by ";
    // An empty generator gives "Checked by mxfxmp."; the full stop is added below.
    AppendHtmlText(out, generator.empty() ? std::string_view("mxfxmp") : generator);
    out += ".</footer>\n</body>\n</html>\n";
}

} // namespace mxfxmp::check
