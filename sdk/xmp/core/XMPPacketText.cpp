/*
 * Turns the bytes of a packet into checked UTF-8. packetToUtf8 has detect tell the encoding from
 * at most four leading bytes, skips the BOM, trims zero padding and then either converts UTF-16 or
 * UTF-32 unit by unit or validates UTF-8 in place. Malformed input ends in badUnit, which throws
 * instead of putting in replacement characters. For converted text the returned view points into
 * the caller's string, so that string must stay unchanged while the view is used.
 */
#include "sdk/xmp/core/XMPPacketText.hpp"

#include "sdk/xmp/XMP_Error.hpp"
#include "sdk/xmp/core/XMPText.hpp"

#include <cstdint>

namespace xmp_core {

namespace {

enum class Encoding { UTF8, UTF16BE, UTF16LE, UTF32BE, UTF32LE };

struct Detected {
    Encoding encoding;
    std::size_t bomLength;
};

Detected detect(std::string_view b)
{
    // Beyond the end this yields 0x100, which equals no byte and is not below 0x80, so short input
    // fails the tests without separate length checks.
    auto at = [&](std::size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0x100u; };
    if (at(0) == 0x00 && at(1) == 0x00 && at(2) == 0xFE && at(3) == 0xFF)
        return {Encoding::UTF32BE, 4};
    // Must come before the UTF-16LE test, since FF FE is also the start of this longer BOM.
    if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0x00 && at(3) == 0x00)
        return {Encoding::UTF32LE, 4};
    if (at(0) == 0xFE && at(1) == 0xFF)
        return {Encoding::UTF16BE, 2};
    if (at(0) == 0xFF && at(1) == 0xFE)
        return {Encoding::UTF16LE, 2};
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        return {Encoding::UTF8, 3};
    // Without a BOM the first character is taken to be ASCII, and the zeros around it give width
    // and byte order: 3C 00 00 00 is UTF-32LE, 3C 00 3F 00 is UTF-16LE. The four-byte patterns go
    // first because the UTF-16LE test would also match 3C 00 00 00.
    if (at(0) == 0x00 && at(1) == 0x00 && at(2) == 0x00 && at(3) != 0x00 && at(3) < 0x80)
        return {Encoding::UTF32BE, 0};
    if (at(0) != 0x00 && at(0) < 0x80 && at(1) == 0x00 && at(2) == 0x00 && at(3) == 0x00)
        return {Encoding::UTF32LE, 0};
    if (at(0) == 0x00 && at(1) != 0x00 && at(1) < 0x80)
        return {Encoding::UTF16BE, 0};
    if (at(0) != 0x00 && at(0) < 0x80 && at(1) == 0x00)
        return {Encoding::UTF16LE, 0};
    return {Encoding::UTF8, 0};
}

// The code point must be a Unicode scalar value, which both converters check first. Example:
// 0x20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

[[noreturn]] void badUnit(const char* encoding, std::size_t offset, const char* why)
{
    throw XMP_Error(kXMPErr_BadUnicode, std::string("Packet is not valid ") + encoding + ": " + why +
                                            " at byte " + std::to_string(offset));
}

std::string fromUtf16(std::string_view b, bool bigEndian)
{
    const char* name = bigEndian ? "UTF-16BE" : "UTF-16LE";
    if (b.size() % 2)
        badUnit(name, b.size() - 1, "truncated code unit");
    auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto hi = static_cast<unsigned char>(b[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(b[bigEndian ? i + 1 : i]);
        return (static_cast<std::uint32_t>(hi) << 8) | lo;
    };
    std::string out;
    out.reserve(b.size());
    for (std::size_t i = 0; i < b.size(); i += 2) {
        std::uint32_t cp = unit(i);
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            badUnit(name, i, "unpaired low surrogate");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // The whole pair has to lie inside the input before its second half is read.
            if (i + 4 > b.size())
                badUnit(name, i, "unpaired high surrogate");
            const std::uint32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                badUnit(name, i, "unpaired high surrogate");
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::string fromUtf32(std::string_view b, bool bigEndian)
{
    const char* name = bigEndian ? "UTF-32BE" : "UTF-32LE";
    // For 10 bytes the reported offset is 8, the start of the incomplete unit.
    if (b.size() % 4)
        badUnit(name, b.size() - b.size() % 4, "truncated code unit");
    std::string out;
    out.reserve(b.size() / 2);
    for (std::size_t i = 0; i < b.size(); i += 4) {
        std::uint32_t cp = 0;
        for (int k = 0; k < 4; ++k)
            cp = (cp << 8) | static_cast<unsigned char>(b[i + (bigEndian ? k : 3 - k)]);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            badUnit(name, i, "not a Unicode scalar value");
        appendUtf8(out, cp);
    }
    return out;
}

} // namespace

std::string_view packetToUtf8(std::string_view bytes, std::string& converted)
{
    const Detected d = detect(bytes);
    std::string_view body = bytes.substr(d.bomLength);
    // Buffers taken from files are often padded with NULs after the packet: drop whole zero
    // code units from the end.
    const std::size_t unit = (d.encoding == Encoding::UTF16BE || d.encoding == Encoding::UTF16LE) ? 2
                             : (d.encoding == Encoding::UTF8)                                    ? 1
                                                                                                 : 4;
    // Trimming goes by whole units because the last character may itself end in zero bytes: in
    // UTF-16LE, 3E 00 00 00 loses one unit and keeps 3E 00. A body that is no multiple of the unit
    // is left alone, and the converter then reports it.
    while (body.size() >= unit && body.size() % unit == 0 &&
           body.substr(body.size() - unit).find_first_not_of('\0') == std::string_view::npos)
        body.remove_suffix(unit);
    switch (d.encoding) {
    case Encoding::UTF16BE: converted = fromUtf16(body, true); return converted;
    case Encoding::UTF16LE: converted = fromUtf16(body, false); return converted;
    case Encoding::UTF32BE: converted = fromUtf32(body, true); return converted;
    case Encoding::UTF32LE: converted = fromUtf32(body, false); return converted;
    case Encoding::UTF8: break;
    }
    if (auto bad = findInvalidUtf8(body); bad != std::string_view::npos)
        badUnit("UTF-8", bad + d.bomLength, "invalid byte sequence");
    return body;
}

} // namespace xmp_core
