#include "mapping/AS11ItemCheck.hpp"

#include "mapping/AS11TextForms.hpp"
#include "mapping/ISO639Codes.hpp"

#include <algorithm>

namespace XMP_PLUGIN {

namespace Types = MXF::SDK::Types;

namespace {

std::string ListOf(std::span<const std::string_view> texts)
{
    std::string list;
    for (std::string_view text : texts)
        list += (list.empty() ? "\"" : ", \"") + std::string(text) + "\"";
    return list;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<std::string> TextRule(const AS11ItemRule& rule, const std::u16string& units)
{
    if (rule.textLimit != 0 && units.size() > rule.textLimit)
        return "longer than " + std::to_string(rule.textLimit) + " characters (" + std::to_string(units.size()) + ")";
    if (!rule.allowedTexts.empty() || rule.language != AS11LanguageRule::None) {
        // Every allowed text and code is ASCII; anything else is refused below as it stands.
        std::string ascii;
        for (char16_t unit : units)
            ascii += unit < 0x80 ? static_cast<char>(unit) : '?';
        if (!rule.allowedTexts.empty() &&
            std::find(rule.allowedTexts.begin(), rule.allowedTexts.end(), ascii) == rule.allowedTexts.end())
            return "not " + std::string(rule.note) + ": one of " + ListOf(rule.allowedTexts);
        if (rule.language == AS11LanguageRule::ISO6392 && !IsISO6392Code(ascii))
            return "not an ISO 639-2 language code such as \"eng\" (\"zxx\": no linguistic content)";
    }
    return std::nullopt;
}

std::optional<std::string> NumberRule(const AS11ItemRule& rule, std::int64_t number)
{
    if (!rule.namedValues.empty()) {
        if (AS11ValueName(rule, number).empty())
            return "not one of the allowed values: " + DescribeAllowedValues(rule);
        return std::nullopt;
    }
    if (rule.range && (number < rule.range->min || number > rule.range->max))
        return "outside " + DescribeAllowedValues(rule);
    return std::nullopt;
}

std::optional<std::string> TimestampRule(const Types::Timestamp& t)
{
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month))
        return std::string("not a date of the calendar");
    if (t.hour > 23 || t.minute > 59 || t.second > 59 || t.quarterMilliseconds > 249)
        return std::string("not a time of day");
    return std::nullopt;
}

} // namespace

std::optional<std::string> BrokenItemRule(const AS11ItemRule& rule, const Types::Value& value)
{
    if (const auto* text = value.getIf<Types::UTF16String>())
        return TextRule(rule, text->value());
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
            return std::string("not a picture ratio: both numbers must be above 0, as in 16:9");
        return std::nullopt;
    }
    if (const auto* v = value.getIf<Types::VersionType>()) {
        const std::string text = FormatVersion({v->major, v->minor});
        if (!rule.allowedTexts.empty() &&
            std::find(rule.allowedTexts.begin(), rule.allowedTexts.end(), text) == rule.allowedTexts.end())
            return "not " + std::string(rule.note) + ": one of " + ListOf(rule.allowedTexts);
        return std::nullopt;
    }
    if (const auto* t = value.getIf<Types::Timestamp>())
        return TimestampRule(*t);
    return std::nullopt;
}

} // namespace XMP_PLUGIN
