#pragma once
// KLV fill items (ST 336) and KAG alignment.

#include "sdk/mxf/DataIO/DataSink.hpp"
#include "sdk/mxf/Types/UniversalLabel.hpp"

#include <cstdint>
#include <vector>

namespace MXF::SDK::Utils {

// The fill key written (ST 377-1 form, version byte 0x02). Readers also meet the older 0x01 form;
// key equality ignores the version byte, so IsFillKey accepts both.
Types::UniversalLabel FillKey();
bool IsFillKey(const Types::UniversalLabel& key);

// Writes one fill item of exactly wholeLength bytes (key, length field and zero value), its length
// field berWidth bytes wide when that can hold the value length. Otherwise the width is changed:
// narrowed when wholeLength is too small for it (17 bytes take a 1-byte field, 18 a 2-byte field,
// ... 25 a 9-byte field), widened when the value length needs more. A wholeLength of 0 writes
// nothing. No fill item can take 1 to 16 bytes (the key alone is 16): those throw BaseException
// and nothing is written, so the caller must grow or shrink the gap.
void writeFillKLV(DataIO::DataSink& sink, std::uint64_t wholeLength, std::uint8_t berWidth);
std::vector<std::uint8_t> FillKLVBytes(std::uint64_t wholeLength, std::uint8_t berWidth);

// Bytes to add to size so that it ends on a multiple of kagSize, where a non-zero growth must be
// able to hold a fill item of overhead bytes (key and length field): when the plain gap is smaller
// than overhead, whole KAGs are added until it is not. A KAG of 0 or 1 gives 0.
std::uint64_t alignBytes(std::uint32_t kagSize, std::uint64_t size, std::uint64_t overhead);

} // namespace MXF::SDK::Utils
