#pragma once
// Sizing of KLV fill items: a fill is a 16-byte key, a BER length field and a value of zeros,
// and the item must take exactly the space it is given.

#include <cstdint>
#include <optional>

namespace XMP_PLUGIN {

// The smallest fill item: key plus a one-byte (short form) length field, no value.
inline constexpr std::uint64_t kMinimumFillLength = 17;
// The widest BER length field: 0x88 followed by eight bytes.
inline constexpr std::uint8_t kMaximumBerWidth = 9;

// Whether a BER length field of `width` bytes can hold `value`.
bool BerWidthCanHold(std::uint8_t width, std::uint64_t value);

// The width of the length field for a fill item of exactly `wholeLength` bytes: the preferred
// width when it fits and leaves a value of at least one byte, otherwise the widest that does (a
// file's own width is kept where possible, slack too small for it is still filled, and only a
// 17-byte item has an empty value). Nothing when no fill item can take that length.
std::optional<std::uint8_t> FillBerWidthFor(std::uint64_t wholeLength, std::uint8_t preferredWidth);

} // namespace XMP_PLUGIN
