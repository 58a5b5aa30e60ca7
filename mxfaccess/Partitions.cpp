#include "mxfaccess/Partitions.hpp"

namespace XMP_PLUGIN {

void CollectPartitions(MXF::SDK::MXFIO::Reader& reader, PartitionMap& partitions)
{
    // The reader refuses links that do not lead strictly backwards, so the walk ends.
    for (auto* partition = reader.lastPartition(); partition; partition = reader.previousPartition(*partition)) {
        partitions.emplace(partition->partitionAbsoluteOffset(), partition);
    }
}

} // namespace XMP_PLUGIN
