#pragma once
// UTF-8 <-> UTF-16 conversion of the host's foundation library. Malformed input is refused with
// an exception that names the offending offset; nothing is ever dropped or replaced silently.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvcore::utility {

class UnicodeConversionError : public std::runtime_error {
public:
    UnicodeConversionError(const std::string& what, std::size_t offset)
        : std::runtime_error(what), offset_(offset)
    {
    }
    // Offset of the first bad code unit (bytes for UTF-8, 16-bit units for UTF-16).
    std::size_t offset() const noexcept { return offset_; }

private:
    std::size_t offset_;
};

// Strict UTF-8 (RFC 3629): no overlong forms, no encoded surrogates, nothing above U+10FFFF,
// no truncated sequences. Embedded U+0000 is converted like any other character.
std::u16string ConvertUTF8ToUTF16(std::string_view utf8);

// Well-formed UTF-16: every high surrogate followed by a low one, no low surrogate alone.
std::string ConvertUTF16ToUTF8(std::u16string_view utf16);

} // namespace orvcore::utility
