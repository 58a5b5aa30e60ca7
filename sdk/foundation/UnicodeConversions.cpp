/*
 * Converts between UTF-8 and UTF-16 strictly, one code point at a time. Towards UTF-16, DecodeOne
 * validates and decodes a sequence, and the caller either throws through ThrowUTF8 or appends one
 * or two units and moves on by the decoded length. Towards UTF-8, surrogate pairs are checked and
 * joined before AppendUTF8 encodes the result. The first malformed sequence ends the conversion,
 * and no partial output is returned.
 */
#include "sdk/foundation/UnicodeConversions.hpp"

#include <cstdint>
#include <optional>

namespace orvcore::utility {

namespace {

struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

struct DecodeFailure {
    const char* reason;
};

std::string HexByte(unsigned char byte)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The parameter is unsigned so that the shift gives an index from 0 to 15: 0xC3 picks digits
    // 12 and 3, giving "0xC3".
    return std::string{"0x"} + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

// Decodes one scalar value at utf8[pos]; on failure sets `failure` and returns nothing.
std::optional<Decoded> DecodeOne(std::string_view utf8, std::size_t pos, DecodeFailure& failure)
{
    // char may be signed, and a byte such as 0xC3 would then compare as negative; the cast keeps
    // the range tests below correct.
    const auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(utf8[i]); };
    const std::uint8_t lead = byteAt(pos);
    if (lead < 0x80)
        return Decoded{lead, 1};

    std::size_t length = 0;
    char32_t value = 0;
    // Second-byte bounds (RFC 3629 table) exclude overlong forms, surrogates and > U+10FFFF.
    std::uint8_t secondMin = 0x80;
    std::uint8_t secondMax = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of values below
    // U+0080.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        // E0 A0 80 is U+0800, the lowest value that needs three bytes; a smaller second byte would
        // be overlong.
        if (lead == 0xE0)
            secondMin = 0xA0;
        // ED A0 80 would decode to U+D800, the first surrogate, so the second byte stops at 0x9F.
        if (lead == 0xED)
            secondMax = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            secondMin = 0x90;
        // F4 8F BF BF is U+10FFFF, the last code point.
        if (lead == 0xF4)
            secondMax = 0x8F;
    } else {
        failure.reason = (lead >= 0x80 && lead <= 0xBF) ? "unexpected continuation byte"
                                                        : "byte that never occurs in UTF-8";
        return std::nullopt;
    }

    // pos is below the size, so the subtraction cannot wrap, and the loop below never reads past
    // the end.
    if (utf8.size() - pos < length) {
        failure.reason = "sequence cut short at the end of the text";
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t b = byteAt(pos + i);
        const std::uint8_t lo = (i == 1) ? secondMin : std::uint8_t{0x80};
        const std::uint8_t hi = (i == 1) ? secondMax : std::uint8_t{0xBF};
        if (b < lo || b > hi) {
            // A continuation byte can fail only against the narrowed second-byte bounds; any other
            // byte means the sequence broke off.
            if (b >= 0x80 && b <= 0xBF)
                failure.reason = "overlong form, surrogate or value beyond U+10FFFF";
            else
                failure.reason = "incomplete sequence";
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (b & 0x3F);
    }
    return Decoded{value, length};
}

[[noreturn]] void ThrowUTF8(std::string_view utf8, std::size_t pos, const DecodeFailure& failure)
{
    throw UnicodeConversionError("invalid UTF-8 at byte " + std::to_string(pos) + " (" +
                                     HexByte(static_cast<unsigned char>(utf8[pos])) +
                                     "): " + failure.reason,
                                 pos);
}

// Expects a valid scalar value and checks nothing itself; both calls below pass one. U+00E9 takes
// the two-byte branch and becomes C3 A9.
void AppendUTF8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

std::u16string ConvertUTF8ToUTF16(std::string_view utf8)
{
    std::u16string out;
    // Enough for any input: sequences of one to three bytes give one unit, and four bytes give
    // two.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        DecodeFailure failure{};
        const auto decoded = DecodeOne(utf8, pos, failure);
        if (!decoded)
            ThrowUTF8(utf8, pos, failure);
        const char32_t cp = decoded->codePoint;
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // U+1F600 leaves 0xF600, whose upper ten bits 0x3D and lower ten bits 0x200 give D83D
            // DE00.
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
        pos += decoded->length;
    }
    return out;
}

std::string ConvertUTF16ToUTF8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t pos = 0; pos < utf16.size(); ++pos) {
        const char16_t unit = utf16[pos];
        // The low half of a valid pair is skipped further down, so one met here has no partner.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            throw UnicodeConversionError(
                "invalid UTF-16 at unit " + std::to_string(pos) + ": low surrogate without a high one",
                pos);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (pos + 1 >= utf16.size() || utf16[pos + 1] < 0xDC00 || utf16[pos + 1] > 0xDFFF)
                throw UnicodeConversionError("invalid UTF-16 at unit " + std::to_string(pos) +
                                                 ": high surrogate without a low one",
                                             pos);
            const char32_t cp =
                0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[pos + 1] - 0xDC00);
            AppendUTF8(out, cp);
            // Steps over the low surrogate already used; the loop's own increment passes the high
            // one.
            ++pos;
        } else {
            AppendUTF8(out, unit);
        }
    }
    return out;
}

} // namespace orvcore::utility
