/*
 * Copies the active format code from a picture descriptor into the XMP packet. ImportActiveFormat
 * picks the descriptor, reads its byte and decodes it with the version from the Preface, because
 * the same byte means different codes in early and later files. Missing metadata, descriptor or
 * byte ends the import before the packet is touched.
 */
#include "mapping/ActiveFormat.hpp"

#include "mapping/AS11Namespaces.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"

namespace XMP_PLUGIN {

namespace Types = MXF::SDK::Types;
namespace Metadata = MXF::SDK::Metadata;
namespace StructuralMetadataKeys = Metadata::StructuralMetadataKeys;
namespace StructuralMetadataULs = Metadata::StructuralMetadataULs;

Metadata::MetadataSet* FindPictureDescriptor(const Metadata::PartitionMetadata& metadata)
{
    // The order of the keys is the priority: MPEG-2 descriptors are looked up only when there is
    // no CDCI descriptor.
    for (const auto& key : {StructuralMetadataKeys::cdciEssenceDescriptor, StructuralMetadataKeys::mpeg2VideoDescriptor}) {
        const auto sets = metadata.find(key);
        if (!sets.empty())
            return sets.back();
    }
    return nullptr;
}

FileVersion ReadFileVersion(const Metadata::PartitionMetadata& metadata) noexcept
{
    try {
        const auto preface = Metadata::Structural::findPreface(metadata);
        // An unknown version is returned as 0.0, which UsesEarlyAFDCoding counts as early.
        if (!preface)
            return {};
        const auto version = preface.version();
        if (!version)
            return {};
        return {version->major, version->minor};
    } catch (...) {
        // Kept: a preface version the decoded metadata cannot give reads as unknown (nothing is
        // read from the file here).
        return {};
    }
}

void ImportActiveFormat(const Metadata::PartitionMetadataHandle& metadata, SXMPMeta& packet) noexcept
{
    try {
        if (!metadata)
            return;
        const Metadata::MetadataSet* descriptor = FindPictureDescriptor(*metadata);
        if (descriptor == nullptr)
            return;
        const auto* element = descriptor->findElement(StructuralMetadataULs::activeFormatDescriptor);
        const Types::Value* value = element ? element->value() : nullptr;
        const auto* byte = value ? value->getIf<Types::UInt8>() : nullptr;
        if (byte == nullptr)
            return;
        // In a 1.2 file 0x0A decodes to 10 from its low bits; in a 1.3 file 0x54 gives 10 after
        // the shift by 3.
        const std::int32_t code = DecodeActiveFormat(byte->value(), ReadFileVersion(*metadata));
        packet.WriteInt32(kAS11StructuralNS, "as11s:afd", code, 0);
    } catch (...) {
        // The active format is a detail of the picture: without it the import still stands.
    }
}

} // namespace XMP_PLUGIN
