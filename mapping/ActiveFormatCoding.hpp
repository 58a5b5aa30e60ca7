#pragma once
// How the active format description (AFD, SMPTE ST 2016-1) code sits in the one-byte
// ActiveFormatDescriptor item of a picture descriptor, which depends on the MXF version.

#include <cstdint>
#include <string_view>

namespace XMP_PLUGIN {

// Major and minor of the Preface Version item; both 0 when the item is missing or unreadable.
struct FileVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
};

// ST 377-1 (version 1.3) moved the code into bits 6-3; earlier files (377M-2004, version 1.2
// and below) hold it in the low bits.
constexpr bool UsesEarlyAFDCoding(FileVersion version)
{
    return version.major == 0 || (version.major == 1 && version.minor < 3);
}

// The AFD code of a descriptor byte. An early file whose byte has bit 5 or 6 set was written
// in the new layout anyway (some writers do), so it is read shifted too.
constexpr std::int32_t DecodeActiveFormat(std::uint8_t byte, FileVersion version)
{
    if (!UsesEarlyAFDCoding(version) || (byte & 0x60) != 0)
        return static_cast<std::uint8_t>(byte >> 3);
    return byte & 0x0F;
}

// The descriptor byte for an AFD code. Codes of 4 and above, and every code in a file of
// version 1.3 or later, use the shifted layout with 0x04 as the 16:9 flag; small codes in early
// files keep the low-bit layout with 0x10 as the flag.
constexpr std::uint8_t EncodeActiveFormat(std::int32_t code, FileVersion version, bool widePicture)
{
    const auto low = static_cast<std::uint8_t>(code & 0xFF);
    if (UsesEarlyAFDCoding(version) && code < 4)
        return static_cast<std::uint8_t>(low | (widePicture ? 0x10 : 0x00));
    return static_cast<std::uint8_t>((low << 3) | (widePicture ? 0x04 : 0x00));
}

// A UK DPP picture ratio text counts as 16:9 when its two leading numbers are 16 and 9.
bool IsWidePictureRatio(std::string_view pictureRatio);

} // namespace XMP_PLUGIN
