#pragma once
// The text form of a material identifier: a basic UMID as 64 upper-case hexadecimal digits,
// with the first instance-number byte shown as 00 so that copies of one material (ST 330
// instance numbers) share an identifier.

#include <string>
#include <string_view>

namespace XMP_PLUGIN {

// From the dotted UMID text ("06.0a.2b.34...."): periods removed, ASCII upper-cased, and, when
// exactly 64 digits remain, characters 26 and 27 (UMID byte 13) replaced by "00".
std::string MaterialIdentifierFromUMIDText(std::string_view dottedUMID);

} // namespace XMP_PLUGIN
