#pragma once
// Whether one item value keeps its row of the AS-11 item rules: text limits, language codes,
// named values, ranges, the shims this plug-in maintains, plausible ratios and dates. A store
// asks it of every value it changes; `mxfxmp check` of every value a file holds.

#include "mapping/AS11ItemRules.hpp"
#include "sdk/mxf/Types/Value.hpp"

#include <optional>
#include <string>

namespace XMP_PLUGIN {

// The rule the value breaks, in words ("longer than 127 characters (130)"), or nothing. A value
// of another type than the row's is not judged here (nothing).
std::optional<std::string> BrokenItemRule(const AS11ItemRule& rule, const MXF::SDK::Types::Value& value);

} // namespace XMP_PLUGIN
