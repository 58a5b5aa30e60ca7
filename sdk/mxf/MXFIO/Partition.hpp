#pragma once
// One partition of an MXF file as a reader found it: where it is, its pack, and its header
// metadata, decoded on first request and then shared through a counted handle.

#include "sdk/mxf/Packs/PartitionPack.hpp"
#include "sdk/mxf/Templates/SharedPtr.hpp"

#include <cstdint>

namespace MXF::SDK::Metadata {
class PartitionMetadata;
}

namespace MXF::SDK::MXFIO {

class Reader;
using PartitionMetadataHandle = Templates::SharedPtr<Metadata::PartitionMetadata, Templates::LockedCounter>;

class Partition {
public:
    Partition(Reader& reader, std::uint64_t absoluteOffset, Packs::PartitionPack pack, std::uint64_t packEndOffset,
              std::uint64_t metadataAbsoluteOffset);
    ~Partition();
    Partition(const Partition&) = delete;
    Partition& operator=(const Partition&) = delete;

    // File offset of the first byte of the partition pack key.
    std::uint64_t partitionAbsoluteOffset() const { return absoluteOffset_; }
    // The pack as it was read.
    const Packs::PartitionPack& partitionPack() const { return pack_; }
    // File offset just past the pack.
    std::uint64_t packEndOffset() const { return packEndOffset_; }
    // File offset of the first byte of the header metadata (the primer pack key), after any fill
    // that follows the pack; equal to packEndOffset when there is no header metadata.
    std::uint64_t metadataAbsoluteOffset() const { return metadataOffset_; }

    bool hasHeaderMetadata() const { return pack_.headerByteCount() > 0; }
    // Closed and complete, with header metadata: the values there are final (ST 377-1).
    bool hasFinalMetadata() const { return pack_.isClosed() && pack_.isComplete() && hasHeaderMetadata(); }

    // The decoded header metadata, or an empty handle when the partition has none. Decoding
    // failures throw BaseException. The first call reads the file; later calls share the result.
    PartitionMetadataHandle headerMetadata() const;

private:
    Reader* reader_;
    std::uint64_t absoluteOffset_;
    Packs::PartitionPack pack_;
    std::uint64_t packEndOffset_;
    std::uint64_t metadataOffset_;
    mutable PartitionMetadataHandle metadata_;
    mutable bool metadataLoaded_ = false;
};

} // namespace MXF::SDK::MXFIO
