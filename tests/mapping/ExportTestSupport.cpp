/*
 * Turns fixtures and XMP packets into the inputs of the export tests, and exported metadata back
 * into values that are easy to compare. Fixture metadata is parsed from a file built in memory,
 * with one dictionary shared by every parse. Marker tracks are written into a packet, which is
 * then serialized for the export. After the export, tests normally reparse the metadata and read
 * single elements or the list of segmentation components from the result. Broken structure is
 * reported by exceptions, so helpers can return plain values.
 */
#include "tests/mapping/ExportTestSupport.hpp"

#include "mapping/Segmentation.hpp"
#include "sdk/mxf/MetaMetadata/Dictionary.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf_as11/SegmentationMetadataKeys.hpp"
#include "sdk/mxf_binaryloader/BinaryLoader.hpp"
#include "sdk/xmp/temporal/XMPDocOpsTemporal.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/support/TestFiles.hpp"

#include <stdexcept>

namespace mxfxmp::exporttest {

namespace Types = MXF::SDK::Types;
namespace Metadata = MXF::SDK::Metadata;

Metadata::DictionaryHandle AS11Dictionary()
{
    // Loaded on the first call and reused afterwards. If loading throws, the static stays
    // uninitialized and the next call tries again.
    static const Metadata::DictionaryHandle dictionary = [] {
        Metadata::DictionaryHandle d(new MXF::SDK::MetaMetadata::Dictionary());
        MXF::SDK::MetaMetadata::Loading::BinaryLoader().load(
            test::binaryDir() / "bin" / "Dictionaries" / "mxf_file_as11.bin", *d);
        return d;
    }();
    return dictionary;
}

PartitionMetadataHandle FixtureMetadata(const fixtures::FixtureOptions& options)
{
    fixtures::FixtureLayout layout;
    const std::string file = fixtures::buildFixture(options, &layout);
    // A negative index means the fixture has no partition with final metadata. It must be ruled
    // out before the cast, which would turn it into a huge index.
    if (layout.finalMetadataPartition < 0)
        throw std::invalid_argument("fixture without final header metadata");
    const auto& range = layout.partitions[static_cast<std::size_t>(layout.finalMetadataPartition)].headerMetadata;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data()) + range.offset;
    return Metadata::PartitionMetadata::Parse({bytes, static_cast<std::size_t>(range.length)}, AS11Dictionary());
}

PartitionMetadataHandle Reparse(const PartitionMetadataHandle& metadata)
{
    // Going through bytes makes the tests check what would be written to a file, not just the
    // state of the objects in memory.
    const std::vector<std::uint8_t> bytes = metadata->serialize(true, 0, true);
    return Metadata::PartitionMetadata::Parse(bytes, AS11Dictionary());
}

// Looks only at the first set with the given key. A missing set throws, as the test's premise is
// then wrong, while a missing or valueless element gives nullopt, so tests can check for absence.
std::optional<Types::Value> ElementValue(const PartitionMetadataHandle& metadata, const Types::UniversalLabel& setKey,
                                         const Types::UniversalLabel& element)
{
    const Metadata::MetadataSet* set = metadata->findFirst(setKey);
    if (set == nullptr)
        throw std::invalid_argument("no set " + setKey.toString());
    const Metadata::SimpleElement* e = set->findElement(element);
    if (e == nullptr || e->value() == nullptr)
        return std::nullopt;
    return *e->value();
}

// Throws both when the element is absent and when its value is not UTF-16 text, so an empty result
// means an empty string was stored.
std::u16string ElementText(const PartitionMetadataHandle& metadata, const Types::UniversalLabel& setKey,
                           const Types::UniversalLabel& element)
{
    const auto value = ElementValue(metadata, setKey, element);
    const auto* text = value ? value->getIf<Types::UTF16String>() : nullptr;
    if (text == nullptr)
        throw std::invalid_argument("no text in " + element.toString());
    return text->value();
}

