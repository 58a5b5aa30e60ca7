/*
 * Converts between integers and BER length fields. Both readers ask LongFormBytes how many bytes
 * follow the first one, fetch those and leave the value to Decode, so they accept the same forms.
 * AppendBerLength picks or checks a width before it emits anything, so a refused length leaves the
 * output untouched.
 */
#include "sdk/mxf/KLV/BerLength.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <string>

namespace MXF::SDK::KLV {

namespace {

BerLength Decode(std::uint8_t first, std::span<const std::uint8_t> rest)
{
    // For 83 00 01 00, rest holds three bytes, giving value 256 and width 4; leading zeros are
    // accepted and count towards the width. Callers pass at most 8 bytes in rest, so the shifts
    // lose nothing.
    BerLength ber;
    ber.width = static_cast<std::uint8_t>(1 + rest.size());
    for (std::uint8_t b : rest)
        ber.value = (ber.value << 8) | b;
    if (rest.empty())
        ber.value = first;
    // Lengths are compared with 64-bit file offsets; anything beyond the signed range is a lie.
    if (ber.value > static_cast<std::uint64_t>(INT64_MAX))
        throw Exceptions::BaseException("BER length " + std::to_string(ber.value) + " is out of range");
    return ber;
}

std::size_t LongFormBytes(std::uint8_t first)
{
    if (first < 0x80)
        return 0;
    if (first == 0x80)
        throw Exceptions::BaseException("indefinite BER length (0x80) is not allowed in MXF");
    if (first > 0x88)
        throw Exceptions::BaseException("BER length of " + std::to_string(first & 0x7f) +
                                        " bytes exceeds the 8-byte limit");
    return first & 0x7f;
}

} // namespace

std::optional<BerLength> ParseBerLength(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    const std::size_t n = LongFormBytes(bytes[0]);
    if (bytes.size() < 1 + n)
        return std::nullopt;
    return Decode(bytes[0], bytes.subspan(1, n));
}

BerLength ReadBerLength(DataIO::DataSource& source)
{
    const std::uint64_t at = source.absoluteOffset();
    // One first byte plus the 8 that LongFormBytes allows at most.
    std::uint8_t field[9];
    if (source.read(field, 1) != 1)
        throw Exceptions::BaseException("KLV truncated in its length field at offset " + std::to_string(at));
    const std::size_t n = LongFormBytes(field[0]);
    if (n && source.read(field + 1, n) != n)
        throw Exceptions::BaseException("KLV truncated in its length field at offset " + std::to_string(at));
    return Decode(field[0], std::span<const std::uint8_t>(field + 1, n));
}

std::uint8_t MinimalBerWidth(std::uint64_t value)
{
    if (value < 0x80)
        return 1;
    std::uint8_t bytes = 0;
    // Counts significant bytes: 0x80 needs one and so width 2, 256 needs two and so width 3.
    for (std::uint64_t v = value; v; v >>= 8)
        ++bytes;
    return static_cast<std::uint8_t>(1 + bytes);
}

bool FitsBerWidth(std::uint64_t value, std::uint8_t width)
{
    if (width == 1)
        return value < 0x80;
    if (width < 1 || width > 9)
        return false;
    // Width 9 is tested first because it would shift by 64 bits, which is undefined. Width 3
    // leaves two value bytes and so holds anything below 65536.
    return width == 9 || value < (std::uint64_t{1} << (8 * (width - 1)));
}

void AppendBerLength(std::vector<std::uint8_t>& out, std::uint64_t value, std::uint8_t width)
{
    if (width == 0)
        width = MinimalBerWidth(value);
    if (!FitsBerWidth(value, width))
        throw Exceptions::BaseException("length " + std::to_string(value) + " does not fit a BER field of " +
                                        std::to_string(width) + " bytes");
    if (width == 1) {
        out.push_back(static_cast<std::uint8_t>(value));
        return;
    }
    // The low bits hold the count of bytes that follow; the value then goes out high byte first,
    // zero-padded to the width: 300 at width 4 becomes 83 00 01 2c.
    out.push_back(static_cast<std::uint8_t>(0x80 | (width - 1)));
    for (int i = width - 2; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace MXF::SDK::KLV
