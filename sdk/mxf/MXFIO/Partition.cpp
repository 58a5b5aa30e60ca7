/*
 * Decodes a partition's header metadata once and shares the handle from then on. The object keeps
 * a pointer to its Reader, which must still exist when headerMetadata() first decodes, since both
 * the bytes and the dictionary come from it.
 */
#include "sdk/mxf/MXFIO/Partition.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"

#include <string>

namespace MXF::SDK::MXFIO {

// Header metadata is a few hundred kilobytes at most; a count beyond this is not believed.
static constexpr std::uint64_t kMaxHeaderMetadata = std::uint64_t{256} << 20;

Partition::Partition(Reader& reader, std::uint64_t absoluteOffset, Packs::PartitionPack pack,
                     std::uint64_t packEndOffset, std::uint64_t metadataAbsoluteOffset)
    : reader_(&reader), absoluteOffset_(absoluteOffset), pack_(std::move(pack)), packEndOffset_(packEndOffset),
      metadataOffset_(metadataAbsoluteOffset)
{
}

Partition::~Partition() = default;

PartitionMetadataHandle Partition::headerMetadata() const
{
    if (metadataLoaded_)
        return metadata_;
    if (!hasHeaderMetadata())
        return PartitionMetadataHandle();
    const std::uint64_t count = pack_.headerByteCount();
    // The cap is 256 MiB. ReadRange refuses ranges beyond the file, but in a large file a false
    // count could still fit and be allocated.
    if (count > kMaxHeaderMetadata)
        throw Exceptions::BaseException("partition at " + std::to_string(absoluteOffset_) + " claims " +
                                        std::to_string(count) + " bytes of header metadata");
    const std::vector<std::uint8_t> bytes = reader_->ReadRange(metadataOffset_, count);
    metadata_ = Metadata::PartitionMetadata::Parse(bytes, reader_->dictionary());
    // Set last, so a read or parse that throws is tried again on the next call.
    metadataLoaded_ = true;
    return metadata_;
}

} // namespace MXF::SDK::MXFIO
