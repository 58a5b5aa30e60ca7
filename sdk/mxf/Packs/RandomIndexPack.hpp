#pragma once
// Random index pack (ST 377-1): the last KLV of a file, one (BodySID, offset) pair per partition
// and the pack's whole length, so a reader finds every partition from the end of the file.

#include "sdk/mxf/DataIO/DataSink.hpp"
#include "sdk/mxf/Types/UniversalLabel.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace MXF::SDK::Packs {

bool IsRandomIndexPackKey(const Types::UniversalLabel& key);
Types::UniversalLabel RandomIndexPackKey();

class RandomIndexPack {
public:
    struct Entry {
        std::uint32_t bodySID = 0;
        std::uint64_t byteOffset = 0;
        bool operator==(const Entry&) const = default;
    };

    RandomIndexPack() = default;

    // Decodes a pack value; a value that is not n x 12 + 4 bytes, or whose trailing length does
    // not match the whole pack, throws BaseException.
    static RandomIndexPack Parse(std::span<const std::uint8_t> value, std::uint8_t berLength);

    void add(std::uint32_t bodySID, std::uint64_t byteOffset) { entries_.push_back({bodySID, byteOffset}); }
    const std::vector<Entry>& entries() const { return entries_; }
    std::uint8_t berLength() const { return berLength_; }

    std::uint64_t serializedSize() const;
    std::vector<std::uint8_t> serialize() const;
    void serialize(DataIO::DataSink& sink) const;

private:
    std::vector<Entry> entries_;
    std::uint8_t berLength_ = 4;
};

} // namespace MXF::SDK::Packs
