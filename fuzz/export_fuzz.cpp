// Apply arbitrary packets to a fixture's header metadata: a packet is either refused with an
// error or leaves metadata that serialises to its announced size, decodes again, and holds a
// segmentation sequence without a component of negative length.

#include "mapping/AS11Export.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/MetaMetadata/Dictionary.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "sdk/xmp/temporal/XMPDocOpsTemporal.hpp"
#include "tests/fixtures/FixtureWriter.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

namespace Metadata = MXF::SDK::Metadata;

constexpr std::int64_t kEndFrame = 12;

// Header metadata of a small UK DPP file with a three-part segmentation, decoded without a
// dictionary so every item stays as the file has it.
const std::vector<std::uint8_t>& FixtureHeaderMetadata()
{
    static const std::vector<std::uint8_t> bytes = [] {
        mxfxmp::fixtures::FixtureOptions o;
        o.partitions[1].frames = kEndFrame;
        o.as11.segmentation = std::vector<mxfxmp::fixtures::SegmentPart>{{1, 2}, {4, 3}, {9, 2}};
        mxfxmp::fixtures::FixtureLayout layout;
        const std::string file = mxfxmp::fixtures::buildFixture(o, &layout);
        const auto& span = layout.partitions.at(static_cast<std::size_t>(layout.finalMetadataPartition)).headerMetadata;
        const auto* begin = reinterpret_cast<const std::uint8_t*>(file.data()) + span.offset;
        return std::vector<std::uint8_t>(begin, begin + span.length);
    }();
    return bytes;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "export_fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const Metadata::DictionaryHandle dictionary(new MXF::SDK::MetaMetadata::Dictionary());
    const auto metadata = Metadata::PartitionMetadata::Parse(FixtureHeaderMetadata(), dictionary);
    XMP_PLUGIN::SegmentationTotals totals;
    try {
        totals = XMP_PLUGIN::ApplyPacketToHeaderMetadata(
                     metadata, std::string_view(reinterpret_cast<const char*>(data), size),
                     MXF::SDK::Templates::Rational<std::int64_t>(kEndFrame, 25))
                     .segmentation;
    } catch (const XMP_Error&) {
        return 0; // a packet that does not parse, or a value refused
    } catch (const orvtemporalxmp::TemporalError&) {
        return 0; // markers the temporal library cannot read
    }
    try {
        const std::vector<std::uint8_t> bytes = metadata->serialize(true, 0, true);
        if (bytes.size() != metadata->serializedSize(true, true))
            Fail("serialised size differs from the announced one");
        const auto again = Metadata::PartitionMetadata::Parse(bytes, dictionary);
        const auto sequence = XMP_PLUGIN::FindSegmentationSequence(again);
        if (!sequence)
            Fail("the segmentation sequence is gone");
        for (std::size_t i = 0; i < sequence.structuralComponentsCount(); ++i) {
            const auto component = sequence.structuralComponent(i);
            if (!component)
                Fail("a component reference leads nowhere");
            if (component.duration().value_or(-1) < 0)
                Fail("a component without a length, or of negative length");
        }
        if (totals.partCount == 0 && sequence.structuralComponentsCount() != 7)
            Fail("the sequence changed although no parts were written");
    } catch (const MXF::SDK::Exceptions::BaseException& e) {
        std::fprintf(stderr, "export_fuzz: exported metadata does not decode: %s\n", e.what());
        std::abort();
    }
    return 0;
}
