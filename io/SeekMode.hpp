#pragma once
// Where a seek offset counts from; shared by the file primitives and the file object.

#include <cstdint>

enum class SeekMode : std::int32_t {
    FromStart = 0,
    FromCurrent = 1,
    FromEnd = 2,
};
