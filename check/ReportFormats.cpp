/*
 * Turns a format name into a ReportFormat and routes a report to the writer for it. FormatReport
 * gives one file's piece only; the strings from FramingOf go around and between the pieces to make
 * a whole document, so both switches must agree on each format.
 */
#include "check/ReportFormats.hpp"

#include "check/ReportCsv.hpp"
#include "check/ReportJUnit.hpp"
#include "check/ReportJson.hpp"
#include "check/ReportText.hpp"

namespace mxfxmp::check {

std::optional<ReportFormat> ParseReportFormat(std::string_view name)
{
    // The match is exact, so "JSON" gives nothing.
    if (name == "text")
        return ReportFormat::Text;
    if (name == "json")
        return ReportFormat::Json;
    if (name == "junit")
        return ReportFormat::JUnit;
    if (name == "csv")
        return ReportFormat::Csv;
    return std::nullopt;
}

std::string_view ReportFormatNames() { return "text, json, junit, csv"; }

ReportFraming FramingOf(ReportFormat format)
{
    switch (format) {
    case ReportFormat::Text: return {};
    // The comma between two elements has to come from here, since FormatReport cannot know whether
    // another report follows.
    case ReportFormat::Json: return {"[\n", ",\n", "\n]\n", "[]\n"};
    case ReportFormat::JUnit: return {JUnitBegin(), "", JUnitEnd(), JUnitBegin() + JUnitEnd()};
    case ReportFormat::Csv: return {CsvHeader(), "", "", CsvHeader()};
    }
    return {};
}

std::string FormatReport(const CheckReport& report, ReportFormat format, const ReportOptions& options)
{
    switch (format) {
    case ReportFormat::Text: return FormatCheckText(report, {options.listPasses});
    case ReportFormat::Json: {
        // An element of the top-level array the framing writes.
        std::string out;
        out.reserve(32 * 1024);
        out += "  ";
        WriteCheckJson(report, out, 1);
        return out;
    }
    case ReportFormat::JUnit: return FormatJUnitSuite(report, options.strict);
    case ReportFormat::Csv: return FormatCsvRows(report);
    }
    return {};
}

} // namespace mxfxmp::check
