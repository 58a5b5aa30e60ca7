#pragma once
// A 16-byte SMPTE universal label (ST 336): keys of KLV packets, item labels, data definitions.

#include "sdk/mxf/Types/HexText.hpp"

#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace MXF::SDK::Types {

class UniversalLabel {
public:
    static constexpr std::size_t kSize = 16;

    constexpr UniversalLabel() : bytes_{} {}
    constexpr UniversalLabel(const std::uint8_t (&bytes)[kSize]) : bytes_{}
    {
        for (std::size_t i = 0; i < kSize; ++i)
            bytes_[i] = bytes[i];
    }
    constexpr explicit UniversalLabel(const std::array<std::uint8_t, kSize>& bytes) : bytes_(bytes) {}
    // Dotted text, representation 0: "06.0e.2b.34.01.01.01.01.03.01.02.10.01.00.00.00".
    explicit UniversalLabel(std::string_view text) : bytes_{} { detail::ParseDottedHex(text, bytes_); }

    static UniversalLabel FromBytes(std::span<const std::uint8_t> bytes)
    {
        UniversalLabel ul;
        for (std::size_t i = 0; i < kSize && i < bytes.size(); ++i)
            ul.bytes_[i] = bytes[i];
        return ul;
    }

    std::string toString(int representation = 0) const
    {
        (void)representation; // only the dotted form exists
        return detail::DottedHex(bytes_);
    }

    constexpr const std::array<std::uint8_t, kSize>& bytes() const { return bytes_; }
    constexpr const std::uint8_t* data() const { return bytes_.data(); }
    constexpr std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }

    constexpr bool isSMPTE() const
    {
        return bytes_[0] == 0x06 && bytes_[1] == 0x0e && bytes_[2] == 0x2b && bytes_[3] == 0x34;
    }

    // Byte 7 of an SMPTE label is the register version: it does not change what the label names
    // (ST 336), and writers disagree on it, so equality ignores it. Other 16-byte keys (UUIDs
    // stored as AUIDs) compare exactly.
    constexpr bool operator==(const UniversalLabel& o) const { return Compare(o) == 0; }
    constexpr std::strong_ordering operator<=>(const UniversalLabel& o) const { return Compare(o) <=> 0; }

    constexpr bool identical(const UniversalLabel& o) const { return bytes_ == o.bytes_; }

private:
    constexpr int Compare(const UniversalLabel& o) const
    {
        const bool versionBlind = isSMPTE() && o.isSMPTE();
        for (std::size_t i = 0; i < kSize; ++i) {
            if (versionBlind && i == 7)
                continue;
            if (bytes_[i] != o.bytes_[i])
                return bytes_[i] < o.bytes_[i] ? -1 : 1;
        }
        return 0;
    }

    std::array<std::uint8_t, kSize> bytes_;
};

} // namespace MXF::SDK::Types
