#pragma once
// Keys of the text-based descriptive metadata sets (RP 2057) and the labels of their items: a
// text-based framework on a static DM track refers to one text object, whose document lies in
// the header metadata (UTF-8 or UTF-16 text) or in a generic stream partition. Set keys carry
// byte 5 = 0x53, as in files.

#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf/Types/UniversalLabel.hpp"

namespace MXF::SDK::Metadata::TextBasedMetadataKeys {

namespace detail {
constexpr Types::UniversalLabel SetKey(std::uint8_t b13, std::uint8_t b14)
{
    return Types::UniversalLabel({0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0d, 0x01, 0x04, 0x01, 0x04, b13, b14, 0x00});
}
// Items of the register's version 13.
constexpr Types::UniversalLabel Item(std::uint8_t b8, std::uint8_t b9, std::uint8_t b10, std::uint8_t b11,
                                     std::uint8_t b12, std::uint8_t b13, std::uint8_t b14, std::uint8_t b15)
{
    return Metadata::detail::Item(0x0d, b8, b9, b10, b11, b12, b13, b14, b15);
}
} // namespace detail

inline constexpr Types::UniversalLabel textBasedDMFramework = detail::SetKey(0x01, 0x01);
inline constexpr Types::UniversalLabel textBasedObject = detail::SetKey(0x02, 0x00);
inline constexpr Types::UniversalLabel genericStreamTextBasedSet = detail::SetKey(0x02, 0x01);
inline constexpr Types::UniversalLabel utf8TextBasedSet = detail::SetKey(0x02, 0x02);
inline constexpr Types::UniversalLabel utf16TextBasedSet = detail::SetKey(0x02, 0x03);

// The framework's strong reference to its text object.
inline constexpr Types::UniversalLabel textBasedObjectReference = detail::Item(0x06, 0x01, 0x01, 0x04, 0x05, 0x41, 0x01, 0x00);
// Which scheme the text follows (a label), its MIME type, its language, what it is.
inline constexpr Types::UniversalLabel payloadSchemeID = detail::Item(0x04, 0x06, 0x08, 0x06, 0x00, 0x00, 0x00, 0x00);
inline constexpr Types::UniversalLabel mimeMediaType = detail::Item(0x04, 0x09, 0x02, 0x02, 0x00, 0x00, 0x00, 0x00);
inline constexpr Types::UniversalLabel languageCode = detail::Item(0x03, 0x01, 0x01, 0x02, 0x02, 0x14, 0x00, 0x00);
inline constexpr Types::UniversalLabel textDataDescription = detail::Item(0x03, 0x02, 0x01, 0x06, 0x03, 0x02, 0x00, 0x00);
// The stream ID (a body SID) of the generic stream a generic stream text-based set's text lies in.
inline constexpr Types::UniversalLabel genericStreamSID = detail::Item(0x01, 0x03, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00);
// The document's bytes in a UTF-8 text-based set, without terminator.
inline constexpr Types::UniversalLabel utf8TextData = detail::Item(0x03, 0x01, 0x02, 0x20, 0x03, 0x01, 0x00, 0x00);

} // namespace MXF::SDK::Metadata::TextBasedMetadataKeys
