#pragma once
// Checks on text that enters or leaves the data model.

#include <cstddef>
#include <string_view>

namespace xmp_core {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no truncation.
// Returns the offset of the first bad byte, or npos when the whole text is valid.
std::size_t findInvalidUtf8(std::string_view text);

// Valid UTF-8 made only of characters XML 1.0 can carry (no C0 controls other than tab, LF
// and CR, no U+FFFE or U+FFFF). Throws XMP_Error naming what is wrong and where.
void requireXmlText(std::string_view text, const char* what);

// An XML name without a colon.
bool isNCName(std::string_view name);

} // namespace xmp_core
