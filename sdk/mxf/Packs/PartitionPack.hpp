#pragma once
// Partition pack (ST 377-1): the fixed-layout pack that opens every partition.

#include "sdk/mxf/DataIO/DataSink.hpp"
#include "sdk/mxf/Types/Batch.hpp"
#include "sdk/mxf/Types/UniversalLabel.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace MXF::SDK::Packs {

// Byte 13 of the key.
enum PartitionKind : std::uint8_t { kHeaderPartition = 2, kBodyPartition = 3, kFooterPartition = 4 };
// Byte 14 of the key.
enum PartitionStatus : std::uint8_t {
    kOpenIncomplete = 1,
    kClosedIncomplete = 2,
    kOpenComplete = 3,
    kClosedComplete = 4,
};
// Byte 14 of a body partition pack that opens a generic stream partition (ST 410): it has no
// status, no header metadata and no index; its BodySID is the stream's ID.
inline constexpr std::uint8_t kGenericStreamPartition = 0x11;

// 06.0e.2b.34.02.05.01.01.0d.01.02.01.01.kind.status.00
Types::UniversalLabel buildPartitionPackKey(std::uint8_t kind, std::uint8_t status);
// Any header, body or footer partition pack key, whatever its status, and a generic stream
// partition's.
bool IsPartitionPackKey(const Types::UniversalLabel& key);

class PartitionPack {
public:
    // Value bytes before the essence container batch.
    static constexpr std::size_t kFixedValueSize = 88;

    PartitionPack(const Types::UniversalLabel& key, std::uint32_t kagSize, std::uint64_t thisPartition,
                  std::uint64_t bodyOffset, const Types::UniversalLabel& operationalPattern,
                  const Types::Batch& essenceContainers);

    // Decodes a pack value read after the given key and length field. A value shorter than the
    // fixed fields, or a batch that does not match the bytes, throws BaseException; surplus
    // bytes after the batch are tolerated (some writers pad) and dropped.
    static PartitionPack Parse(const Types::UniversalLabel& key, std::span<const std::uint8_t> value,
                               std::uint8_t berLength);

    const Types::UniversalLabel& key() const { return key_; }
    std::uint8_t partitionKind() const { return key_[13]; }
    std::uint8_t partitionStatus() const { return key_[14]; }
    bool isClosed() const { return partitionStatus() == kClosedIncomplete || partitionStatus() == kClosedComplete; }
    bool isComplete() const { return partitionStatus() == kOpenComplete || partitionStatus() == kClosedComplete; }
    bool isHeader() const { return partitionKind() == kHeaderPartition; }
    bool isBody() const { return partitionKind() == kBodyPartition; }
    bool isFooter() const { return partitionKind() == kFooterPartition; }
    bool isGenericStream() const { return isBody() && partitionStatus() == kGenericStreamPartition; }

    std::uint16_t majorVersion() const { return majorVersion_; }
    std::uint16_t minorVersion() const { return minorVersion_; }
    std::uint32_t kagSize() const { return kagSize_; }
    std::uint64_t thisPartition() const { return thisPartition_; }
    std::uint64_t previousPartition() const { return previousPartition_; }
    std::uint64_t footerPartition() const { return footerPartition_; }
    std::uint64_t headerByteCount() const { return headerByteCount_; }
    std::uint64_t indexByteCount() const { return indexByteCount_; }
    std::uint32_t indexSID() const { return indexSID_; }
    std::uint64_t bodyOffset() const { return bodyOffset_; }
    std::uint32_t bodySID() const { return bodySID_; }
    const Types::UniversalLabel& operationalPattern() const { return operationalPattern_; }
    const Types::Batch& essenceContainers() const { return essenceContainers_; }
    // Width of the pack's length field: as read, 4 for a new pack.
    std::uint8_t berLength() const { return berLength_; }

    void setKey(const Types::UniversalLabel& key) { key_ = key; }
    void setMajorVersion(std::uint16_t v) { majorVersion_ = v; }
    void setMinorVersion(std::uint16_t v) { minorVersion_ = v; }
    void setKagSize(std::uint32_t v) { kagSize_ = v; }
    void setThisPartition(std::uint64_t v) { thisPartition_ = v; }
    void setPreviousPartition(std::uint64_t v) { previousPartition_ = v; }
    void setFooterPartition(std::uint64_t v) { footerPartition_ = v; }
    void setHeaderByteCount(std::uint64_t v) { headerByteCount_ = v; }
    void setIndexByteCount(std::uint64_t v) { indexByteCount_ = v; }
    void setIndexSID(std::uint32_t v) { indexSID_ = v; }
    void setBodyOffset(std::uint64_t v) { bodyOffset_ = v; }
    void setBodySID(std::uint32_t v) { bodySID_ = v; }
    void setOperationalPattern(const Types::UniversalLabel& v) { operationalPattern_ = v; }
    void setEssenceContainers(const Types::Batch& v) { essenceContainers_ = v; }
    void setBerLength(std::uint8_t width) { berLength_ = width; }

    // Key, length field and value, as serialize writes them.
    std::uint64_t serializedSize() const;
    std::vector<std::uint8_t> serialize() const;
    void serialize(DataIO::DataSink& sink) const;

private:
    Types::UniversalLabel key_;
    std::uint16_t majorVersion_ = 1;
    std::uint16_t minorVersion_ = 3;
    std::uint32_t kagSize_ = 1;
    std::uint64_t thisPartition_ = 0;
    std::uint64_t previousPartition_ = 0;
    std::uint64_t footerPartition_ = 0;
    std::uint64_t headerByteCount_ = 0;
    std::uint64_t indexByteCount_ = 0;
    std::uint32_t indexSID_ = 0;
    std::uint64_t bodyOffset_ = 0;
    std::uint32_t bodySID_ = 0;
    Types::UniversalLabel operationalPattern_;
    Types::Batch essenceContainers_{16};
    std::uint8_t berLength_ = 4;
};

} // namespace MXF::SDK::Packs
