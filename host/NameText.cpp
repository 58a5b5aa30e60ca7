// Reversible escapes of file names in outputs.

#include "host/NameText.hpp"

namespace mxfxmp::host {

namespace {

// Turns file-name bytes into one line of text and that text back into the same bytes. ShownName
// passes readable text through and sends the rest to AppendEscape, and DecodedName replaces each
// escape with its byte. Both rely on EscapeAt, so what the decoder would take for an escape is
// what the encoder breaks up. Hex digits are written in upper case but read in either case, with
// -1 for any other character.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// All four characters must be present: a text that ends in \x4 holds no escape there.
bool EscapeAt(std::string_view text, std::size_t i)
{
    return i + 3 < text.size() && text[i] == '\\' && text[i + 1] == 'x' && HexValue(text[i + 2]) >= 0 &&
           HexValue(text[i + 3]) >= 0;
}

void AppendEscape(std::string& out, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// The length of the well-formed UTF-8 sequence at `i`, or 0 (overlong forms, surrogates and
// code points past U+10FFFF are not UTF-8).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned min = 0;
    // Leads 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only code points
    // past the limit.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    // The shifted mask keeps the lead's payload bits. For C3 A9 the mask is 0x1F, the lead gives
    // 3, and (3 << 6) | 0x29 is 0xE9.
    unsigned code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // The minimum catches overlong forms the lead alone does not: E0 80 80 decodes to 0, below
    // 0x800.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string ShownName(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 || c == 0x7F) {
            AppendEscape(out, c);
            ++i;
        } else if (c < 0x80) {
            // A name holding the four characters \x41 is shown as \x5Cx41, which decodes to \x41
            // again and not to the letter A.
            if (EscapeAt(bytes, i))
                AppendEscape(out, c);
            else
                out += bytes[i];
            ++i;
        } else if (const std::size_t length = Utf8SequenceAt(bytes, i); length == 0) {
            // Only this byte is escaped; the scan resumes at the next one, so well-formed text
            // after a broken byte stays readable.
            AppendEscape(out, c);
            ++i;
        } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0) {
            // U+0080-U+009F: the C1 controls.
            AppendEscape(out, c);
            AppendEscape(out, static_cast<unsigned char>(bytes[i + 1]));
            i += 2;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

bool HoldsNameEscapes(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (EscapeAt(text, i))
            return true;
    return false;
}

// Decoded bytes are not scanned again, so a backslash that came from \x5C cannot start a new
// escape.
std::string DecodedName(std::string_view shown)
{
    std::string out;
    out.reserve(shown.size());
    for (std::size_t i = 0; i < shown.size();) {
        if (EscapeAt(shown, i)) {
            out += static_cast<char>(HexValue(shown[i + 2]) * 16 + HexValue(shown[i + 3]));
            i += 4;
        } else {
            out += shown[i++];
        }
    }
    return out;
}

} // namespace mxfxmp::host
