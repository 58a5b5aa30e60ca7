#pragma once
// Loads a compiled dictionary file into a Dictionary. Everything is checked before it is
// used: size, magic, format version, checksum, every count and length, every index and
// name. Any fault raises Exceptions::BaseException and leaves the dictionary as it was:
// a load either adds the whole file or nothing.

#include "sdk/mxf/MetaMetadata/Dictionary.hpp"

#include <cstdint>
#include <filesystem>
#include <span>

namespace MXF::SDK::MetaMetadata::Loading {

class BinaryLoader {
public:
    // The definitions are added to those already in `dictionary`; a name, key or label
    // defined in both is a fault.
    void load(const std::filesystem::path& path, Dictionary& dictionary);
    void load(std::span<const std::uint8_t> bytes, Dictionary& dictionary);
};

} // namespace MXF::SDK::MetaMetadata::Loading
