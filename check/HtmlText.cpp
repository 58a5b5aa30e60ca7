/*
 * Turns bytes of any kind into HTML text, path markup or a URL segment. AppendHtmlText copies runs
 * of plain ASCII whole, writes the five markup characters as references and sends the rest through
 * DecodeOne, whose result is replaced, escaped or copied. HtmlText and AppendHtmlPath build on it,
 * while UrlSegment works on single bytes. No state is kept between calls.
 */
#include "check/HtmlText.hpp"

#include <cstdint>
#include <cstdio>

namespace mxfxmp::check {

namespace {

constexpr char32_t kReplacement = 0xfffd;

// The code point at the start of `text` and its length in bytes; a byte that starts no valid
// sequence (overlong, surrogate, above U+10FFFF, cut short) is one byte of U+FFFD.
std::pair<char32_t, std::size_t> DecodeOne(std::string_view text)
{
    // Reads the first byte unchecked, so the text must not be empty.
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80)
        return {b0, 1};
    std::size_t length = 0;
    char32_t cp = 0, minimum = 0;
    // C0 and C1 could start nothing but overlong forms, and F5 and above would pass U+10FFFF, so
    // these ranges leave them out. A stray continuation byte ends in the else branch too.
    if (b0 >= 0xc2 && b0 <= 0xdf) {
        length = 2, cp = b0 & 0x1f, minimum = 0x80;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        length = 3, cp = b0 & 0x0f, minimum = 0x800;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        length = 4, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        return {kReplacement, 1};
    }
    if (text.size() < length)
        return {kReplacement, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xc0) != 0x80)
            return {kReplacement, 1};
        cp = cp << 6 | (b & 0x3f);
    }
    // E0 80 AF decodes to 0x2F, below the minimum of 0x800, and is refused as overlong. The length
    // of 1 lets the caller resume at the very next byte, so a good character after a broken one
    // survives.
    if (cp < minimum || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
        return {kReplacement, 1};
    return {cp, length};
}

// Characters HTML forbids in a document even as references: controls other than tab, line
// feed and form feed, and noncharacters.
bool Refused(char32_t cp)
{
    // Tab and line feed pass; form feed and carriage return are refused.
    if (cp < 0x20)
        return cp != '\t' && cp != '\n';
    if (cp >= 0x7f && cp <= 0x9f)
        return true;
    // The mask finds the last two code points of every plane: 0x1FFFF & 0xfffe is 0xfffe.
    return (cp >= 0xfdd0 && cp <= 0xfdef) || (cp & 0xfffe) == 0xfffe;
}

// Printable ASCII that needs no reference: most of any text, copied in runs.
bool Plain(char c)
{
    // Bytes from 0x80 up fail here whether char is signed (negative) or unsigned (above 0x7e).
    return c >= 0x20 && c < 0x7f && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
}

void AppendEscape(std::string& out, char32_t cp)
{
    char text[16];
    if (cp == '\r')
        out += "\\r";
    else if (cp < 0x100)
        std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(cp)), out += text;
    else
        std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(cp)), out += text;
}

} // namespace

void AppendHtmlText(std::string& out, std::string_view text)
{
    out.reserve(out.size() + text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t run = at;
        while (run < text.size() && Plain(text[run]))
            ++run;
        if (run > at) {
            out.append(text.substr(at, run - at));
            at = run;
            // The run may have reached the end, so the loop condition is tested again before
            // text[at] is read.
            continue;
        }
        const char c = text[at];
        switch (c) {
        case '&': out += "&amp;"; ++at; continue;
        case '<': out += "&lt;"; ++at; continue;
        case '>': out += "&gt;"; ++at; continue;
        case '"': out += "&quot;"; ++at; continue;
        case '\'': out += "&#39;"; ++at; continue;
        default: break;
        }
        const auto [cp, length] = DecodeOne(text.substr(at));
        // A genuine U+FFFD in the text has length 3 and is copied below; length 1 marks a bad
        // byte.
        if (cp == kReplacement && length == 1)
            out += "\xef\xbf\xbd";
        else if (Refused(cp))
            AppendEscape(out, cp);
        else
            out.append(text.substr(at, length));
        at += length;
    }
}

std::string HtmlText(std::string_view text)
{
    std::string out;
    AppendHtmlText(out, text);
    return out;
}

void AppendHtmlPath(std::string& out, std::string_view path)
{
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t slash = path.find_first_of("/\\", at);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash + 1;
        // Cutting at an ASCII separator cannot split a UTF-8 sequence, whose further bytes are all
        // 0x80 or above. "a/b" becomes "a/", a break, then "b"; a trailing separator gets no
        // break.
        AppendHtmlText(out, path.substr(at, end - at));
        if (slash != std::string_view::npos && end < path.size())
            out += "<wbr>";
        at = end;
    }
}

std::string UrlSegment(std::string_view name)
{
    std::string out;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            out += c;
        } else {
            char hex[4];
            // The unsigned byte keeps this to two digits: C3 gives %C3, which fills the buffer
            // with its terminator.
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        }
    }
    return out;
}

} // namespace mxfxmp::check
