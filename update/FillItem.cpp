#include "update/FillItem.hpp"

namespace XMP_PLUGIN {

bool BerWidthCanHold(std::uint8_t width, std::uint64_t value)
{
    if (width == 0 || width > kMaximumBerWidth) return false;
    if (width == 1) return value < 0x80;
    const unsigned bytes = width - 1u;
    return bytes >= 8 || value < (std::uint64_t{1} << (8 * bytes));
}

std::optional<std::uint8_t> FillBerWidthFor(std::uint64_t wholeLength, std::uint8_t preferredWidth)
{
    if (wholeLength < kMinimumFillLength) return std::nullopt;
    std::uint8_t width = preferredWidth;
    if (width == 0 || width > kMaximumBerWidth) width = 4;
    if (wholeLength - 16 < width) width = static_cast<std::uint8_t>(wholeLength - 16);
    // Narrow further only when the value would not fit (a short form for a long fill), or to
    // keep a value: some readers warn about a fill item of length zero, and from 18 bytes on
    // none is needed.
    const std::uint64_t leastValue = wholeLength > kMinimumFillLength ? 1 : 0;
    for (std::uint8_t w = width; w >= 1; --w) {
        if (wholeLength - 16 - w >= leastValue && BerWidthCanHold(w, wholeLength - 16 - w)) return w;
    }
    // A wider field than preferred, for a value the preferred width cannot express.
    for (std::uint8_t w = static_cast<std::uint8_t>(width + 1); w <= kMaximumBerWidth; ++w) {
        if (wholeLength - 16 >= w && BerWidthCanHold(w, wholeLength - 16 - w)) return w;
    }
    return std::nullopt;
}

} // namespace XMP_PLUGIN
