#pragma once
// `mxfxmp check --json`: one file's check as a JSON object for scripts (shape "mxfxmp-check" 1,
// described in the README). New members may be added within a shape; a member that changes
// meaning or goes away gives a new shape number.

#include "check/CheckFile.hpp"

#include <nlohmann/json.hpp>

namespace mxfxmp::host {

inline constexpr const char* kCheckJsonShape = "mxfxmp-check";
inline constexpr int kCheckJsonShapeVersion = 1;

nlohmann::ordered_json CheckResultJson(const check::CheckResult& result);

} // namespace mxfxmp::host
