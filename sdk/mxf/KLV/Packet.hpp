#pragma once
// One KLV packet as found in a source: key, length field and a value read only when asked for.

#include "sdk/mxf/DataIO/DataSource.hpp"
#include "sdk/mxf/Types/UniversalLabel.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace MXF::SDK::KLV {

class Packet {
public:
    Packet(DataIO::DataSource* source, const Types::UniversalLabel& key, std::uint64_t offset,
           std::uint8_t berLength, std::uint64_t length)
        : source_(source), key_(key), offset_(offset), berLength_(berLength), length_(length)
    {
    }

    const Types::UniversalLabel& key() const { return key_; }
    // Value length in bytes.
    std::uint64_t length() const { return length_; }
    // Width of the length field.
    std::uint8_t berLength() const { return berLength_; }
    // Key, length field and value together.
    std::uint64_t klvLength() const { return 16 + berLength_ + length_; }
    // Absolute offset of the first key byte, of the first value byte, and just past the value.
    std::uint64_t offset() const { return offset_; }
    std::uint64_t valueOffset() const { return offset_ + 16 + berLength_; }
    std::uint64_t endOffset() const { return valueOffset() + length_; }

    // The value bytes, read from the source on first use; the source's position is kept.
    const std::vector<std::uint8_t>& value() const;
    bool valueLoaded() const { return loaded_; }
    void loadValue() const { (void)value(); }

private:
    DataIO::DataSource* source_;
    Types::UniversalLabel key_;
    std::uint64_t offset_;
    std::uint8_t berLength_;
    std::uint64_t length_;
    mutable std::vector<std::uint8_t> value_;
    mutable bool loaded_ = false;
};

} // namespace MXF::SDK::KLV
