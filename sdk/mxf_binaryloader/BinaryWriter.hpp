#pragma once
// Serialises a dictionary into the compiled dictionary format that BinaryLoader reads.

#include "sdk/mxf/MetaMetadata/Dictionary.hpp"

#include <cstdint>
#include <vector>

namespace MXF::SDK::MetaMetadata::Loading {

class BinaryWriter {
public:
    // Throws Exceptions::BaseException when a name does not fit the format
    // (1 to 255 printable ASCII characters).
    static std::vector<std::uint8_t> write(const Dictionary& dictionary);
};

} // namespace MXF::SDK::MetaMetadata::Loading
