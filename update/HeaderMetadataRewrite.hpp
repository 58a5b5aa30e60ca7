#pragma once
// Where changed header metadata is written: over the old metadata and the fill after it when it
// fits there, otherwise into the footer partition. Both are planned completely (every byte,
// every offset) from what was read before the update, and checked, before anything is written.

#include "sdk/mxf/DataIO/DataSource.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/MXFIO/Partition.hpp"
#include "update/PartitionPackWriters.hpp"
#include "update/WritePlan.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace XMP_PLUGIN {

// What follows the final header metadata in the file.
struct FollowingFill {
    std::uint64_t metadataOffset = 0;
    std::uint64_t fillLength = 0;   // whole fill item, 0 when the next item is not fill
    std::uint8_t fillBerWidth = 0;  // 0 when not measured
    bool measured = false;
};

// Measures from the metadata as it is in the file (call before changing it). A fill that reaches
// past the partition's header byte count is not counted: writing into it would leave the header
// metadata longer than its pack says.
FollowingFill MeasureFollowingFill(MXF::SDK::DataIO::DataSource& source,
                                   const MXF::SDK::Metadata::PartitionMetadata& metadata,
                                   const MXF::SDK::MXFIO::Partition& finalPartition);

// The metadata serialised as the update writes it.
std::vector<std::uint8_t> SerializeForUpdate(const MXF::SDK::Metadata::PartitionMetadata& metadata);

struct RewritePlan {
    WritePlan plan;
    std::vector<WritableRange> writable; // what the plan may touch
    enum class Where { InPlace, Footer } where = Where::InPlace;
};

// In place over one copy of the header metadata: the new metadata and the key and length of the
// fill after it are written; the fill's value is left as it is, and only bytes that held the old
// metadata (or the old fill's key and length) and now lie inside the new fill are cleared. Bytes
// the file already holds are not written again, so the plan has at most one patch. `oldBytes`
// are the copy's bytes from its first byte: its metadata and, with a fill, that fill's key and
// length. Nothing when the new metadata leaves fewer than 18 bytes of the copy's span.
std::optional<RewritePlan> PlanCopyInPlace(std::span<const std::uint8_t> newMetadata, std::uint64_t metadataOffset,
                                           std::uint64_t oldMetadataLength, std::uint64_t fillLength,
                                           std::uint8_t fillBerWidth, std::span<const std::uint8_t> oldBytes);

// In place: nothing when the new metadata leaves fewer than 18 bytes of the old span.
std::optional<RewritePlan> PlanRewriteInPlace(const std::vector<std::uint8_t>& newMetadata,
                                              std::uint64_t oldMetadataSize, const FollowingFill& fill);

// Into the footer. The footer's index table segments are kept, and read from the source now.
// The footer is marked open before its content changes and closed after; the other partitions
// are marked open last, so no partition ever claims final metadata that is not in place. Throws BaseException with the reason when the file
// cannot take the relocation (the last partition is not a footer, inconsistent byte counts).
RewritePlan PlanRelocateToFooter(MXF::SDK::DataIO::DataSource& source, const PartitionMap& partitions,
                                 std::uint64_t runIn, const std::vector<std::uint8_t>& newMetadata);

} // namespace XMP_PLUGIN
