#pragma once
// Two-byte version (major, minor), as in the Preface Version and the AS-11 shim version.

#include <cstdint>

namespace MXF::SDK::Types {

struct VersionType {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    constexpr VersionType() = default;
    constexpr VersionType(std::uint8_t maj, std::uint8_t min) : major(maj), minor(min) {}
};

constexpr bool operator==(const VersionType& a, const VersionType& b)
{
    return a.major == b.major && a.minor == b.minor;
}

} // namespace MXF::SDK::Types
