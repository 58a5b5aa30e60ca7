#pragma once
// Key constants are written as their 16 bytes, byte 0 first, as the registers list them.

#include "sdk/mxf/Types/UniversalLabel.hpp"

#include <array>
#include <cstdint>

namespace MXF::SDK::Metadata::AS11 {

constexpr Types::UniversalLabel Key(const std::array<std::uint8_t, 16>& bytes) { return Types::UniversalLabel(bytes); }

} // namespace MXF::SDK::Metadata::AS11
