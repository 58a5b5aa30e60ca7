#pragma once
// The formats a check report is written in, each from the report model alone, and how a run over
// many files frames them.

#include "check/CheckReport.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace mxfxmp::check {

enum class ReportFormat : std::uint8_t { Text, Json, JUnit, Csv };

// "text", "json", "junit", "csv"; nothing for another name.
std::optional<ReportFormat> ParseReportFormat(std::string_view name);
std::string_view ReportFormatNames(); // "text, json, junit, csv"

// What stands before the first file's report, between two and after the last; `empty` instead
// when no file gave a report.
struct ReportFraming {
    std::string begin, separator, end, empty;
};
ReportFraming FramingOf(ReportFormat format);

struct ReportOptions {
    bool listPasses = false; // text: every PASS, not only their count
    bool strict = false;     // junit: a WARN is a failure
};

std::string FormatReport(const CheckReport& report, ReportFormat format, const ReportOptions& options);

} // namespace mxfxmp::check