void AddMarkerTrack(SXMPMeta& packet, const std::string& trackName, const std::vector<Marker>& markers,
                    std::int64_t rateNumerator, std::int64_t rateDenominator)
{
    // The track is filled through the document object and reaches the packet with StoreXMP, so
    // that call has to come last.
    orvtemporalxmp::XMPDocOpsTemporal doc;
    doc.OpenXMP(packet, "", 0);
    orvtemporalxmp::XMPTrack& track = doc.AddTrack(trackName);
    track.frameRateNumerator = rateNumerator;
    track.frameRateDenominator = rateDenominator;
    // Ticks per frame; the tests use rates that divide the tick rate.
    const std::int64_t frame =
        rateNumerator > 0 ? rateDenominator * orvtemporalxmp::kTicksPerSecond / rateNumerator : 0;
    for (const Marker& m : markers) {
        orvtemporalxmp::XMPTemporalMetadataInfo info;
        // At a rate of 25/1 a frame is a 25th of the ticks per second, so a marker {4, 2} starts
        // at 4/25 second and lasts 2/25. A numerator of zero or less makes the frame zero ticks
        // long, which puts all markers at time 0 without duration.
        info.startTime = m.startFrame * frame;
        info.duration = m.durationFrames * frame;
        info.SetMarkerField(orvtemporalxmp::kMarkerFieldType, m.type);
        track.AddMarker(info);
    }
    doc.StoreXMP(packet);
}

std::string Serialize(const SXMPMeta& packet)
{
    std::string text;
    packet.SerializePacket(&text, kXMP_OmitPacketWrapper | kXMP_UseCompactFormat);
    return text;
}

// Lets gtest print readable components when a comparison fails: part 1 of 2 lasting 2 frames
// appears as "segment 1/2 (2)".
std::ostream& operator<<(std::ostream& os, const Component& c)
{
    if (c.segment)
        return os << "segment " << c.part << "/" << c.total << " (" << c.duration << ")";
    return os << "filler (" << c.duration << ")";
}

namespace {

// Returns -1 for an absent element; no UInt16 can hold that, so it never matches a real part
// number or total.
int UInt16Item(const Metadata::MetadataSet& set, const Types::UniversalLabel& label)
{
    const Metadata::SimpleElement* e = set.findElement(label);
    if (!e)
        return -1;
    return e->valueAs(Types::ValueKind::kUInt16).getIf<Types::UInt16>()->value();
}

} // namespace

// Flattens the segmentation sequence into a list in stored order, checking the structure on the
// way. Any component that is not a well-formed segment or a filler throws, so a test comparing
// lists also relies on valid references and data definitions.
std::vector<Component> Components(const PartitionMetadataHandle& metadata)
{
    namespace S = Metadata::Structural;
    using MXF::SDK::Metadata::AS11::SegmentationMetadataKeys;
    std::vector<Component> result;
    const S::Sequence sequence = XMP_PLUGIN::FindSegmentationSequence(metadata);
    if (!sequence)
        throw std::runtime_error("no segmentation sequence");
    for (std::size_t i = 0; i < sequence.structuralComponentsCount(); ++i) {
        const S::StructuralComponent c = sequence.structuralComponent(i);
        if (!c)
            throw std::runtime_error("dangling component reference");
        if (c.dataDefinition() != Metadata::DataDefinitionULs::descriptiveMetadata)
            throw std::runtime_error("component without the descriptive metadata data definition");
        Component out;
        // A missing duration becomes -1, which keeps it distinct from a real duration of 0.
        out.duration = c.duration().value_or(-1);
        // From yields an empty object when the component is not a DM segment, which sends it to
        // the filler check below.
        if (const S::DMSegment segment = S::DMSegment::From(c)) {
            out.segment = true;
            const Metadata::MetadataSet* framework = segment.dmFramework();
            if (!framework || framework->key() != SegmentationMetadataKeys::as11_segmentation_framework)
                throw std::runtime_error("segment without a segmentation framework");
            out.part = UInt16Item(*framework, SegmentationMetadataKeys::as_11_part_number);
            out.total = UInt16Item(*framework, SegmentationMetadataKeys::as_11_part_total);
        } else if (c.key() != Metadata::StructuralMetadataKeys::fillerObject) {
            // Reached when the key is neither kind. A filler needs no further work: segment keeps
            // its default and the duration is already set.
            throw std::runtime_error("component that is neither segment nor filler");
        }
        result.push_back(out);
    }
    return result;
}

} // namespace mxfxmp::exporttest
