/*
 * Turns one typed MXF value into the single packet write that carries it. ConvertForImport picks
 * the case by kind, asks the value for the one MXF type that kind expects, and lets a small
 * builder fill the operation and the matching field. A value of another type gives no write, so
 * the caller must tell an absent result from an empty text. Nothing here touches the packet or
 * keeps state, and the order of calls does not matter.
 */
#include "mapping/AS11ImportValue.hpp"

#include "mapping/AS11ItemValue.hpp"
#include "mapping/AS11TextForms.hpp"
#include "sdk/mxf/Utils/StringConversion.hpp"

namespace XMP_PLUGIN {

namespace {

namespace Types = MXF::SDK::Types;
using Op = AS11PropertyWrite::Op;

AS11PropertyWrite TextWrite(std::string text)
{
    AS11PropertyWrite w;
    w.op = Op::Text;
    w.text = std::move(text);
    return w;
}

AS11PropertyWrite NumberWrite(Op op, std::int64_t number)
{
    AS11PropertyWrite w;
    w.op = op;
    w.number = number;
    return w;
}

AS11PropertyWrite DateWrite(std::int32_t year, std::int32_t month, std::int32_t day)
{
    AS11PropertyWrite w;
    w.op = Op::Date;
    w.date.year = year;
    w.date.month = month;
    w.date.day = day;
    return w;
}

std::optional<std::string> TextOf(const Types::Value& value)
{
    const auto* text = value.getIf<Types::UTF16String>();
    if (text == nullptr)
        return std::nullopt;
    // One damaged unit must not cost the packet the text, or the import every other value.
    return MXF::SDK::Utils::Utf16ToUtf8(ReplaceInvalidUnits(text->value()));
}

} // namespace

std::optional<AS11PropertyWrite> ConvertForImport(AS11ValueKind kind, const Types::Value& value)
{
    switch (kind) {
    case AS11ValueKind::Text:
    case AS11ValueKind::Language:
    case AS11ValueKind::AudioLanguage:
        if (auto text = TextOf(value))
            return TextWrite(std::move(*text));
        return std::nullopt;
    case AS11ValueKind::Boolean:
        if (const auto* b = value.getIf<Types::Boolean>()) {
            AS11PropertyWrite w;
            w.op = Op::Bool;
            w.flag = b->value();
            return w;
        }
        return std::nullopt;
    case AS11ValueKind::UInt8:
        if (const auto* v = value.getIf<Types::UInt8>())
            return NumberWrite(Op::Int32, v->value());
        return std::nullopt;
    case AS11ValueKind::UInt16:
        // An unsigned 16-bit number reaches at most 65535, so the signed 32-bit operation holds it
        // without loss.
        if (const auto* v = value.getIf<Types::UInt16>())
            return NumberWrite(Op::Int32, v->value());
        return std::nullopt;
    case AS11ValueKind::Position:
        // Positions need the 64-bit operation: a frame count above 2147483647 would not fit Int32.
        if (const auto* v = value.getIf<Types::Position>())
            return NumberWrite(Op::Int64, v->value());
        return std::nullopt;
    case AS11ValueKind::Rational:
        if (const auto* r = value.getIf<Types::Rational>())
            return TextWrite(FormatRational({r->numerator, r->denominator}));
        return std::nullopt;
    case AS11ValueKind::Date:
        // The time of day in the timestamp is dropped; year, month and day alone go into the
        // write.
        if (const auto* t = value.getIf<Types::Timestamp>())
            return DateWrite(t->year, t->month, t->day);
        return std::nullopt;
    case AS11ValueKind::Year:
        // Month and day 0 mark a year alone: 2014 becomes the date 2014, 0, 0, not 1 January.
        if (const auto* v = value.getIf<Types::UInt16>())
            return DateWrite(v->value(), 0, 0);
        return std::nullopt;
    case AS11ValueKind::TextList:
        if (auto text = TextOf(value)) {
            AS11PropertyWrite w;
            w.op = Op::TextList;
            // One text item holds the whole list, so it is split here; the write then replaces the
            // packet's array.
            w.items = SplitTextList(*text);
            return w;
        }
        return std::nullopt;
    case AS11ValueKind::Version:
        if (const auto* v = value.getIf<Types::VersionType>())
            return TextWrite(FormatVersion({v->major, v->minor}));
        return std::nullopt;
    }
    // Reached when kind holds a number outside the listed enumerators, since each case returns by
    // itself.
    return std::nullopt;
}

} // namespace XMP_PLUGIN
