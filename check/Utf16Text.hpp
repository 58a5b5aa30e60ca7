#pragma once
// UTF-16 texts of a file shown as UTF-8, whatever they hold: a checker must show a broken text
// (an unpaired surrogate) rather than refuse the whole file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mxfxmp::check {

// UTF-8 of the text; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToDisplayUtf8(std::u16string_view text);

} // namespace mxfxmp::check
