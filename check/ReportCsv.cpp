/*
 * Writes one row per finding, each repeating the file's path and overall verdict, so a report
 * without findings gives no rows. The header is a separate function, which lets the rows of many
 * files follow a single header.
 */
#include "check/ReportCsv.hpp"

#include "check/ItemValues.hpp"

namespace mxfxmp::check {

namespace {

// A field, quoted when it holds a comma, a quote or a line break (quotes doubled).
std::string Field(std::string_view raw)
{
    const std::string text = ValidUtf8(raw);
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    // For example a"b,c becomes "a""b,c".
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string CsvHeader() { return "file,result,profile,rule,block,verdict,item,value,asks,message\r\n"; }

std::string FormatCsvRows(const CheckReport& report)
{
    std::string out;
    const std::string file = Field(report.facts.path);
    const std::string result(VerdictName(report.Overall()));
    for (const Finding& f : report.findings) {
        // The ten columns must keep the order of CsvHeader.
        out += file + "," + result + "," + Field(f.profile) + "," + Field(f.rule) + "," + Field(f.block) + "," +
               std::string(VerdictName(f.verdict)) + "," + Field(f.item) + "," + Field(f.value) + "," + Field(f.asks) +
               "," + Field(f.message) + "\r\n";
    }
    return out;
}

} // namespace mxfxmp::check
