#pragma once
// Language codes of ISO 639-2, which the AS-11 language items hold.

#include <string_view>

namespace XMP_PLUGIN {

// A code as ISO 639-2 lists it: three lower-case letters, "eng", "fre" or "fra", "zxx" (no
// linguistic content), "und", or one of the local-use codes qaa-qtz. "EN", "en" and "english"
// are not codes.
bool IsISO6392Code(std::string_view code);

} // namespace XMP_PLUGIN
