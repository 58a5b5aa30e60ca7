#include "mxfaccess/Partitions.hpp"

namespace XMP_PLUGIN {

void CollectPartitions(MXF::SDK::MXFIO::Reader2& reader, PartitionMap& partitions) {
    // The reader refuses links that do not lead strictly backwards, so this walk ends.
    for (MXF::SDK::MXFIO::Partition* p = reader.lastPartition(); p; p = reader.previousPartition(*p))
        partitions.emplace(p->partitionAbsoluteOffset(), p);
}

} // namespace XMP_PLUGIN
