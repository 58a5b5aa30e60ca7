// Reading the plug-in's reports and saying what they state.

#include "host/ReportText.hpp"

namespace mxfxmp::host {

namespace {

constexpr std::string_view kReportHeader = "mxfxmp-report 1";

// Takes off carriage returns and spaces at the end only. The newline is already gone, since
// ParseReport cuts the text there.
std::string_view TrimLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    return line;
}

// The phrase and its value appear together or not at all, so callers can append the result without
// asking whether the report has the key.
std::string Detail(const ReportFields& report, std::string_view key, std::string_view text)
{
    const auto value = report.Value(key);
    return value ? std::string(text) + *value : std::string();
}

// "(12 bytes written; file size 10 -> 20 bytes)", parts the report lacks left out.
std::string Figures(const ReportFields& report)
{
    std::vector<std::string> parts;
    if (auto written = report.Value("bytes-written"))
        parts.push_back(*written + " bytes written");
    const auto before = report.Value("file-size-before");
    const auto after = report.Value("file-size-after");
    // The sizes are compared as text and mentioned only when the report gives both and they
    // differ.
    if (before && after && *before != *after)
        parts.push_back("file size " + *before + " -> " + *after + " bytes");
    // A single copy is the plain case and goes unmentioned.
    if (auto copies = report.Value("copies"); copies && *copies != "1")
        parts.push_back(*copies + " copies");
    std::string text;
    // The first part opens the bracket and later ones follow a semicolon. With no parts the text
    // stays empty, and then no closing bracket is added either.
    for (const auto& part : parts)
        text += (text.empty() ? " (" : "; ") + part;
    return text.empty() ? text : text + ")";
}

std::string Where(const ReportFields& report)
{
    // Partition and offset are independent: a report with both gives " in the header partition at
    // offset 4096", one with neither gives an empty text.
    const auto partition = report.Value("partition");
    std::string text = partition ? " in the " + *partition + " partition" : std::string();
    return text + Detail(report, "offset", " at offset ");
}

} // namespace

std::optional<std::string> ReportFields::Value(std::string_view key) const
{
    // With a repeated key the first one sent wins; Values returns them all.
    for (const auto& [name, value] : fields)
        if (name == key)
            return value;
    return std::nullopt;
}

std::vector<std::string> ReportFields::Values(std::string_view key) const
{
    std::vector<std::string> values;
    for (const auto& [name, value] : fields)
        if (name == key)
            values.push_back(value);
    return values;
}

std::optional<ReportFields> ParseReport(const PluginNotice& notice)
{
    std::string_view text = notice.message;
    // A message without a newline is all header: firstEnd is npos, substr takes the whole text,
    // and the result is a report without fields rather than nothing.
    const std::size_t firstEnd = text.find('\n');
    if (TrimLineEnd(text.substr(0, firstEnd)) != kReportHeader)
        return std::nullopt;
    ReportFields report;
    report.code = notice.code;
    text = firstEnd == std::string_view::npos ? std::string_view() : text.substr(firstEnd + 1);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = TrimLineEnd(text.substr(0, end));
        // The text moves on before the line is examined, so skipping a line below cannot stall the
        // loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Only the first ": " divides, so "cause: item: too long" gives the key "cause" and the
        // value "item: too long". A key sent with an empty value is skipped: trimming turns
        // "cause: " into "cause:", which no longer holds the separator.
        const std::size_t colon = line.find(": ");
        if (colon == std::string_view::npos || colon == 0)
            continue; // a line this host does not understand
        // The line is a view into the notice's message; copying both halves into strings lets the
        // report outlive the notice.
        report.fields.emplace_back(std::string(line.substr(0, colon)), std::string(line.substr(colon + 2)));
    }
    return report;
}

std::vector<ReportFields> ReportsOf(const std::vector<PluginNotice>& notices, std::int32_t code)
{
    std::vector<ReportFields> reports;
    for (const auto& notice : notices) {
        if (notice.code != code)
            continue;
        // Notices with the right code but another form of message are left out without an error.
        if (auto report = ParseReport(notice))
            reports.push_back(std::move(*report));
    }
    return reports;
}

std::vector<std::string> DescribeUpdate(const ReportFields& report)
{
    // A missing result becomes an empty string, matches none of the named cases and ends up in the
    // last branch, which then says "stored". An unknown result is printed there as it was sent.
    const std::string result = report.Value("result").value_or("");
    std::vector<std::string> lines;
    // Decides the wording of the property lines at the end, so that a dry run does not claim
    // changes.
    const bool planned = result.rfind("planned-", 0) == 0;
    if (result == "in-place")
        lines.push_back("MXF file: AS-11 metadata rewritten in place" + Where(report) + Figures(report));
    else if (result == "footer")
        lines.push_back("MXF file: AS-11 metadata relocated into the footer partition" +
                        Detail(report, "offset", " at offset ") + Figures(report));
    else if (result == "unchanged")
        lines.push_back("MXF file: unchanged, its AS-11 metadata already held these values");
    else if (result == "not-maintained")
        lines.push_back("MXF file: no AS-11 metadata maintained here, left unchanged; only the sidecar was written");
    else if (result == "planned-in-place")
        lines.push_back("dry run: the AS-11 metadata would be rewritten in place" + Where(report) + Figures(report) +
                        "; nothing was written");
    else if (result == "planned-footer")
        lines.push_back("dry run: the AS-11 metadata would be relocated into the footer partition" + Figures(report) +
                        "; nothing was written");
    else if (result == "planned-unchanged")
        lines.push_back("dry run: the MXF file already holds these values; nothing was written");
    else
        lines.push_back("MXF file: " + (result.empty() ? std::string("stored") : result) + Figures(report));
    // The presence of this key marks an upload to the store. The other figures are optional: a
    // missing part count shows as "?", the rest as 0.
    if (const auto uploaded = report.Value("object-uploaded"))
        lines.push_back("S3 object: composed in the store from " + report.Value("object-parts").value_or("?") +
                        " parts: " + *uploaded + " bytes uploaded, " + report.Value("object-copied").value_or("0") +
                        " copied by the store, " + report.Value("object-downloaded").value_or("0") + " downloaded, " +
                        report.Value("object-requests").value_or("0") + " requests");
    // These lines follow the summary whatever the result was, one for each "changed" field in the
    // order sent.
    for (const auto& property : report.Values("changed"))
        lines.push_back((planned ? "  would change: " : "  changed: ") + property);
    return lines;
}

std::string DescribeRestore(const ReportFields& report)
{
    std::string text = "MXF file: rolled back to its previous metadata" + Figures(report);
    // The cause is added after the figures, and left out when the report gives none.
    if (auto cause = report.Value("cause"))
        text += "; " + *cause;
    return text;
}

std::string DescribeReadWarning(const ReportFields& report)
{
    // The offset is added only when the cause does not contain the word "offset"; without a cause,
    // the plain sentence is used even if the report has an offset.
    if (auto cause = report.Value("cause")) {
        std::string text = "its AS-11 metadata could not be decoded: " + *cause;
        // Where to look in the file, unless the cause says it already.
        if (const auto offset = report.Value("offset"); offset && cause->find("offset") == std::string::npos)
            text += " (offset " + *offset + ")";
        return text;
    }
    return "its AS-11 metadata could not be decoded; the packet lacks the AS-11 values";
}

} // namespace mxfxmp::host
