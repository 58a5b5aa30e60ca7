#pragma once
// An item value seen as the packet sees it: whether a packet value is what the item already
// holds, and how an item value reads in a report.

#include "mapping/AS11ValueKind.hpp"
#include "sdk/mxf/Metadata/SimpleElement.hpp"
#include "sdk/mxf/Types/Value.hpp"

#include <optional>
#include <string>

namespace XMP_PLUGIN {

// Units that no XML text can carry read as U+FFFD: unpaired surrogates, control characters other
// than tab, line feed and carriage return, and U+FFFE and U+FFFF. A text with one damaged unit
// still has a value, and the packet that holds it still serialises.
std::u16string ReplaceInvalidUnits(std::u16string_view units);

// The item's value; nothing when the set lacks the item or its bytes do not fit its type. A text
// whose last byte has no pair reads that byte as U+FFFD, like any other damaged unit.
std::optional<MXF::SDK::Types::Value> ItemValue(const MXF::SDK::Metadata::SimpleElement* element);

// Whether the item already holds what the packet asks, as the import would show it: a text
// read with U+FFFD replacements equals the packet's text with them, a list compares item by
// item, a date without a time of day compares by its date alone, numbers by their value
// whatever their integer type.
bool HoldsSameValue(AS11ValueKind kind, const MXF::SDK::Types::Value& current, const MXF::SDK::Types::Value& requested,
                    bool dateHasTime);

// Whether the value is an empty text, which reads as no value at all.
bool HoldsEmptyText(const MXF::SDK::Types::Value& value);

// The value in the packet's text form, for reports: "\"Title\"", "True", "16:9", "2015-06-30",
// "[\"A\", \"B\"]"; "(absent)" for nothing, "(unreadable)" for a value of another type.
std::string ShowItemValue(AS11ValueKind kind, const std::optional<MXF::SDK::Types::Value>& value);

} // namespace XMP_PLUGIN
