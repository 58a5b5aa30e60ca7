/*
 * Converts partition packs between their bytes and a PartitionPack object. Parse checks the key,
 * the size and the container batch before it builds the object, and throws on a mismatch;
 * serialize writes the same fields back in wire order behind the key and a BER length field. The
 * offsets in Parse and the order of appends in serialize describe one layout, so a change to
 * either needs the same change in the other.
 */
#include "sdk/mxf/Packs/PartitionPack.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/BerLength.hpp"
#include "sdk/mxf/Utils/ByteOrder.hpp"

#include <string>

namespace MXF::SDK::Packs {

using Exceptions::BaseException;

Types::UniversalLabel buildPartitionPackKey(std::uint8_t kind, std::uint8_t status)
{
    return Types::UniversalLabel(
        {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, kind, status, 0x00});
}

bool IsPartitionPackKey(const Types::UniversalLabel& key)
{
    static constexpr std::uint8_t kPrefix[13] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01,
                                                 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01};
    // Byte 7 is left out of the comparison, so keys that differ only there are accepted; Parse
    // keeps the key as read, and serialize writes that byte back.
    for (std::size_t i = 0; i < 13; ++i)
        if (i != 7 && key[i] != kPrefix[i])
            return false;
    if (key[15] != 0)
        return false;
    // 0x11 lies outside the status range 1 to 4 tested below, so it needs its own test: kind 3
    // with 0x11 passes, kind 2 with 0x11 fails.
    if (key[13] == kBodyPartition && key[14] == kGenericStreamPartition)
        return true;
    return key[13] >= kHeaderPartition && key[13] <= kFooterPartition && key[14] >= kOpenIncomplete &&
           key[14] <= kClosedComplete;
}

PartitionPack::PartitionPack(const Types::UniversalLabel& key, std::uint32_t kagSize, std::uint64_t thisPartition,
                             std::uint64_t bodyOffset, const Types::UniversalLabel& operationalPattern,
                             const Types::Batch& essenceContainers)
    : key_(key), kagSize_(kagSize), thisPartition_(thisPartition), bodyOffset_(bodyOffset),
      operationalPattern_(operationalPattern), essenceContainers_(essenceContainers)
{
}

PartitionPack PartitionPack::Parse(const Types::UniversalLabel& key, std::span<const std::uint8_t> v,
                                   std::uint8_t berLength)
{
    using Utils::LoadBE16;
    using Utils::LoadBE32;
    using Utils::LoadBE64;
    if (!IsPartitionPackKey(key))
        throw BaseException("not a partition pack key: " + key.toString());
    // Has to precede the loads, which reach up to byte 88, and keeps the subtraction in the batch
    // check from wrapping.
    if (v.size() < kFixedValueSize)
        throw BaseException("partition pack of " + std::to_string(v.size()) + " bytes, at least " +
                            std::to_string(kFixedValueSize) + " expected");
    const std::uint32_t count = LoadBE32(v.data() + 80);
    const std::uint32_t size = LoadBE32(v.data() + 84);
    // An empty batch may carry any element size; serialize then writes 16.
    if (count != 0 && size != 16)
        throw BaseException("partition pack essence containers of element size " + std::to_string(size));
    // Dividing the room left avoids a product that could overflow a 32-bit size_t. A value of 120
    // bytes leaves 32, room for 2 labels, so a count of 3 throws.
    if (count > (v.size() - kFixedValueSize) / 16)
        throw BaseException("partition pack lists " + std::to_string(count) +
                            " essence containers beyond its length");
    Types::Batch containers(16);
    for (std::uint32_t i = 0; i < count; ++i)
        containers.add(v.subspan(kFixedValueSize + 16 * static_cast<std::size_t>(i), 16));
    PartitionPack pack(key, LoadBE32(v.data() + 4), LoadBE64(v.data() + 8), LoadBE64(v.data() + 52),
                       Types::UniversalLabel::FromBytes(v.subspan(64, 16)), containers);
    pack.majorVersion_ = LoadBE16(v.data());
    pack.minorVersion_ = LoadBE16(v.data() + 2);
    pack.previousPartition_ = LoadBE64(v.data() + 16);
    pack.footerPartition_ = LoadBE64(v.data() + 24);
    pack.headerByteCount_ = LoadBE64(v.data() + 32);
    pack.indexByteCount_ = LoadBE64(v.data() + 40);
    pack.indexSID_ = LoadBE32(v.data() + 48);
    pack.bodySID_ = LoadBE32(v.data() + 60);
    pack.berLength_ = berLength;
    return pack;
}

std::vector<std::uint8_t> PartitionPack::serialize() const
{
    std::vector<std::uint8_t> value;
    value.reserve(kFixedValueSize + essenceContainers_.bytes().size());
    Utils::AppendBE16(value, majorVersion_);
    Utils::AppendBE16(value, minorVersion_);
    Utils::AppendBE32(value, kagSize_);
    Utils::AppendBE64(value, thisPartition_);
    Utils::AppendBE64(value, previousPartition_);
    Utils::AppendBE64(value, footerPartition_);
    Utils::AppendBE64(value, headerByteCount_);
    Utils::AppendBE64(value, indexByteCount_);
    Utils::AppendBE32(value, indexSID_);
    Utils::AppendBE64(value, bodyOffset_);
    Utils::AppendBE32(value, bodySID_);
    Utils::AppendBytes(value, operationalPattern_.bytes());
    Utils::AppendBE32(value, static_cast<std::uint32_t>(essenceContainers_.count()));
    Utils::AppendBE32(value, 16);
    Utils::AppendBytes(value, essenceContainers_.bytes());

    // The value is built first because its size goes into the length field ahead of it. Two
    // containers give 88 + 32 = 120 value bytes and, with a 4-byte length field, a pack of 140.
    std::vector<std::uint8_t> out(key_.bytes().begin(), key_.bytes().end());
    // Keep the width the pack came with when the value still fits it.
    const std::uint8_t width = KLV::FitsBerWidth(value.size(), berLength_) ? berLength_ : 4;
    KLV::AppendBerLength(out, value.size(), width);
    Utils::AppendBytes(out, value);
    return out;
}

// Builds the whole pack just to measure it, so the result agrees with serialize at the cost of a
// temporary copy.
std::uint64_t PartitionPack::serializedSize() const { return serialize().size(); }

void PartitionPack::serialize(DataIO::DataSink& sink) const { sink.write(serialize()); }

} // namespace MXF::SDK::Packs
