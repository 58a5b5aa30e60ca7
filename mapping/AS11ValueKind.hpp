#pragma once
// How one AS-11 element value converts between its MXF type and its XMP form.

#include <cstdint>
#include <string_view>

namespace XMP_PLUGIN {

enum class AS11ValueKind : std::uint8_t {
    Text = 0,          // UTF16String <-> simple text
    Boolean = 1,       // Boolean <-> XMP boolean
    UInt8 = 2,         // UInt8 <-> XMP integer
    UInt16 = 3,        // UInt16 <-> XMP integer
    Position = 4,      // Position (signed 64-bit) <-> XMP integer
    Rational = 5,      // Rational <-> "num:den"
    Language = 6,      // UTF16String language code <-> simple text (captions, programme text)
    AudioLanguage = 7, // as Language, but an audio language element is never left unset: "zxx"
    Date = 8,          // Timestamp <-> XMP date, date part only
    Year = 9,          // UInt16 year <-> XMP date of a year alone
    TextList = 10,     // UTF16String "a; b" <-> ordered array of texts
    Version = 11,      // VersionType <-> "major.minor"
};

// The kind's name, for messages and test output.
constexpr std::string_view AS11ValueKindName(AS11ValueKind kind)
{
    switch (kind) {
    case AS11ValueKind::Text: return "Text";
    case AS11ValueKind::Boolean: return "Boolean";
    case AS11ValueKind::UInt8: return "UInt8";
    case AS11ValueKind::UInt16: return "UInt16";
    case AS11ValueKind::Position: return "Position";
    case AS11ValueKind::Rational: return "Rational";
    case AS11ValueKind::Language: return "Language";
    case AS11ValueKind::AudioLanguage: return "AudioLanguage";
    case AS11ValueKind::Date: return "Date";
    case AS11ValueKind::Year: return "Year";
    case AS11ValueKind::TextList: return "TextList";
    case AS11ValueKind::Version: return "Version";
    }
    return "?";
}

} // namespace XMP_PLUGIN
