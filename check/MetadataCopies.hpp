#pragma once
// The header metadata copies of a file: which one is final, and each decoded without reading the
// fill that follows it.

#include "sdk/mxf/DataIO/DataSource.hpp"
#include "sdk/mxf/MXFIO/Partition.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"

#include <span>

namespace mxfxmp::check {

// Of `partitions` (ascending file order), the one whose header metadata is final; null when none is.
const MXF::SDK::MXFIO::Partition* FinalMetadataPartition(std::span<MXF::SDK::MXFIO::Partition* const> partitions);

// The partition's header metadata decoded from its primer, sets and the fill between them; the
// fill after the last set (a delivery's reserve is megabytes of it) is stepped over, never read.
// Throws MXF::SDK::Exceptions::BaseException for metadata that cannot be decoded.
MXF::SDK::Metadata::PartitionMetadataHandle DecodeMetadataCopy(MXF::SDK::DataIO::DataSource& source,
                                                               const MXF::SDK::MXFIO::Partition& partition,
                                                               const MXF::SDK::Metadata::DictionaryHandle& dictionary);

} // namespace mxfxmp::check
