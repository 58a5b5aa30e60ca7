#pragma once
// Eight-byte timestamp: year, month, day, hour, minute, second and quarter-milliseconds (1/250 s).

#include <cstdint>

namespace MXF::SDK::Types {

struct Timestamp {
    std::int16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t quarterMilliseconds = 0; // units of 4 ms
    constexpr bool operator==(const Timestamp&) const = default;
};

} // namespace MXF::SDK::Types
