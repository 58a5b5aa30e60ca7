#pragma once
// Which copy of the header metadata is "the" metadata of an MXF file. Reads, updates and checks
// all ask this one rule, so they never look at different copies.
//
// The rule: of the partitions whose header metadata is final (closed and complete, with a
// non-zero HeaderByteCount), the last one in file order. A writer that repeats the metadata
// completes the later copies last (a single-pass file completes only its footer), so the last
// final copy is the one every copy before it was superseded by. An update keeps every final copy
// identical to it.

#include "sdk/mxf/MXFIO/Partition.hpp"

#include <span>

namespace XMP_PLUGIN {

// Whether the partition's header metadata counts as a final copy.
bool HoldsFinalMetadataCopy(const MXF::SDK::MXFIO::Partition& partition);

// `partitions` in ascending file order; null when no partition holds a final copy.
const MXF::SDK::MXFIO::Partition* SelectFinalMetadataCopy(std::span<MXF::SDK::MXFIO::Partition* const> partitions);

} // namespace XMP_PLUGIN
