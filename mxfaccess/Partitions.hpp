#pragma once
// Every partition of an MXF file by absolute offset, as an update needs them.

#include "sdk/mxf/MXFIO/Partition.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"

#include <cstdint>
#include <map>

namespace XMP_PLUGIN {

// Ascending by offset, one entry per offset. The partitions belong to the reader and are valid
// while it lives; the map owns only its entries.
using PartitionMap = std::map<std::uint64_t, MXF::SDK::MXFIO::Partition*>;

// Walks back from the last partition through the PreviousPartition links and adds each one;
// of two partitions that report the same offset, the one met first (nearer the end) stays.
// Failures of the reader pass to the caller.
void CollectPartitions(MXF::SDK::MXFIO::Reader& reader, PartitionMap& partitions);

} // namespace XMP_PLUGIN
