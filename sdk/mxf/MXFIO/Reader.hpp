#pragma once
// Finds the partitions of an MXF file (ST 377-1): the header at the start, the footer through the
// random index pack, the header pack or a bounded search back from the end, and the others by
// their PreviousPartition links. Partitions belong to the reader and live as long as it does.
// Offsets outside the file and links that do not lead strictly backwards throw BaseException,
// so no walk can loop.

#include "sdk/mxf/DataIO/DataSource.hpp"
#include "sdk/mxf/MXFIO/Partition.hpp"
#include "sdk/mxf/MetaMetadata/Dictionary.hpp"
#include "sdk/mxf/Packs/RandomIndexPack.hpp"
#include "sdk/mxf/Templates/SharedPtr.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace MXF::SDK::MXFIO {

using DictionaryHandle = Templates::SharedPtr<MetaMetadata::Dictionary, Templates::LockedCounter>;

class Reader {
public:
    virtual ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The header partition, or null when the file does not start (after a run-in of at most
    // 64 KiB) with a header partition pack.
    Partition* headerPartition();
    // The footer partition, or null when the file has none that can be found.
    Partition* footerPartition();
    // The partition nearest the end of the file: the footer, else the last the RIP lists, else
    // the last found walking the file's KLV packets forward.
    Partition* lastPartition();
    // The partition before this one (null for the header partition).
    Partition* previousPartition(const Partition& partition);
    // Every partition reachable backwards from the last one, ascending by offset.
    std::vector<Partition*> partitions();
    // First partition carrying final header metadata, from the header forward / from the end back.
    Partition* firstPartitionWithFinalMetadata();
    Partition* backwardFirstPartitionWithFinalMetadata();
    // The partition whose pack starts at this file offset; throws when there is none there.
    Partition* partitionAt(std::uint64_t absoluteOffset);

    // Reads the random index pack at the end of the file; false when there is none or it is not
    // consistent with the file (entries past its end).
    bool loadRIP();
    // The pack loadRIP found; throws when there is none.
    const Packs::RandomIndexPack& rip() const;
    bool hasRIP() const { return rip_.has_value(); }

    DataIO::DataSource& source() { return source_; }
    const DictionaryHandle& dictionary() const { return dictionary_; }
    // Bytes before the header partition pack; partition offsets in packs count from its end.
    std::uint64_t runIn();

protected:
    Reader(DataIO::DataSource& source, DictionaryHandle dictionary, std::uint32_t searchChunk);

private:
    friend class Partition;

    std::optional<std::uint64_t> FindRunIn();
    Partition* TryPartitionAt(std::uint64_t absoluteOffset);
    Partition* SearchFooterBackwards();
    Partition* ScanForLastPartition();
    std::vector<std::uint8_t> ReadRange(std::uint64_t offset, std::uint64_t size);

    DataIO::DataSource& source_;
    DictionaryHandle dictionary_;
    std::uint32_t searchChunk_;
    std::optional<std::optional<std::uint64_t>> runIn_;
    std::map<std::uint64_t, std::unique_ptr<Partition>> partitions_;
    std::optional<Packs::RandomIndexPack> rip_;
    bool ripTried_ = false;
    std::optional<Partition*> footer_;
};

// The reader the plug-in creates: source, dictionary handle, and the chunk size (bytes) of the
// backward footer search, which looks at no more than 16 chunks from the end of the file.
class Reader2 : public Reader {
public:
    Reader2(DataIO::DataSource& source, DictionaryHandle dictionary, std::uint32_t searchChunk = 65536)
        : Reader(source, std::move(dictionary), searchChunk)
    {
    }
    Reader2(DataIO::DataSource* source, DictionaryHandle dictionary, std::uint32_t searchChunk = 65536)
        : Reader(*source, std::move(dictionary), searchChunk)
    {
    }
};

} // namespace MXF::SDK::MXFIO
