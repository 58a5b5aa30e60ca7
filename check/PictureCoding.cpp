/*
 * Turns a picture coding label into a name for people by walking a fixed table from the top. The
 * first row whose leading bytes agree with the label gives the name, so the order of the rows is
 * part of the logic. A label that fits no row gives an empty string.
 */
#include "check/PictureCoding.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace mxfxmp::check {

namespace {

// Bytes 8 onwards of a picture coding label (bytes 0-7 are the SMPTE prefix and the register
// version, which writers disagree on); a row matches a label that starts with its bytes.
struct CodingName {
    std::array<std::uint8_t, 8> bytes;
    // How many of the bytes count. Shorter rows are filled up with zeros, which must not be
    // compared.
    std::size_t length;
    std::string_view name;
};

// A longer row must stand before a shorter one that it begins with: "H.264/AVC intra" matches on
// six bytes and would hide both AVC-Intra rows if it came first.
constexpr std::array kNames{
    CodingName{{0x04, 0x01, 0x02, 0x02, 0x01, 0x02, 0x01, 0x01}, 8, "D-10 50 Mbit/s 625/50"},
    CodingName{{0x04, 0x01, 0x02, 0x02, 0x01, 0x02, 0x01, 0x02}, 8, "D-10 50 Mbit/s 525/60"},
    CodingName{{0x04, 0x01, 0x02, 0x02, 0x01, 0x02, 0x01, 0x03}, 8, "D-10 40 Mbit/s 625/50"},
    CodingName{{0x04, 0x01, 0x02, 0x02, 0x01, 0x02, 0x01, 0x04}, 8, "D-10 40 Mbit/s 525/60"},
    CodingName{{0x04, 0x01, 0x02, 0x02, 0x01, 0x02, 0x01, 0x05}, 8, "D-10 30 Mbit/s 625/50"},
    CodingName{{0x04, 0x01, 0x02, 0x02, 0x01, 0x02, 0x01, 0x06}, 8, "D-10 30 Mbit/s 525/60"},
    CodingName{{0x04, 0x01, 0x02, 0x02, 0x01, 0x32, 0x21}, 7, "AVC-Intra 50"},
    CodingName{{0x04, 0x01, 0x02, 0x02, 0x01, 0x32, 0x31}, 7, "AVC-Intra 100"},
    CodingName{{0x04, 0x01, 0x02, 0x02, 0x01, 0x32}, 6, "H.264/AVC intra"},
    CodingName{{0x04, 0x01, 0x02, 0x02, 0x01, 0x31}, 6, "H.264/AVC"},
    CodingName{{0x04, 0x01, 0x02, 0x02, 0x01, 0x04, 0x03}, 7, "MPEG-2 422P@HL long GOP"},
    CodingName{{0x04, 0x01, 0x02, 0x02, 0x03, 0x01}, 6, "DV (IEC 61834)"},
    CodingName{{0x04, 0x01, 0x02, 0x02, 0x03, 0x02}, 6, "DV-based (SMPTE 314M)"},
    CodingName{{0x04, 0x01, 0x02, 0x02, 0x71}, 5, "VC-3"},
    CodingName{{0x04, 0x01, 0x02, 0x01}, 4, "uncompressed"},
};

} // namespace

std::string PictureCodingName(const MXF::SDK::Types::UniversalLabel& coding)
{
    // The table's bytes have meaning only under the SMPTE prefix, so other labels are turned away
    // before any row is tried.
    if (!coding.isSMPTE())
        return {};
    for (const CodingName& row : kNames) {
        bool match = true;
        for (std::size_t i = 0; i < row.length && match; ++i)
            match = coding[8 + i] == row.bytes[i];
        if (match)
            return std::string(row.name);
    }
    return {};
}

} // namespace mxfxmp::check
