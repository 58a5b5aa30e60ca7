#pragma once
// File names as messages, headers, JSON and CSV show them, and back. A name is shown as it is
// unless it holds bytes a line of text cannot carry safely: control characters (0x00-0x1F,
// 0x7F, U+0080-U+009F) and bytes that are not UTF-8 are shown as \xHH, and a backslash that
// would otherwise read as such an escape as \x5C. Every shown name decodes to the name's bytes,
// so a name copied from any output can be given back as an input.

#include <string>
#include <string_view>

namespace mxfxmp::host {

// The name's bytes in the form above.
std::string ShownName(std::string_view bytes);

// True when the text holds a \xHH escape.
bool HoldsNameEscapes(std::string_view text);

// The bytes a shown name stands for: each \xHH becomes its byte, everything else stays.
std::string DecodedName(std::string_view shown);

} // namespace mxfxmp::host
