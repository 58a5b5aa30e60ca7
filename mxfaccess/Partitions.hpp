#pragma once
// Every partition of an MXF file by the file offset of its pack, for the update, which
// rewrites partition packs and the random index pack.

#include "sdk/mxf/MXFIO/Reader.hpp"

#include <cstdint>
#include <map>

namespace XMP_PLUGIN {

// Ascending by offset, one entry per offset. The partitions belong to the reader that
// found them and are valid while it lives.
using PartitionMap = std::map<std::uint64_t, MXF::SDK::MXFIO::Partition*>;

// Adds every partition of the file to `partitions`, walking back from the last one. An
// offset already in the map keeps its entry. Exceptions of the reader pass to the caller.
void CollectPartitions(MXF::SDK::MXFIO::Reader2& reader, PartitionMap& partitions);

} // namespace XMP_PLUGIN
