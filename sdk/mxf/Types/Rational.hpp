#pragma once
// Rational of two signed 32-bit integers (edit rates, aspect ratios), numerator first on the wire.

#include <cstdint>

namespace MXF::SDK::Types {

struct Rational {
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
    constexpr Rational() = default;
    constexpr Rational(std::int32_t num, std::int32_t den) : numerator(num), denominator(den) {}
    constexpr bool operator==(const Rational&) const = default;
};

} // namespace MXF::SDK::Types
