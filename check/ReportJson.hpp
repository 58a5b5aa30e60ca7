#pragma once
// `mxfxmp check --format json`: one file's check as a JSON object for scripts (shape
// "mxfxmp-check" 2, described in the README). New members may be added within a shape; a member
// that changes meaning or goes away gives a new shape number.

#include "check/CheckReport.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace mxfxmp::check {

inline constexpr const char* kCheckJsonShape = "mxfxmp-check";
inline constexpr int kCheckJsonShapeVersion = 2;

// The report's object appended to `out`, its lines indented for nesting `depth` (1: an element
// of the top-level array).
void WriteCheckJson(const CheckReport& report, std::string& out, std::size_t depth);

// The same, parsed (for tests and tools that look inside).
nlohmann::ordered_json CheckReportJson(const CheckReport& report);

} // namespace mxfxmp::check
