// A whole file of arbitrary bytes: finding partitions, the RIP and header metadata either works
// or throws BaseException, and never loops or reads outside the data.

#include "sdk/mxf/DataIO/Memory/MemoryDataSource.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"

#include <cstdint>
#include <cstdlib>

// Opens the input as an in-memory file with an empty dictionary and runs the lookups on one reader
// in turn: RIP, footer, partition list, then the two searches for final metadata. Where a
// partition has header metadata, the walk goes from the preface through content storage and
// packages to the sequences of the timeline tracks. A BaseException from one step skips the
// remaining ones and is an accepted result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace MXF::SDK;
    DataIO::Memory::MemoryDataSource source(std::span<const std::uint8_t>(data, size));
    MXFIO::Reader2 reader(source, MXFIO::DictionaryHandle(new MetaMetadata::Dictionary()), 4096);
    try {
        reader.loadRIP();
        reader.footerPartition();
        std::uint64_t previous = 0;
        // Without this flag a first partition at offset 0 would abort, since 0 <= 0 holds against
        // the initial previous.
        bool first = true;
        for (MXFIO::Partition* p : reader.partitions()) {
            if (!first && p->partitionAbsoluteOffset() <= previous)
                std::abort(); // partitions come strictly ascending
            first = false;
            previous = p->partitionAbsoluteOffset();
            if (auto metadata = p->headerMetadata()) {
                auto preface = Metadata::Structural::findPreface(*metadata);
                if (preface && preface.contentStorage())
                    for (const auto& package : preface.contentStorage().packages())
                        for (const auto& track : Metadata::Structural::getAllTimelineTracks(package))
                            (void)track.sequence();
            }
        }
        reader.firstPartitionWithFinalMetadata();
        reader.backwardFirstPartitionWithFinalMetadata();
    } catch (const Exceptions::BaseException&) {
    }
    return 0;
}
