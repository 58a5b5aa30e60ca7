/*
 * Turns what was read from the packet for one property into the typed MXF value of its element.
 * ConvertForExport picks the case for the kind, looks only at the reading that kind uses, and
 * gives nothing if that reading is missing or does not parse. Audio languages and text lists are
 * the exception, since they give a value even for an empty reading. No state is kept between
 * calls.
 */
#include "mapping/AS11ExportValue.hpp"

#include "mapping/AS11TextForms.hpp"
#include "sdk/mxf/Utils/StringConversion.hpp"

#include <limits>

namespace XMP_PLUGIN {

namespace {

namespace Types = MXF::SDK::Types;

// The "no linguistic content" code of ISO 639-2: an audio language element must name one.
constexpr const char* kNoLinguisticContent = "zxx";

Types::Value TextValue(std::string_view utf8)
{
    return Types::UTF16String(MXF::SDK::Utils::Utf8ToUtf16(utf8));
}

bool FitsByte(std::int32_t v)
{
    return v >= 0 && v <= 0xFF;
}

// A timestamp holds the year in 16 signed bits and the rest in bytes; a field that does not fit
// would be stored as a different date, so such a date is not written at all.
std::optional<Types::Value> TimestampOf(const AS11PacketDate& date)
{
    Types::Timestamp t;
    // Missing parts of a date come as 0 and get the earliest sensible value: a packet date of just
    // 2020 is stored as 2020-01-01.
    const std::int32_t year = date.year <= 0 ? 1900 : date.year;
    const std::int32_t month = date.month <= 0 ? 1 : date.month;
    const std::int32_t day = date.day <= 0 ? 1 : date.day;
    // The time fields have no default, so a negative hour, minute or second also means no value.
    // The year may go up to 32767.
    if (year > std::numeric_limits<std::int16_t>::max() || !FitsByte(month) || !FitsByte(day) ||
        !FitsByte(date.hour) || !FitsByte(date.minute) || !FitsByte(date.second))
        return std::nullopt;
    t.year = static_cast<std::int16_t>(year);
    t.month = static_cast<std::uint8_t>(month);
    t.day = static_cast<std::uint8_t>(day);
    t.hour = static_cast<std::uint8_t>(date.hour);
    t.minute = static_cast<std::uint8_t>(date.minute);
    t.second = static_cast<std::uint8_t>(date.second);
    t.quarterMilliseconds = 0;
    return Types::Value(t);
}

} // namespace

std::optional<Types::Value> ConvertForExport(AS11ValueKind kind, const AS11PacketReading& reading)
{
    switch (kind) {
    case AS11ValueKind::Text:
    case AS11ValueKind::Language:
        // An empty text counts as a value here and is written as such; only an absent one leaves
        // the element alone.
        if (reading.text)
            return TextValue(*reading.text);
        return std::nullopt;
    case AS11ValueKind::AudioLanguage:
        // Unlike plain text, an empty code is treated as if it were absent and replaced by the
        // fallback.
        if (reading.text && !reading.text->empty())
            return TextValue(*reading.text);
        return TextValue(kNoLinguisticContent);
    case AS11ValueKind::Boolean:
        if (reading.flag)
            return Types::Value(Types::Boolean(*reading.flag));
        return std::nullopt;
    case AS11ValueKind::UInt8:
        if (reading.int32)
            return Types::Value(Types::UInt8(static_cast<std::uint8_t>(*reading.int32 & 0xFF)));
        return std::nullopt;
    case AS11ValueKind::UInt16:
        if (reading.int32)
            return Types::Value(Types::UInt16(static_cast<std::uint16_t>(*reading.int32 & 0xFFFF)));
        return std::nullopt;
    case AS11ValueKind::Position:
        if (reading.int64)
            return Types::Value(Types::Position(*reading.int64));
        return std::nullopt;
    case AS11ValueKind::Rational:
        // Text that does not scan as a ratio gives no value, so the element is left alone instead
        // of receiving a made-up number.
        if (reading.text && !reading.text->empty())
            if (const auto r = ScanRational(*reading.text))
                return Types::Value(Types::Rational(r->numerator, r->denominator));
        return std::nullopt;
    case AS11ValueKind::Date:
        if (reading.date && reading.date->hasDate)
            return TimestampOf(*reading.date);
        return std::nullopt;
    case AS11ValueKind::Year:
        // Takes the year straight from the reading, without the defaults that TimestampOf fills
        // in.
        if (reading.date && reading.date->hasDate)
            return Types::Value(Types::UInt16(static_cast<std::uint16_t>(reading.date->year & 0xFFFF)));
        return std::nullopt;
    case AS11ValueKind::TextList:
        return TextValue(JoinTextList(reading.items));
    case AS11ValueKind::Version:
        if (reading.text && !reading.text->empty())
            if (const auto v = ScanVersion(*reading.text))
                return Types::Value(Types::VersionType(v->major, v->minor));
        return std::nullopt;
    }
    // Reached only by a kind outside the cases above. With no default label, the compiler can warn
    // when a new kind has no case.
    return std::nullopt;
}

} // namespace XMP_PLUGIN
