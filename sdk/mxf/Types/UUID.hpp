#pragma once
// A 16-byte UUID (RFC 4122): instance UIDs and the targets of strong and weak references.

#include "sdk/mxf/Types/HexText.hpp"

#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <string>

namespace MXF::SDK::Types {

class UUID {
public:
    static constexpr std::size_t kSize = 16;

    constexpr UUID() : bytes_{} {}
    constexpr explicit UUID(const std::array<std::uint8_t, kSize>& bytes) : bytes_(bytes) {}
    explicit UUID(std::string_view text) : bytes_{} { detail::ParseDottedHex(text, bytes_); }

    static UUID FromBytes(std::span<const std::uint8_t> bytes)
    {
        UUID id;
        for (std::size_t i = 0; i < kSize && i < bytes.size(); ++i)
            id.bytes_[i] = bytes[i];
        return id;
    }

    // A version 4 (random) UUID for sets created in memory.
    static UUID Generate();

    std::string toString(int representation = 0) const
    {
        (void)representation;
        return detail::DottedHex(bytes_);
    }

    const std::array<std::uint8_t, kSize>& bytes() const { return bytes_; }
    const std::uint8_t* data() const { return bytes_.data(); }
    bool isNull() const { return bytes_ == std::array<std::uint8_t, kSize>{}; }

    auto operator<=>(const UUID&) const = default;

private:
    std::array<std::uint8_t, kSize> bytes_;
};

} // namespace MXF::SDK::Types
