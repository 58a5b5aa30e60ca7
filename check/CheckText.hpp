#pragma once
// The check report for people: what the file holds, then the verdicts.

#include "check/CheckFile.hpp"

#include <string>

namespace mxfxmp::check {

struct TextReportOptions {
    bool listPasses = false; // every PASS verdict, not only their count
};

std::string FormatCheckText(const CheckResult& result, const TextReportOptions& options);

// A text on one line: line feeds, tabs and other control characters written as escapes.
std::string OneLine(std::string_view text);

} // namespace mxfxmp::check
