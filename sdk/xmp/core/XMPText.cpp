/*
 * Screens byte strings before they are used as XML text or names. requireXmlText runs
 * findInvalidUtf8 over the whole text first and only then looks for forbidden characters, because
 * its byte tests rely on well-formed sequences. isNCName stands alone and does not check the
 * encoding. No function here keeps state.
 */
#include "sdk/xmp/core/XMPText.hpp"

#include "sdk/xmp/XMP_Error.hpp"

#include <cstdint>
#include <string>

namespace xmp_core {

std::size_t findInvalidUtf8(std::string_view text)
{
    // Unsigned bytes are needed here: with a signed char, bytes from 0x80 up would compare as
    // negative.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0; // overlong
            if (c == 0xED)
                hi = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90; // overlong
            if (c == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            // Stray continuation bytes (80-BF), C0 and C1, which could only start overlong forms,
            // and F5-FF end here.
            return i;
        }
        // Must precede the reads below, which index up to i + len - 1. A failure reports the lead
        // byte: 41 E2 28 A1 returns 1, not 2.
        if (n - i < len)
            return i;
        if (s[i + 1] < lo || s[i + 1] > hi)
            return i;
        for (std::size_t k = 2; k < len; ++k)
            if ((s[i + k] & 0xC0) != 0x80)
                return i;
        i += len;
    }
    return std::string_view::npos;
}

void requireXmlText(std::string_view text, const char* what)
{
    if (auto bad = findInvalidUtf8(text); bad != std::string_view::npos)
        throw XMP_Error(kXMPErr_BadUnicode,
                        std::string(what) + " is not valid UTF-8 (byte " + std::to_string(bad) + ")");
    // In valid UTF-8, a byte below 0x20 is a whole character and EF is a lead byte, so a plain
    // byte scan cannot misfire inside a sequence.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            throw XMP_Error(kXMPErr_BadValue, std::string(what) + " holds control character " +
                                                  std::to_string(c) + ", which XML cannot carry");
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
        if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
            throw XMP_Error(kXMPErr_BadValue,
                            std::string(what) + " holds a noncharacter (U+FFFE or U+FFFF)");
    }
}

bool isNCName(std::string_view name)
{
    if (name.empty())
        return false;
    auto startChar = [](unsigned char c) {
        // Any byte from 0x80 up passes, so non-ASCII letters are accepted without being looked up.
        // "a:b" and "1a" fail, "_a-1" passes.
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
    };
    if (!startChar(static_cast<unsigned char>(name[0])))
        return false;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (!(startChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return false;
    }
    return true;
}

} // namespace xmp_core
