/*
 * Reads AS-11 item values from a metadata element, compares them with what a packet asks for and
 * prints them for reports. ItemValue yields a typed value or nothing; HoldsSameValue and
 * ShowItemValue then work on such values by the property's kind. Both clean texts with
 * ReplaceInvalidUnits first, so a damaged file text and the cleaned text a packet holds for it
 * count as equal. No state is kept between calls, and the element is only read.
 */
#include "mapping/AS11ItemValue.hpp"

#include "mapping/AS11ImportValue.hpp"
#include "mapping/AS11TextForms.hpp"
#include "sdk/mxf/Utils/StringConversion.hpp"

#include <cstdio>

namespace XMP_PLUGIN {

namespace Types = MXF::SDK::Types;

namespace {

// Widens a wrapped integer to 64 signed bits, so that equal numbers of different widths compare
// equal. A value whose type has no rep_type leaves the result empty.
std::optional<std::int64_t> Number(const Types::Value& value)
{
    std::optional<std::int64_t> number;
    std::visit(
        [&number](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (requires { typename V::rep_type; }) {
                // An unsigned 64-bit type is left out, because its upper half does not fit a
                // signed 64-bit number.
                if constexpr (std::is_signed_v<typename V::rep_type> || sizeof(typename V::rep_type) < 8)
                    number = static_cast<std::int64_t>(v.value());
            }
        },
        value.variant());
    return number;
}

std::optional<std::u16string> Utf16TextOf(const Types::Value& value)
{
    const auto* text = value.getIf<Types::UTF16String>();
    if (!text)
        return std::nullopt;
    return ReplaceInvalidUnits(text->value());
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

// Replaces unit for unit, so the result is as long as the input: D800 0041 becomes FFFD 0041.
std::u16string ReplaceInvalidUnits(std::u16string_view units)
{
    std::u16string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // A valid pair is copied whole and the index moves past its second half. A high surrogate
        // at the very end fails the length test and falls through to the replacement.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            text += u;
            text += units[++i];
        } else if ((u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFE || u == 0xFFFF ||
                   (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')) {
            text += u'\uFFFD';
        } else {
            text += u;
        }
    }
    return text;
}

std::optional<Types::Value> ItemValue(const MXF::SDK::Metadata::SimpleElement* element)
{
    if (element == nullptr || !element->hasValue())
        return std::nullopt;
    try {
        return *element->value();
    } catch (...) {
        // Kept: the item's bytes (decoded metadata, nothing read here) are no value of its kind;
        // an odd-length text is mended below, anything else shows as absent.
    }
    const auto bytes = element->bytes();
    // An odd length also means at least one byte, so taking one off below cannot underflow.
    if (element->kind() != Types::ValueKind::kUTF16String || bytes.size() % 2 == 0)
        return std::nullopt;
    try {
        const Types::Value even = Types::DecodeValue(Types::ValueKind::kUTF16String, bytes.first(bytes.size() - 1));
        const auto& text = even.getIf<Types::UTF16String>();
        if (text == nullptr)
            return std::nullopt;
        // A text that already ended at its terminator does not need the stray byte, so no U+FFFD
        // is added.
        if (text->terminated())
            return even;
        // Five bytes without a terminator give two decoded units and one U+FFFD in place of the
        // fifth byte.
        return Types::Value(Types::UTF16String(text->value() + u'\uFFFD', false));
    } catch (...) {
        // Kept: not even the even part is text; the item counts as absent.
        return std::nullopt;
    }
}

bool HoldsEmptyText(const Types::Value& value)
{
    const auto* text = value.getIf<Types::UTF16String>();
    return text && text->value().empty();
}

bool HoldsSameValue(AS11ValueKind kind, const Types::Value& current, const Types::Value& requested, bool dateHasTime)
{
    switch (kind) {
    case AS11ValueKind::Text:
    case AS11ValueKind::Language:
    case AS11ValueKind::AudioLanguage: {
        const auto a = Utf16TextOf(current), b = Utf16TextOf(requested);
        // A value that is not a text gives nothing and never counts as the same, not even when
        // both sides lack one.
        return a && b && *a == *b;
    }
    case AS11ValueKind::TextList: {
        // The list the file's text reads as, joined again, against the packet's list.
        const auto a = Utf16TextOf(current), b = Utf16TextOf(requested);
        if (!a || !b)
            return false;
        // Splitting and joining brings the file's text to the form JoinTextList writes, so a
        // difference in layout alone is not reported as a change.
        const auto items = SplitTextList(MXF::SDK::Utils::Utf16ToUtf8(*a));
        const std::vector<std::optional<std::string>> listed(items.begin(), items.end());
        return JoinTextList(listed) == MXF::SDK::Utils::Utf16ToUtf8(*b);
    }
    case AS11ValueKind::Date: {
        const auto* a = current.getIf<Types::Timestamp>();
        const auto* b = requested.getIf<Types::Timestamp>();
        if (!a || !b)
            return false;
        // Without a time in the packet, a file date of 2015-06-30 10:15 matches a request for
        // 2015-06-30.
        if (dateHasTime)
            return *a == *b;
        return a->year == b->year && a->month == b->month && a->day == b->day;
    }
    case AS11ValueKind::Boolean:
    case AS11ValueKind::Rational:
    case AS11ValueKind::Version:
        return current == requested;
    case AS11ValueKind::UInt8:
    case AS11ValueKind::UInt16:
    case AS11ValueKind::Position:
    case AS11ValueKind::Year: {
        const auto a = Number(current), b = Number(requested);
        return a && b && *a == *b;
    }
    }
    return false;
}

std::string ShowItemValue(AS11ValueKind kind, const std::optional<Types::Value>& value)
{
    if (!value)
        return "(absent)";
    Types::Value shown = *value;
    // Texts are cleaned before the conversion, so one damaged unit does not make the whole value
    // unreadable.
    if (const auto text = Utf16TextOf(*value))
        shown = Types::UTF16String(*text);
    std::optional<AS11PropertyWrite> write;
    try {
        write = ConvertForImport(kind, shown);
    } catch (...) {
        // Kept: a value the packet could not show is shown as a number or "(unreadable)".
    }
    // Reached both when the conversion threw and when it returned nothing.
    if (!write) {
        // Totals the parts set may be of a neighbouring integer type.
        if (const auto n = Number(*value))
            return std::to_string(*n);
        return "(unreadable)";
    }
    switch (write->op) {
    case AS11PropertyWrite::Op::Text:
        return kind == AS11ValueKind::Rational || kind == AS11ValueKind::Version ? write->text : Quoted(write->text);
    case AS11PropertyWrite::Op::Bool:
        return write->flag ? "True" : "False";
    case AS11PropertyWrite::Op::Int32:
    case AS11PropertyWrite::Op::Int64:
        return std::to_string(write->number);
    case AS11PropertyWrite::Op::Date: {
        char text[32];
        // Month 0 marks a date that is a year alone: 2015 prints as "2015", not as "2015-00-00".
        if (write->date.month == 0)
            std::snprintf(text, sizeof text, "%04d", write->date.year);
        else
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", write->date.year, write->date.month, write->date.day);
        return text;
    }
    case AS11PropertyWrite::Op::TextList: {
        std::string list = "[";
        for (std::size_t i = 0; i < write->items.size(); ++i)
            list += (i ? ", " : "") + Quoted(write->items[i]);
        return list + "]";
    }
    }
    return "(unreadable)";
}

} // namespace XMP_PLUGIN
