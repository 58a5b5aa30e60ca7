#pragma once
// Whether one item value keeps its row of the AS-11 item rules: text limits (in characters, that
// is code points), valid UTF-16, language codes, named values, ranges, the shims this plug-in
// maintains, plausible ratios and dates. The one judge of item values: a store asks it of every
// value it changes, `mxfxmp check` of every value a file holds.

#include "mapping/AS11ItemRules.hpp"
#include "sdk/mxf/Types/Value.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

// What a broken value breaks.
enum class AS11ItemFaultKind : std::uint8_t {
    Text,     // not valid UTF-16, or longer than its limit
    Language, // not an ISO 639-2 code
    Value,    // a number outside its range or named values, a ratio that is none, a shim not maintained
    Date,     // not a date (or time) of the calendar
};

struct AS11ItemFault {
    AS11ItemFaultKind kind = AS11ItemFaultKind::Value;
    std::string message; // "longer than 127 characters (130)"
};

// Who asks: a store also keeps to the shim names and version this plug-in maintains; a check
// leaves the shim to the file's profile.
enum class AS11ItemUse : std::uint8_t { Store, Check };

// The rule the value breaks, or nothing. A value of another type than the row's is not judged
// here (nothing).
std::optional<AS11ItemFault> JudgeItemValue(const AS11ItemRule& rule, const MXF::SDK::Types::Value& value,
                                            AS11ItemUse use = AS11ItemUse::Store);

// The message of JudgeItemValue for a store.
std::optional<std::string> BrokenItemRule(const AS11ItemRule& rule, const MXF::SDK::Types::Value& value);

// Characters of a UTF-16 text: code points, a surrogate pair counting once (an unpaired
// surrogate counts as one too).
std::size_t CountCharacters(std::u16string_view text);

// The index of the first unit that is half of a missing surrogate pair, or nothing.
std::optional<std::size_t> FindUnpairedSurrogate(std::u16string_view text);

} // namespace XMP_PLUGIN
