#pragma once
// Bringing packet bytes to checked UTF-8: encoding detection (BOM or the first characters),
// UTF-16/32 conversion, BOM removal, strict validation.

#include <string>
#include <string_view>

namespace xmp_core {

// Checked UTF-8 text of a packet: a view of `bytes` themselves when they are UTF-8 already (the
// usual case: no copy of a large packet), else of `converted`, which then holds the conversion.
// Throws XMP_Error (kXMPErr_BadUnicode) naming the encoding and the offset of a bad unit.
std::string_view packetToUtf8(std::string_view bytes, std::string& converted);

} // namespace xmp_core
