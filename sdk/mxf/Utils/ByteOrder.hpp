/*
 * Converts between integers and big-endian bytes by shifting, so the result does not depend on the
 * byte order of the host. Loads and stores take raw pointers without a length, so the caller
 * guarantees 2, 4 or 8 bytes; the Append functions add to the end of a vector, which grows as
 * needed.
 */
#pragma once
// Big-endian loads and stores: every multi-byte integer in MXF is big-endian (ST 377-1).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace MXF::SDK::Utils {

inline std::uint16_t LoadBE16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((static_cast<unsigned>(p[0]) << 8) | p[1]);
}
inline std::uint32_t LoadBE32(const std::uint8_t* p)
{
    // Each byte is widened first: as a promoted int, a byte of 0x80 or more shifted by 24 would
    // reach the sign bit.
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
inline std::uint64_t LoadBE64(const std::uint8_t* p)
{
    return (static_cast<std::uint64_t>(LoadBE32(p)) << 32) | LoadBE32(p + 4);
}

inline void StoreBE16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
inline void StoreBE32(std::uint8_t* p, std::uint32_t v)
{
    // The shift runs 24, 16, 8, 0, so 0x01020304 is stored as 01 02 03 04.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
inline void StoreBE64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (56 - 8 * i));
}

// Appending writers for building wire images in memory.
inline void AppendBE16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    std::uint8_t b[2];
    StoreBE16(b, v);
    out.insert(out.end(), b, b + 2);
}
inline void AppendBE32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    std::uint8_t b[4];
    StoreBE32(b, v);
    out.insert(out.end(), b, b + 4);
}
inline void AppendBE64(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    std::uint8_t b[8];
    StoreBE64(b, v);
    out.insert(out.end(), b, b + 8);
}
// The span must not point into out, since the insert may move its storage.
inline void AppendBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace MXF::SDK::Utils
