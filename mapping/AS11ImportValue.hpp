#pragma once
// The import half of each value kind: what one AS-11 element value becomes in the packet. Kept
// apart from the XMP object so the rules of every kind can be checked value by value.

#include "mapping/AS11ValueKind.hpp"
#include "sdk/mxf/Types/Value.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace XMP_PLUGIN {

// One write into the packet. TextList replaces the whole array: the property is removed, then
// each item is appended to an ordered array.
struct AS11PropertyWrite {
    enum class Op { Text, Bool, Int32, Int64, Date, TextList };
    Op op = Op::Text;
    std::string text;               // Text
    bool flag = false;              // Bool
    std::int64_t number = 0;        // Int32, Int64
    // Date: a date alone, no time; month and day 0 for a year alone.
    struct {
        std::int32_t year = 0, month = 0, day = 0;
    } date;
    std::vector<std::string> items; // TextList
};

// The write for an element value of `kind`; none when the value is not of the MXF type the kind
// expects (a Length where a Position is expected imports nothing). Text that is not valid
// UTF-16 throws the SDK's exception.
std::optional<AS11PropertyWrite> ConvertForImport(AS11ValueKind kind, const MXF::SDK::Types::Value& value);

} // namespace XMP_PLUGIN
