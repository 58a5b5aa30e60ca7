/*
 * Writes one report as a JUnit test suite in which each finding is a test case and its verdict
 * decides the child element. Values from the report pass through XmlEscape, by way of Attribute or
 * directly in element text, so that paths and messages cannot break the markup. JUnitBegin and
 * JUnitEnd supply the outer element that the suites must stand between.
 */
#include "check/ReportJUnit.hpp"

#include "check/ItemValues.hpp"
#include "check/ReportText.hpp"

namespace mxfxmp::check {

namespace {

// The characters XML 1.0 permits. Any other, such as 0x1b, makes the document ill-formed even when
// written as a numeric reference, so it has to be replaced rather than escaped.
bool XmlAllows(char32_t cp)
{
    return cp == 0x9 || cp == 0xa || cp == 0xd || (cp >= 0x20 && cp <= 0xd7ff) || (cp >= 0xe000 && cp <= 0xfffd) ||
           (cp >= 0x10000 && cp <= 0x10ffff);
}

std::string Attribute(std::string_view name, std::string_view value)
{
    return " " + std::string(name) + "=\"" + XmlEscape(value) + "\"";
}

} // namespace

std::string XmlEscape(std::string_view raw)
{
    const std::string text = ValidUtf8(raw);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t n = Utf8SequenceLength(text, i, cp); // never 0: the text is UTF-8 now
        const std::string_view sequence = std::string_view(text).substr(i, n);
        i += n;
        if (!XmlAllows(cp)) {
            // U+FFFD in UTF-8, the replacement character, so that a forbidden character still
            // leaves a visible trace.
            out += "\xEF\xBF\xBD";
            continue;
        }
        switch (cp) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // A parser turns a literal line break or tab in an attribute value into a space; the
        // references keep them.
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out.append(sequence); break;
        }
    }
    return out;
}

std::string JUnitBegin()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"mxfxmp check\">\n";
}

std::string JUnitEnd() { return "</testsuites>\n"; }

std::string FormatJUnitSuite(const CheckReport& report, bool strict)
{
    const VerdictCounts& n = report.counts;
    const std::size_t tests = report.findings.size();
    // Must equal the number of failure elements written below: with 2 FAIL and 3 WARN it is 2, or
    // 5 when strict.
    const std::size_t failures = n.fail + (strict ? n.warn : 0);
    std::string out = "  <testsuite" + Attribute("name", report.facts.path) + Attribute("tests", std::to_string(tests)) +
                      Attribute("failures", std::to_string(failures)) + Attribute("errors", "0") +
                      Attribute("skipped", std::to_string(n.notJudged)) + ">\n";
    out += "    <properties>\n      <property" + Attribute("name", "result") +
           Attribute("value", VerdictName(report.Overall())) + "/>\n";
    for (const JudgedProfile& j : report.profiles)
        out += "      <property" + Attribute("name", "profile") + Attribute("value", j.profile->name) + "/>\n";
    // A fatal problem with the file shows up as this property only; the errors count above stays
    // 0.
    if (!report.facts.fatal.empty())
        out += "      <property" + Attribute("name", "error") + Attribute("value", report.facts.fatal) + "/>\n";
    out += "    </properties>\n";
    for (const Finding& f : report.findings) {
        std::string name = f.rule + ": " + f.item;
        // Without the profile, the same rule and item judged under two profiles would give two
        // cases of one name.
        if (!f.profile.empty())
            name += " [" + f.profile + "]";
        out += "    <testcase" + Attribute("classname", report.facts.path) + Attribute("name", name) + ">";
        const std::string text = FindingText(f);
        switch (f.verdict) {
        case Verdict::Fail:
            out += "\n      <failure" + Attribute("type", "FAIL") + Attribute("message", text) + ">" + XmlEscape(text) +
                   "</failure>\n    ";
            break;
        case Verdict::Warn:
            if (strict)
                out += "\n      <failure" + Attribute("type", "WARN") + Attribute("message", text) + ">" + XmlEscape(text) +
                       "</failure>\n    ";
            else
                out += "\n      <system-out>WARN " + XmlEscape(text) + "</system-out>\n    ";
            break;
        case Verdict::NotJudged:
            out += "\n      <skipped" + Attribute("message", text) + "/>\n    ";
            break;
        case Verdict::Note:
            out += "\n      <system-out>NOTE " + XmlEscape(text) + "</system-out>\n    ";
            break;
        // A pass has no child element, so its test case opens and closes on one line.
        case Verdict::Pass: break;
        }
        out += "</testcase>\n";
    }
    out += "  </testsuite>\n";
    return out;
}

} // namespace mxfxmp::check
