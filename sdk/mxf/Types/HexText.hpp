#pragma once
// Dotted hexadecimal text of labels, UUIDs and UMIDs ("06.0e.2b.34..."), parsed and produced.

#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace MXF::SDK::Types::detail {

// Representation 0: two lower-case hexadecimal digits per byte, bytes separated by ".".
inline std::string DottedHex(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            text.push_back('.');
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0f]);
    }
    return text;
}

inline int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Accepts "06.0e.2b.34..." with "." separators, or the same digits without separators.
inline void ParseDottedHex(std::string_view text, std::span<std::uint8_t> out)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i && pos < text.size() && text[pos] == '.')
            ++pos;
        if (pos + 2 > text.size() || HexDigit(text[pos]) < 0 || HexDigit(text[pos + 1]) < 0)
            throw Exceptions::BaseException("malformed label text \"" + std::string(text) + "\"");
        out[i] = static_cast<std::uint8_t>(HexDigit(text[pos]) * 16 + HexDigit(text[pos + 1]));
        pos += 2;
    }
    if (pos != text.size())
        throw Exceptions::BaseException("malformed label text \"" + std::string(text) + "\"");
}

} // namespace MXF::SDK::Types::detail
