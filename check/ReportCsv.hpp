#pragma once
// `mxfxmp check --format csv`: one row per file and verdict (RFC 4180), a header row first.

#include "check/CheckReport.hpp"

#include <string>

namespace mxfxmp::check {

std::string CsvHeader();
std::string FormatCsvRows(const CheckReport& report);

} // namespace mxfxmp::check
