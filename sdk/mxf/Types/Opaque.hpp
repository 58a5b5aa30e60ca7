#pragma once
// Bytes of a value whose type the SDK does not interpret (streams, data values, unknown types).

#include <cstdint>
#include <vector>

namespace MXF::SDK::Types {

struct Opaque {
    std::vector<std::uint8_t> bytes;
    bool operator==(const Opaque&) const = default;
};

} // namespace MXF::SDK::Types
