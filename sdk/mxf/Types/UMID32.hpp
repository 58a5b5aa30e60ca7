/*
 * Holds a 32-byte identifier as a plain value: built from an array or a span, printed as dotted
 * hex and compared byte by byte.
 */
#pragma once
// A 32-byte basic UMID (ST 330): the Package UID of material and source packages.

#include "sdk/mxf/Types/HexText.hpp"

#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <string>

namespace MXF::SDK::Types {

class UMID32 {
public:
    static constexpr std::size_t kSize = 32;

    constexpr UMID32() : bytes_{} {}
    constexpr explicit UMID32(const std::array<std::uint8_t, kSize>& bytes) : bytes_(bytes) {}

    // Takes at most 32 bytes. A shorter span leaves the tail zero and a longer one is cut, both
    // without an error, so a caller that needs an exact size checks it first, as DecodeValue does.
    static UMID32 FromBytes(std::span<const std::uint8_t> bytes)
    {
        UMID32 id;
        for (std::size_t i = 0; i < kSize && i < bytes.size(); ++i)
            id.bytes_[i] = bytes[i];
        return id;
    }

    // Representation 0: 64 hexadecimal digits, 31 periods.
    std::string toString(int representation = 0) const
    {
        (void)representation;
        return detail::DottedHex(bytes_);
    }

    const std::array<std::uint8_t, kSize>& bytes() const { return bytes_; }
    const std::uint8_t* data() const { return bytes_.data(); }

    auto operator<=>(const UMID32&) const = default;

private:
    std::array<std::uint8_t, kSize> bytes_;
};

} // namespace MXF::SDK::Types
