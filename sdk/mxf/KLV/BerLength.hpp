#pragma once
// BER length fields of KLV (ST 336): short form below 0x80, long forms 0x81-0x88. The indefinite
// form 0x80 and anything longer than 8 length bytes are refused.

#include "sdk/mxf/DataIO/DataSource.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace MXF::SDK::KLV {

struct BerLength {
    std::uint64_t value = 0;
    std::uint8_t width = 0; // bytes the field takes, 1 to 9
};

// Decodes a length field at the start of bytes; nullopt when the bytes end inside it.
// A malformed field throws BaseException.
std::optional<BerLength> ParseBerLength(std::span<const std::uint8_t> bytes);
// Reads a length field from the source's current offset, throws on truncation or malformed form.
BerLength ReadBerLength(DataIO::DataSource& source);

// Smallest width that holds value.
std::uint8_t MinimalBerWidth(std::uint64_t value);
// Whether value can be written in a field of width bytes.
bool FitsBerWidth(std::uint64_t value, std::uint8_t width);
// Appends value as a field of exactly width bytes (0 = minimal); throws when it does not fit.
void AppendBerLength(std::vector<std::uint8_t>& out, std::uint64_t value, std::uint8_t width = 0);

} // namespace MXF::SDK::KLV
