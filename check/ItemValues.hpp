#pragma once
// One AS-11 item's value in the forms the checker needs: a number to judge, a line for people
// (enumerations by name, positions as timecodes) and a plain value for scripts.

#include "check/FileFacts.hpp"
#include "check/Timecode.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace mxfxmp::check {

// How the item is named in reports: "Core SeriesTitle", "UKDPP 3DType".
std::string ItemName(const XMP_PLUGIN::AS11ItemRule& rule);

// The value of a number, Boolean (0/1), position or length item; nothing for other types.
std::optional<std::int64_t> IntegerValue(const Value& value);

// The text of a text item, as UTF-16 units.
const std::u16string* TextValue(const Value& value);

// Timecode context of the file: where its timeline starts and how frames are counted.
struct TimelineClock {
    std::optional<std::int64_t> start; // frames
    TimecodeBase base;
};
TimelineClock ClockOf(const TimelineFacts& timeline);

// "EBU R 48: 2b (4)", "09:59:59:23 (frame 1)", "2019-11-28", "14/9", "true", text as it is.
std::string DisplayValue(const ItemFacts& item, const TimelineClock& clock);
std::string DisplayValue(const Value& value);

// The value as a script reads it: texts, versions ("1.1"), rationals ("14/9") and dates
// ("2019-11-28T00:00:00") as strings; numbers and Booleans as such.
using PlainValue = std::variant<std::monostate, bool, std::int64_t, std::string>;
PlainValue PlainValueOf(const Value& value);

std::string FormatRational(const Rational& r);
// A text on one line: line feeds, tabs and other control characters written as escapes.
std::string OneLine(std::string_view text);

// The length of the UTF-8 sequence at `at` and its code point, or 0 when the bytes there are
// none (overlong forms, surrogates and values past Unicode included).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at, char32_t& cp);
// The text with every byte that is no UTF-8 replaced by U+FFFD (file names on POSIX are bytes).
std::string ValidUtf8(std::string_view text);
bool IsValidUtf8(std::string_view text);
std::string FormatVersion(const VersionType& v);

} // namespace mxfxmp::check
