/*
 * Turns the duration of a file's material package into a count of frames at 25 per second.
 * ComputeEndFrame takes the rational duration from ComputeProgrammeDuration and passes its two
 * parts to FramesAt25. A missing preface or package yields a default Rational on the way, which
 * ends as 0 frames.
 */
#include "update/UpdateEndFrame.hpp"

#include "mapping/MaterialPackage.hpp"
#include "sdk/mxf/MXFIO/EssenceReader.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"

#include <limits>

namespace XMP_PLUGIN {

namespace SDK = MXF::SDK;
namespace Structural = MXF::SDK::Metadata::Structural;


std::int64_t FramesAt25(std::int64_t numerator, std::int64_t denominator)
{
    if (denominator == 0) return 0;
    // A duration this long is no programme; refuse it rather than wrap.
    if (numerator > std::numeric_limits<std::int64_t>::max() / 25 ||
        numerator < std::numeric_limits<std::int64_t>::min() / 25)
        return 0;
    // Multiplying before dividing keeps the fraction of a second: 1001/30 gives 25025 / 30 = 834
    // frames, where dividing first would give 33 * 25 = 825.
    return numerator * 25 / denominator;
}

SDK::Templates::Rational<std::int64_t> ComputeProgrammeDuration(const SDK::Metadata::PartitionMetadataHandle& metadata,
                                                                 SDK::MXFIO::Reader& reader)
{
    const auto preface = Structural::findPreface(metadata);
    if (!preface) return {};
    const auto package = FindMaterialPackage(preface);
    if (!package) return {};
    const SDK::MXFIO::EssenceReader essence(reader, preface, package, false, true,
                                            SDK::MXFIO::ContentStorageProfileHandle());
    return essence.duration();
}

std::int64_t ComputeEndFrame(const SDK::Metadata::PartitionMetadataHandle& metadata, SDK::MXFIO::Reader& reader)
{
    const auto duration = ComputeProgrammeDuration(metadata, reader);
    return FramesAt25(duration.numerator(), duration.denominator());
}

} // namespace XMP_PLUGIN
