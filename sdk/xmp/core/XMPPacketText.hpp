#pragma once
// Bringing packet bytes to checked UTF-8: encoding detection (BOM or the first characters),
// UTF-16/32 conversion, BOM removal, strict validation.

#include <string>
#include <string_view>

namespace xmp_core {

// Throws XMP_Error (kXMPErr_BadUnicode) naming the encoding and the offset of a bad unit.
std::string packetToUtf8(std::string_view bytes);

} // namespace xmp_core
