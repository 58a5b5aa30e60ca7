#pragma once
// The partition-level writes of a relocation: every pack marked open, the footer pack rebuilt
// around the new header metadata, and a fresh random index pack. Each gives the patches to write
// rather than writing, so the whole update can be checked first.

#include "mxfaccess/Partitions.hpp"
#include "sdk/mxf/MXFIO/Partition.hpp"
#include "sdk/mxf/Packs/PartitionPack.hpp"
#include "sdk/mxf/Packs/RandomIndexPack.hpp"
#include "update/WritePlan.hpp"

#include <cstdint>
#include <map>
#include <vector>

namespace XMP_PLUGIN {

// Offset of the status byte in a partition pack key.
inline constexpr std::uint64_t kPartitionStatusByte = 14;

// One patch per partition: its status byte becomes open and incomplete.
std::vector<Patch> MarkPartitionsOpen(const PartitionMap& partitions);

// The footer pack as it is after the relocation: closed and complete, the new header byte count,
// everything else (index byte count and SID, essence container labels) as it was.
MXF::SDK::Packs::PartitionPack RebuildFooterPartitionPack(const MXF::SDK::Packs::PartitionPack& old,
                                                          std::uint64_t headerByteCount);

// One (BodySID, offset) pair per partition in offset order; offsets count from the header
// partition pack, as in the packs themselves, so a run-in is left out.
MXF::SDK::Packs::RandomIndexPack BuildRandomIndexPack(const PartitionMap& partitions, std::uint64_t runIn);

} // namespace XMP_PLUGIN
