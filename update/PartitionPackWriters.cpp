/*
 * Works out the partition-level results of an update from the partition map and returns them as
 * values, so nothing here touches the file. The map's keys are file offsets with any run-in
 * included: patches use them as they are, the random index pack needs them reduced. The three
 * functions share no state and can be called in any order.
 */
#include "update/PartitionPackWriters.hpp"

namespace XMP_PLUGIN {

namespace Packs = MXF::SDK::Packs;

std::vector<Patch> MarkPartitionsOpen(const PartitionMap& partitions)
{
    std::vector<Patch> patches;
    for (const auto& [offset, partition] : partitions) {
        // A generic stream partition has no status to give up: its byte names its kind.
        if (partition->partitionPack().isGenericStream())
            continue;
        // A partition at offset 1000 gets a one-byte patch at 1014.
        patches.push_back({offset + kPartitionStatusByte, {Packs::kOpenIncomplete}, "partition status"});
    }
    return patches;
}

Packs::PartitionPack RebuildFooterPartitionPack(const Packs::PartitionPack& old, std::uint64_t headerByteCount)
{
    // Starting from a copy carries over every field not set below.
    Packs::PartitionPack pack = old;
    pack.setKey(Packs::buildPartitionPackKey(Packs::kFooterPartition, Packs::kClosedComplete));
    pack.setHeaderByteCount(headerByteCount);
    return pack;
}

Packs::RandomIndexPack BuildRandomIndexPack(const PartitionMap& partitions, std::uint64_t runIn)
{
    Packs::RandomIndexPack rip;
    for (const auto& [offset, partition] : partitions) {
        // With a run-in of 100, the partition at 1100 is listed at 1000. A run-in above an offset
        // would wrap, as both are unsigned.
        rip.add(partition->partitionPack().bodySID(), offset - runIn);
    }
    return rip;
}

} // namespace XMP_PLUGIN
