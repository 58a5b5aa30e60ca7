#pragma once
// The check report for people: a one-line verdict, what the file holds, then the verdicts, the
// FAILs and WARNs first.

#include "check/CheckReport.hpp"

#include <string>

namespace mxfxmp::check {

struct TextReportOptions {
    bool listPasses = false; // every PASS verdict, not only their count
};

std::string FormatCheckText(const CheckReport& report, const TextReportOptions& options);

// A verdict in a line: "ITEM = VALUE: what is wrong (BLOCK)", with ", PROFILE" after the block
// when asked; what the rule asks stands for a message that is empty.
std::string FindingText(const Finding& finding, bool withProfile = false);

} // namespace mxfxmp::check
