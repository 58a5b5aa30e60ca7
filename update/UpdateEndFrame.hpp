#pragma once
// The programme's end frame for the segmentation rebuild: the material package's duration in
// frames at 25 frames per second, whatever the file's own edit rate.

#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Templates/Rational.hpp"

#include <cstdint>

namespace XMP_PLUGIN {

// The material package's duration in seconds; 0/1 for a file without a preface or a material
// package.
MXF::SDK::Templates::Rational<std::int64_t> ComputeProgrammeDuration(
    const MXF::SDK::Metadata::PartitionMetadataHandle& metadata, MXF::SDK::MXFIO::Reader& reader);

// 0 for a file without a preface or a material package.
std::int64_t ComputeEndFrame(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata,
                             MXF::SDK::MXFIO::Reader& reader);

// numerator × 25 / denominator, truncating toward zero; 0 for a zero or overflowing result.
std::int64_t FramesAt25(std::int64_t numerator, std::int64_t denominator);

} // namespace XMP_PLUGIN
