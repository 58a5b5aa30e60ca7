/*
 * Judges one item value against its rule row and words the fault for a report. JudgeItemValue
 * dispatches on the type the value holds, not on the type named in the rule, and hands texts,
 * numbers and timestamps to a helper each; ratios and versions are judged in place. The first
 * broken rule ends the judgement, so a value yields one fault at most. The use matters for allowed
 * texts alone: a store enforces them, a check skips them. Nothing is changed and no state is kept.
 */
#include "mapping/AS11ItemCheck.hpp"

#include "mapping/AS11TextForms.hpp"
#include "mapping/ISO639Codes.hpp"

#include <algorithm>

namespace XMP_PLUGIN {

namespace Types = MXF::SDK::Types;

namespace {

// Quotes each text and joins them with commas, so a note can end in: one of "a", "b". An empty
// span gives an empty text.
std::string ListOf(std::span<const std::string_view> texts)
{
    std::string list;
    for (std::string_view text : texts)
        list += (list.empty() ? "\"" : ", \"") + std::string(text) + "\"";
    return list;
}

// Century years are leap years when 400 divides them: 2000 is one, 1900 is not.
bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be 1 to 12, because it indexes the table unchecked; 0 or 13 would read
// outside it.
int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsHigh(char16_t u) { return u >= 0xd800 && u <= 0xdbff; }
bool IsLow(char16_t u) { return u >= 0xdc00 && u <= 0xdfff; }

using Fault = std::optional<AS11ItemFault>;

Fault Broken(AS11ItemFaultKind kind, std::string message)
{
    return AS11ItemFault{kind, std::move(message)};
}

// Pairing is checked first, so the later count runs on well-formed text and the message can name
// the damaged unit. Length comes next, then the shim texts, then the language.
Fault TextRule(const AS11ItemRule& rule, const std::u16string& units, AS11ItemUse use)
{
    if (const auto at = FindUnpairedSurrogate(units))
        return Broken(AS11ItemFaultKind::Text,
                      "not valid UTF-16: unit " + std::to_string(*at) + " is half of a surrogate pair");
    const std::size_t characters = CountCharacters(units);
    // A limit of 0 means no limit, as in the language rows, where the code check decides instead.
    if (rule.textLimit != 0 && characters > rule.textLimit)
        return Broken(AS11ItemFaultKind::Text, "longer than " + std::to_string(rule.textLimit) + " characters (" +
                                                   std::to_string(characters) + ")");
    const bool shims = use == AS11ItemUse::Store && !rule.allowedTexts.empty();
    if (shims || rule.language != AS11LanguageRule::None) {
        // Every allowed text and code is ASCII; anything else is refused below as it stands.
        std::string ascii;
        // No allowed text holds a question mark, so a unit from 0x80 up, replaced by one, cannot
        // make a shim name match.
        for (char16_t unit : units)
            ascii += unit < 0x80 ? static_cast<char>(unit) : '?';
        if (shims && std::find(rule.allowedTexts.begin(), rule.allowedTexts.end(), ascii) == rule.allowedTexts.end())
            return Broken(AS11ItemFaultKind::Value, "not " + std::string(rule.note) + ": one of " + ListOf(rule.allowedTexts));
        if (rule.language == AS11LanguageRule::ISO6392 && !IsISO6392Code(ascii))
            return Broken(AS11ItemFaultKind::Language,
                          "not an ISO 639-2 language code such as \"eng\" (\"zxx\": no linguistic content)");
    }
    return std::nullopt;
}

// Named values take precedence, and a range is not looked at when they exist. With the values 0, 1
// and 2, the number 3 is refused.
Fault NumberRule(const AS11ItemRule& rule, std::int64_t number)
{
    if (!rule.namedValues.empty()) {
        // An empty name means "not found", so a named value must never be given an empty name in
        // the table.
        if (AS11ValueName(rule, number).empty())
            return Broken(AS11ItemFaultKind::Value, "not one of the allowed values: " + DescribeAllowedValues(rule));
        return std::nullopt;
    }
    if (rule.range && (number < rule.range->min || number > rule.range->max))
        return Broken(AS11ItemFaultKind::Value, "outside " + DescribeAllowedValues(rule));
    return std::nullopt;
}

Fault TimestampRule(const Types::Timestamp& t)
{
    // The month test stands before DaysInMonth and short-circuits, which keeps the table index in
    // range. 29 February 2023 fails here because 29 is above 28.
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month))
        return Broken(AS11ItemFaultKind::Date, "not a date of the calendar");
    // The last field counts steps of 4 ms, so 249 is 996 ms, the last step within a second.
    if (t.hour > 23 || t.minute > 59 || t.second > 59 || t.quarterMilliseconds > 249)
        return Broken(AS11ItemFaultKind::Date, "not a time of day");
    return std::nullopt;
}

} // namespace

std::size_t CountCharacters(std::u16string_view text)
{
    std::size_t characters = 0;
    // A pair advances the index twice but the count once: the units 0041 D83D DE00 give 2
    // characters.
    for (std::size_t i = 0; i < text.size(); ++i, ++characters)
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]))
            ++i;
    return characters;
}

// Steps over whole pairs, so a low half met by the loop has no high half before it. The units 0041
// DC00 give index 1, and D800 0041 gives index 0.
std::optional<std::size_t> FindUnpairedSurrogate(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]))
            ++i;
        else if (IsHigh(text[i]) || IsLow(text[i]))
            return i;
    }
    return std::nullopt;
}

std::optional<AS11ItemFault> JudgeItemValue(const AS11ItemRule& rule, const Types::Value& value, AS11ItemUse use)
{
    if (const auto* text = value.getIf<Types::UTF16String>())
        return TextRule(rule, text->value(), use);
    if (const auto* v = value.getIf<Types::UInt8>())
        return NumberRule(rule, v->value());
    if (const auto* v = value.getIf<Types::UInt16>())
        return NumberRule(rule, v->value());
    if (const auto* v = value.getIf<Types::Position>())
        return NumberRule(rule, v->value());
    if (const auto* v = value.getIf<Types::Length>())
        return NumberRule(rule, v->value());
    if (const auto* r = value.getIf<Types::Rational>()) {
        if (r->numerator <= 0 || r->denominator <= 0)
            return Broken(AS11ItemFaultKind::Value, "not a picture ratio: both numbers must be above 0, as in 16:9");
        return std::nullopt;
    }
    if (const auto* v = value.getIf<Types::VersionType>()) {
        // Versions are compared in their text form, so the allowed versions must be written just
        // as FormatVersion writes them.
        const std::string text = FormatVersion({v->major, v->minor});
        if (use == AS11ItemUse::Store && !rule.allowedTexts.empty() &&
            std::find(rule.allowedTexts.begin(), rule.allowedTexts.end(), text) == rule.allowedTexts.end())
            return Broken(AS11ItemFaultKind::Value, "not " + std::string(rule.note) + ": one of " + ListOf(rule.allowedTexts));
        return std::nullopt;
    }
    if (const auto* t = value.getIf<Types::Timestamp>())
        return TimestampRule(*t);
    // Types without a rule of their own, Boolean among them, end here with no fault.
    return std::nullopt;
}

std::optional<std::string> BrokenItemRule(const AS11ItemRule& rule, const Types::Value& value)
{
    auto fault = JudgeItemValue(rule, value, AS11ItemUse::Store);
    if (!fault)
        return std::nullopt;
    return std::move(fault->message);
}

} // namespace XMP_PLUGIN
