/*
 * Scans the partitions from the back, skipping null entries, and returns the first one found whose
 * header metadata is final, or null.
 */
#include "mxfaccess/MetadataCopyRule.hpp"

namespace XMP_PLUGIN {

bool HoldsFinalMetadataCopy(const MXF::SDK::MXFIO::Partition& partition)
{
    return partition.hasFinalMetadata();
}

const MXF::SDK::MXFIO::Partition* SelectFinalMetadataCopy(std::span<MXF::SDK::MXFIO::Partition* const> partitions)
{
    for (auto it = partitions.rbegin(); it != partitions.rend(); ++it)
        if (*it && HoldsFinalMetadataCopy(**it)) return *it;
    return nullptr;
}

} // namespace XMP_PLUGIN
