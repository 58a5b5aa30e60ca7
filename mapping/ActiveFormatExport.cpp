#include "mapping/ActiveFormatExport.hpp"

#include "mapping/AS11Namespaces.hpp"
#include "mapping/ActiveFormat.hpp"
#include "mapping/ActiveFormatCoding.hpp"
#include "sdk/mxf/Metadata/MetadataSet.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"

#include <string>

namespace XMP_PLUGIN {

namespace Types = MXF::SDK::Types;
namespace Metadata = MXF::SDK::Metadata;
namespace StructuralMetadataULs = Metadata::StructuralMetadataULs;

namespace {

// ST 2016-1 codes are four bits; a larger number shifted into the byte would name another code.
constexpr std::int32_t kLargestAFDCode = 0x0F;

} // namespace

void ExportActiveFormat(const Metadata::PartitionMetadataHandle& metadata, const SXMPMeta& packet) noexcept
{
    try {
        if (!metadata)
            return;
        Metadata::MetadataSet* descriptor = FindPictureDescriptor(*metadata);
        if (descriptor == nullptr)
            return;
        XMP_Int32 code = 0;
        if (!packet.ReadInt32(kAS11StructuralNS, "as11s:afd", &code))
            return;
        if (code < 0 || code > kLargestAFDCode)
            return;
        std::string ratio;
        const bool wide = packet.ReadText(kAS11UKDPPNS, "as11u:pictureRatio", &ratio) && IsWidePictureRatio(ratio);
        const std::uint8_t byte = EncodeActiveFormat(code, ReadFileVersion(*metadata), wide);
        descriptor->element(StructuralMetadataULs::activeFormatDescriptor).set(Types::UInt8(byte), false);
    } catch (...) {
        // The active format is a detail of the picture: without it the export still stands.
    }
}

} // namespace XMP_PLUGIN
