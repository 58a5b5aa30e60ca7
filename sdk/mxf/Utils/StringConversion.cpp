/*
 * Converts text between UTF-8, UTF-16 and wide strings by way of a common middle form, a string of
 * code points. Each conversion function joins one decoder to one encoder. The decoders do the
 * checking and throw on malformed input, so the encoders can assume code points up to 0x10FFFF
 * without surrogates. The two UTF16String members at the end rest on the same functions.
 */
#include "sdk/mxf/Utils/StringConversion.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/Types/UTF16String.hpp"

#include <vector>

namespace MXF::SDK::Utils {

namespace {

[[noreturn]] void Malformed(const char* what)
{
    throw Exceptions::BaseException(std::string("malformed ") + what + " text");
}

std::u32string DecodeUtf8(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        char32_t cp;
        std::size_t n;
        // The high bits of the lead byte give the length n and its low bits the first part of the
        // code point. A stray continuation byte (0x80 to 0xBF) or a lead of 0xF8 and above matches
        // no pattern and is refused.
        if (b0 < 0x80) {
            cp = b0;
            n = 1;
        } else if ((b0 & 0xe0) == 0xc0) {
            cp = b0 & 0x1f;
            n = 2;
        } else if ((b0 & 0xf0) == 0xe0) {
            cp = b0 & 0x0f;
            n = 3;
        } else if ((b0 & 0xf8) == 0xf0) {
            cp = b0 & 0x07;
            n = 4;
        } else {
            Malformed("UTF-8");
        }
        // Must come before the loop below, which reads up to s[i + n - 1].
        if (i + n > s.size())
            Malformed("UTF-8");
        for (std::size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xc0) != 0x80)
                Malformed("UTF-8");
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29
            // = 0xE9.
            cp = (cp << 6) | (b & 0x3f);
        }
        // The smallest code point allowed for n bytes, indexed by n. It refuses overlong forms: C0
        // 80 decodes to 0, below the 0x80 that two bytes require.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            Malformed("UTF-8");
        out.push_back(cp);
        i += n;
    }
    return out;
}

std::string EncodeUtf8(const std::u32string& cps)
{
    std::string out;
    for (char32_t cp : cps) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        }
    }
    return out;
}

template <class Char>
std::u32string DecodeUtf16(std::basic_string_view<Char> s)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char32_t u = static_cast<char16_t>(s[i]);
        if (u >= 0xd800 && u <= 0xdbff) {
            if (i + 1 >= s.size())
                Malformed("UTF-16");
            const char32_t low = static_cast<char16_t>(s[i + 1]);
            if (low < 0xdc00 || low > 0xdfff)
                Malformed("UTF-16");
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            out.push_back(0x10000 + ((u - 0xd800) << 10) + (low - 0xdc00));
            // Skips the low half, which the next turn would otherwise refuse as a lone surrogate.
            ++i;
        } else if (u >= 0xdc00 && u <= 0xdfff) {
            Malformed("UTF-16");
        } else {
            out.push_back(u);
        }
    }
    return out;
}

template <class Char>
std::basic_string<Char> EncodeUtf16(const std::u32string& cps)
{
    std::basic_string<Char> out;
    for (char32_t cp : cps) {
        if (cp >= 0x10000) {
            // The reverse of DecodeUtf16: 0x1F600 less 0x10000 is 0xF600, whose upper ten bits
            // give D83D and lower ten DE00.
            cp -= 0x10000;
            out.push_back(static_cast<Char>(0xd800 + (cp >> 10)));
            out.push_back(static_cast<Char>(0xdc00 + (cp & 0x3ff)));
        } else {
            out.push_back(static_cast<Char>(cp));
        }
    }
    return out;
}

std::u32string DecodeWide(std::wstring_view w)
{
    // Both branches have to compile on every platform, since this function is not a template.
    if constexpr (sizeof(wchar_t) == 2) {
        return DecodeUtf16(w);
    } else {
        std::u32string out;
        for (wchar_t c : w) {
            // Each element is a whole code point here, so a surrogate is an error and not half of
            // a pair. A negative wchar_t turns into a huge value and fails the upper bound.
            const auto cp = static_cast<char32_t>(c);
            if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
                Malformed("wide");
            out.push_back(cp);
        }
        return out;
    }
}

std::wstring EncodeWide(const std::u32string& cps)
{
    if constexpr (sizeof(wchar_t) == 2) {
        return EncodeUtf16<wchar_t>(cps);
    } else {
        return std::wstring(cps.begin(), cps.end());
    }
}

} // namespace

std::wstring stringToWstring(std::string_view utf8) { return EncodeWide(DecodeUtf8(utf8)); }
std::string wstringToString(std::wstring_view wide) { return EncodeUtf8(DecodeWide(wide)); }
std::u16string WstringToUtf16(std::wstring_view wide) { return EncodeUtf16<char16_t>(DecodeWide(wide)); }
std::wstring Utf16ToWstring(std::u16string_view utf16) { return EncodeWide(DecodeUtf16(utf16)); }
std::u16string Utf8ToUtf16(std::string_view utf8) { return EncodeUtf16<char16_t>(DecodeUtf8(utf8)); }
std::string Utf16ToUtf8(std::u16string_view utf16) { return EncodeUtf8(DecodeUtf16(utf16)); }

} // namespace MXF::SDK::Utils

namespace MXF::SDK::Types {

// Malformed wide text throws from the initializer, so no half-built string results.
UTF16String::UTF16String(const std::wstring& text, bool terminated)
    : text_(Utils::WstringToUtf16(text)), terminated_(terminated)
{
}

std::wstring UTF16String::toWString() const { return Utils::Utf16ToWstring(text_); }

} // namespace MXF::SDK::Types
