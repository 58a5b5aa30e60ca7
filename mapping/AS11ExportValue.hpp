#pragma once
// The export half of each value kind: what one packet property becomes in its AS-11 element.
// Kept apart from the XMP object so the rules of every kind can be checked value by value.

#include "mapping/AS11ValueKind.hpp"
#include "sdk/mxf/Types/Value.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace XMP_PLUGIN {

// A date as the packet gave it; only the fields the export uses.
struct AS11PacketDate {
    std::int32_t year = 0, month = 0, day = 0;
    std::int32_t hour = 0, minute = 0, second = 0;
    bool hasDate = false;
};

// What the packet holds for one property, read the way the kind's export needs it; a reading
// that found nothing stays empty. Only the member of the entry's kind is looked at.
struct AS11PacketReading {
    std::optional<std::string> text;   // Text, Language, AudioLanguage, Rational, Version
    std::optional<bool> flag;          // Boolean
    std::optional<std::int32_t> int32; // UInt8, UInt16
    std::optional<std::int64_t> int64; // Position
    std::optional<AS11PacketDate> date; // Date, Year
    // TextList: items 1..count of the array; an item that could not be read is nullopt.
    // An absent array is no items.
    std::vector<std::optional<std::string>> items;
};

// The new element value for `kind`, or none when the element is to be left as it is. Values
// always have the kind's own MXF type, whatever type the element held before. Audio languages
// and text lists are always written ("zxx", the empty text). Text that is not valid UTF-8
// throws the SDK's exception.
std::optional<MXF::SDK::Types::Value> ConvertForExport(AS11ValueKind kind, const AS11PacketReading& reading);

} // namespace XMP_PLUGIN
