#include "mapping/ActiveFormatExport.hpp"

#include "mapping/AS11Namespaces.hpp"
#include "mapping/ActiveFormatCoding.hpp"
#include "sdk/mxf/Metadata/MetadataSet.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"

#include <string>

namespace XMP_PLUGIN {

namespace Types = MXF::SDK::Types;
namespace Metadata = MXF::SDK::Metadata;
namespace StructuralMetadataKeys = Metadata::StructuralMetadataKeys;
namespace StructuralMetadataULs = Metadata::StructuralMetadataULs;

namespace {

Metadata::MetadataSet* PictureDescriptor(const Metadata::PartitionMetadata& metadata)
{
    for (const auto& key : {StructuralMetadataKeys::cdciEssenceDescriptor, StructuralMetadataKeys::mpeg2VideoDescriptor}) {
        const auto sets = metadata.find(key);
        if (!sets.empty())
            return sets.back();
    }
    return nullptr;
}

FileVersion VersionOf(const Metadata::PartitionMetadata& metadata)
{
    try {
        const auto preface = Metadata::Structural::findPreface(metadata);
        if (const auto version = preface ? preface.version() : std::nullopt)
            return {version->major, version->minor};
    } catch (...) {
        // An unreadable version counts as absent: the early coding.
    }
    return {};
}

// ST 2016-1 codes are four bits; a larger number shifted into the byte would name another code.
constexpr std::int32_t kLargestAFDCode = 0x0F;

} // namespace

void ExportActiveFormat(const Metadata::PartitionMetadataHandle& metadata, const SXMPMeta& packet) noexcept
{
    try {
        if (!metadata)
            return;
        Metadata::MetadataSet* descriptor = PictureDescriptor(*metadata);
        if (descriptor == nullptr)
            return;
        XMP_Int32 code = 0;
        if (!packet.ReadInt32(kAS11StructuralNS, "as11s:afd", &code))
            return;
        if (code < 0 || code > kLargestAFDCode)
            return;
        std::string ratio;
        const bool wide = packet.ReadText(kAS11UKDPPNS, "as11u:pictureRatio", &ratio) && IsWidePictureRatio(ratio);
        const std::uint8_t byte = EncodeActiveFormat(code, VersionOf(*metadata), wide);
        descriptor->element(StructuralMetadataULs::activeFormatDescriptor).set(Types::UInt8(byte), false);
    } catch (...) {
        // The active format is a detail of the picture: without it the export still stands.
    }
}

} // namespace XMP_PLUGIN
