#include "check/MetadataCopies.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/Reader.hpp"
#include "sdk/mxf/Utils/Fill.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace mxfxmp::check {

namespace {
// Header metadata is a few hundred kilobytes at most; sets and primer beyond this are not believed.
constexpr std::uint64_t kMaxMetadataBytes = std::uint64_t{256} << 20;
} // namespace

const MXF::SDK::MXFIO::Partition* FinalMetadataPartition(std::span<MXF::SDK::MXFIO::Partition* const> partitions)
{
    // The last closed, complete copy: a writer that repeats the metadata completes the later
    // copies last (a single-pass writer completes only the footer's).
    for (auto it = partitions.rbegin(); it != partitions.rend(); ++it)
        if ((*it)->hasFinalMetadata())
            return *it;
    return nullptr;
}

MXF::SDK::Metadata::PartitionMetadataHandle DecodeMetadataCopy(MXF::SDK::DataIO::DataSource& source,
                                                               const MXF::SDK::MXFIO::Partition& partition,
                                                               const MXF::SDK::Metadata::DictionaryHandle& dictionary)
{
    using MXF::SDK::Exceptions::BaseException;
    const std::uint64_t start = partition.metadataAbsoluteOffset();
    const std::uint64_t count = partition.partitionPack().headerByteCount();
    if (start > source.size() || count > source.size() - start)
        throw BaseException("header metadata of " + std::to_string(count) + " bytes at offset " +
                            std::to_string(start) + " runs past the end of the file");
    const std::uint64_t end = start + count;
    // Keys and lengths only: the end of the last packet that is not fill.
    MXF::SDK::KLV::Reader klv(source);
    std::uint64_t used = start;
    for (std::uint64_t at = start; at < end;) {
        source.seek(at);
        std::uint64_t counter = 0;
        const auto packet = klv.nextKLV(counter, 0);
        if (!packet)
            break;
        if (!MXF::SDK::Utils::IsFillKey(packet->key()))
            used = packet->endOffset();
        at = packet->endOffset();
    }
    const std::uint64_t length = std::min(used, end) - start;
    if (length > kMaxMetadataBytes)
        throw BaseException("header metadata of " + std::to_string(length) + " bytes at offset " +
                            std::to_string(start) + " is not believed");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    source.seek(start);
    source.readExact(bytes);
    return MXF::SDK::Metadata::PartitionMetadata::Parse(bytes, dictionary);
}

} // namespace mxfxmp::check
