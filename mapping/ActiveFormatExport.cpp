/*
 * Plans the change of the picture descriptor's AFD byte that the packet asks for, without making
 * it. PlanActiveFormatExport reads the request, finds the descriptor, decodes the present byte and
 * returns an edit, or nothing when there is nothing to change. The file version takes part in both
 * decoding and encoding, so the old and new codes are compared in the same terms. CodedFrameIsWide
 * supplies the flag that is stored beside the code.
 */
#include "mapping/ActiveFormatExport.hpp"

#include "mapping/AS11ItemCheck.hpp"
#include "mapping/AS11ItemRules.hpp"
#include "mapping/AS11Namespaces.hpp"
#include "mapping/AS11PacketValue.hpp"
#include "mapping/ActiveFormat.hpp"
#include "mapping/ActiveFormatCoding.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"

#include <string>

namespace XMP_PLUGIN {

namespace Types = MXF::SDK::Types;
namespace Metadata = MXF::SDK::Metadata;
namespace StructuralMetadataULs = Metadata::StructuralMetadataULs;

namespace {


// Whether the coded frame is 16:9 (else 4:3): the descriptor's aspect ratio when it has one,
// otherwise what the byte said so far.
bool CodedFrameIsWide(const Metadata::MetadataSet& descriptor, std::optional<std::uint8_t> oldByte, FileVersion version)
{
    const Metadata::SimpleElement* element = descriptor.findElement(StructuralMetadataULs::aspectRatio);
    const Types::Value* value = element ? element->value() : nullptr;
    if (const auto* ratio = value ? value->getIf<Types::Rational>() : nullptr) {
        // Cross-multiplying accepts unreduced ratios: 32:18 gives 288 on both sides, while 4:3
        // gives 36 against 48. The products are 64-bit so that large terms cannot overflow. A zero
        // or negative term makes the ratio unusable, and the old byte decides.
        if (ratio->numerator > 0 && ratio->denominator > 0)
            return std::int64_t{ratio->numerator} * 9 == std::int64_t{ratio->denominator} * 16;
    }
    if (!oldByte)
        return false;
    // The same layout choice as in DecodeActiveFormat, since the flag moves with the layout. In a
    // 1.2 file 0x12 is low-bit and has its flag at 0x10; 0x54 is shifted and has it at 0x04.
    const bool lowLayout = UsesEarlyAFDCoding(version) && (*oldByte & 0x60) == 0;
    return (*oldByte & (lowLayout ? 0x10 : 0x04)) != 0;
}

std::string ShowCode(std::optional<std::uint8_t> byte, FileVersion version)
{
    return byte ? std::to_string(DecodeActiveFormat(*byte, version)) : "(absent)";
}

} // namespace

std::optional<AS11ItemEdit> PlanActiveFormatExport(const Metadata::PartitionMetadataHandle& metadata,
                                                   const SXMPMeta& packet)
{
    const AS11PacketRequest request = ReadActiveFormatRequest(packet);
    if (request.what == AS11PacketRequest::What::Keep)
        return std::nullopt;
    Metadata::MetadataSet* descriptor = metadata ? FindPictureDescriptor(*metadata) : nullptr;
    if (descriptor == nullptr) {
        if (request.what == AS11PacketRequest::What::Remove)
            return std::nullopt;
        // The lines below use descriptor without a null test, so they rely on this refusal
        // throwing.
        RefuseValue(kAFDPropertyPath, request.shown, "the file has no picture descriptor to hold an AFD");
    }

    const FileVersion version = ReadFileVersion(*metadata);
    const Metadata::SimpleElement* element = descriptor->findElement(StructuralMetadataULs::activeFormatDescriptor);
    std::optional<std::uint8_t> oldByte;
    try {
        const Types::Value* value = element ? element->value() : nullptr;
        if (const auto* byte = value ? value->getIf<Types::UInt8>() : nullptr)
            oldByte = byte->value();
    } catch (...) {
        // An item that cannot be read as a byte is replaced like any other value.
    }

    AS11ItemEdit edit;
    edit.set = descriptor;
    edit.label = StructuralMetadataULs::activeFormatDescriptor;
    // The edit starts out as a removal, with no value and "(absent)" as the result; setting a code
    // fills in both at the end.
    edit.change = {kAFDPropertyPath, ShowCode(oldByte, version), "(absent)"};
    if (request.what == AS11PacketRequest::What::Remove) {
        // Tests the element and not oldByte, so that a value of another type, which left oldByte
        // empty, is still removed.
        if (!element || !element->hasValue())
            return std::nullopt;
        return edit;
    }

    // Neither Keep nor Remove is left at this point, and the request is taken to hold a UInt8.
    const std::int32_t code = request.value->getIf<Types::UInt8>()->value();
    // The rule is checked before the comparison with the old byte, so a code that breaks it is
    // refused even when the file already carries it.
    if (const auto broken = BrokenItemRule(*FindAS11ItemRule(kAFDPropertyPath), *request.value))
        RefuseValue(kAFDPropertyPath, request.shown, *broken);
    // The byte already carrying this code stays as it is, whatever else its bits say.
    if (oldByte && DecodeActiveFormat(*oldByte, version) == code)
        return std::nullopt;
    // For a wide frame code 10 in a 1.3 file becomes 0x50 with 0x04, so 0x54, and code 2 in a 1.2
    // file becomes 0x12. Code 4 shifted is 0x20, which sets bit 5, so decoding recognises the
    // shifted layout even in an early file.
    const std::uint8_t byte = EncodeActiveFormat(code, version, CodedFrameIsWide(*descriptor, oldByte, version));
    edit.value = Types::Value(Types::UInt8(byte));
    edit.change.after = std::to_string(code);
    return edit;
}

} // namespace XMP_PLUGIN
