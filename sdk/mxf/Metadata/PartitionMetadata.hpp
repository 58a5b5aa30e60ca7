#pragma once
// The header metadata of one partition (ST 377-1): primer pack, local sets and any fill between
// them, decoded against a dictionary. Serialising writes back the bytes that were read wherever
// nothing changed, so an unchanged header metadata reproduces itself exactly; changed or new
// items get primer entries and tags that collide with none in use.

#include "sdk/mxf/DataIO/DataSink.hpp"
#include "sdk/mxf/Metadata/MetadataSet.hpp"
#include "sdk/mxf/Metadata/Primer.hpp"
#include "sdk/mxf/MetaMetadata/Dictionary.hpp"
#include "sdk/mxf/Templates/SharedPtr.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace MXF::SDK::Metadata {

class PartitionMetadata;
using DictionaryHandle = Templates::SharedPtr<MetaMetadata::Dictionary, Templates::LockedCounter>;
using PartitionMetadataHandle = Templates::SharedPtr<PartitionMetadata, Templates::LockedCounter>;

class PartitionMetadata {
public:
    // An empty header metadata (no primer entries, no sets).
    explicit PartitionMetadata(DictionaryHandle dictionary);
    ~PartitionMetadata();
    PartitionMetadata(const PartitionMetadata&) = delete;
    PartitionMetadata& operator=(const PartitionMetadata&) = delete;

    // Decodes the bytes a partition's HeaderByteCount spans, primer pack first. Throws
    // BaseException for a missing primer, a KLV or item running past its bounds, a set without
    // InstanceUID, two sets with one InstanceUID, and strong references that form a cycle.
    static PartitionMetadataHandle Parse(std::span<const std::uint8_t> bytes, DictionaryHandle dictionary);

    // Sets with this key (version byte ignored), in file order; new sets at the end.
    std::vector<MetadataSet*> find(const Types::UniversalLabel& key) const;
    MetadataSet* findFirst(const Types::UniversalLabel& key) const;
    MetadataSet* findByInstanceUID(const Types::UUID& instanceUID) const;
    std::vector<MetadataSet*> sets() const;

    // A new set with a fresh InstanceUID, written after the existing ones.
    MetadataSet* createMetadataSet(const Types::UniversalLabel& key);
    // Removes the set with this InstanceUID; false when there is none. References to it are not
    // touched. Pointers to the removed set become invalid.
    bool removeMetadataSet(const Types::UUID& instanceUID);

    // withPrimer: write the primer pack first. keepLayout: keep fill and unknown packets found
    // between sets. order: 0 keeps file order (the only order there is). serializedSize gives
    // exactly the bytes serialize writes. Trailing fill after the last set is not part of it.
    std::uint64_t serializedSize(bool withPrimer = true, bool keepLayout = true) const;
    void serialize(DataIO::DataSink& sink, bool withPrimer = true, int order = 0, bool keepLayout = true) const;
    std::vector<std::uint8_t> serialize(bool withPrimer = true, int order = 0, bool keepLayout = true) const;

    const Primer& primer() const { return primer_; }
    // Bytes of fill found after the last set as read (counted in HeaderByteCount, not written).
    std::uint64_t trailingFillLength() const { return trailingFill_; }
    const MetaMetadata::Dictionary* dictionary() const { return dictionary_.get(); }
    const DictionaryHandle& dictionaryHandle() const { return dictionary_; }

    // The tag an item with this label is written with, adding a primer entry when it has none:
    // its static tag when free, else a dynamic tag counted down from 0xffff.
    std::uint16_t AssignTag(const Types::UniversalLabel& label);

private:
    struct Chunk {
        enum class Kind { kSet, kOther } kind;
        MetadataSet* set = nullptr; // kSet
        std::vector<std::uint8_t> bytes; // kOther
    };

    void CheckStrongReferenceCycles() const;

    DictionaryHandle dictionary_;
    Primer primer_;
    std::vector<std::uint8_t> primerOriginal_;
    std::uint8_t primerBerWidth_ = 4;
    bool primerChanged_ = true;
    std::vector<Chunk> chunks_;
    std::vector<std::unique_ptr<MetadataSet>> owned_;
    std::map<Types::UUID, MetadataSet*> byInstanceUID_;
    std::uint64_t trailingFill_ = 0;
};

} // namespace MXF::SDK::Metadata
