// Files written by an independent MXF tool: partitions, RIP, packages, tracks and DM frameworks
// as their README lists them, and header metadata that re-serialises to the very same bytes.

#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/MXFIO/EssenceReader.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/Types/Visitors/GetVisitor.hpp"
#include "sdk/mxf/Utils/StringConversion.hpp"
#include "tests/mxfsdk/SdkTestSupport.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace MXF::SDK;
namespace S = Metadata::Structural;

// Expected fields of one partition. Rows stand in file order, because the test pairs them by index
// with the reader's partitions and with the random index entries.
struct PartitionRow {
    std::uint64_t offset;
    std::uint8_t kind;
    std::uint8_t status;
    std::uint64_t headerByteCount;
    std::uint32_t bodySID;
};

// What one sample file must contain. A new entry needs its last partition row to be the footer,
// since the test takes the footer's offset from partitions.back().
struct InteropFile {
    std::string name;
    std::vector<PartitionRow> partitions;
    // Offsets of the partition holding the final metadata, as found by the search from the front
    // and by the one from the back. Where a single partition qualifies, both are the same.
    std::uint64_t finalForward;
    std::uint64_t finalBackward;
    int coreSets, ukdppSets, segmentationSets;
    std::string shimName; // empty: no core framework
    // Without a value the part count is not looked up, which files with no UK DPP set rely on.
    std::optional<std::uint16_t> totalParts;
    std::int64_t frames; // material package duration at 25 fps
    bool packageNamed;
};

// In the first four files the header partition has status 4 and a non-zero header byte count, so
// the final metadata is expected at 0. In g2 the header has status 1 and only the footer has both
// status 4 and metadata (16680 bytes), so both searches must give 1758334.
const InteropFile kFiles[] = {
    {"a_ukdpp_full_3parts_1080i50",
     {{0, 2, 4, 84816, 0}, {84972, 3, 4, 0, 0}, {85270, 3, 4, 0, 2}, {3637258, 4, 4, 0, 0}},
     0, 0, 1, 1, 3, "UK DPP HD", 3, 6, true},
    {"c_core_only_1080i50",
     {{0, 2, 4, 15007, 0}, {15163, 3, 4, 0, 0}, {15449, 3, 4, 0, 2}, {1176429, 4, 4, 0, 0}},
     0, 0, 1, 0, 1, "AMWA AS-11 X2", std::nullopt, 2, true},
    {"d_plain_op1a_1080i50",
     {{0, 2, 4, 21963, 0}, {22119, 3, 4, 0, 0}, {22405, 3, 4, 0, 2}, {1183385, 4, 4, 0, 0}},
     0, 0, 0, 0, 0, "", std::nullopt, 2, false},
    {"e_d10_ukdpp_sd_2parts", {{0, 2, 4, 16384, 2}, {955904, 4, 4, 0, 0}}, 0, 0, 1, 1, 2, "UK DPP SD", 2, 3, true},
    {"g2_ukdpp_single_pass_footer_metadata",
     {{0, 2, 1, 16500, 0}, {16656, 3, 3, 0, 0}, {16942, 3, 3, 0, 2}, {1758334, 4, 4, 16680, 0}},
     1758334, 1758334, 1, 1, 2, "UK DPP HD", 2, 3, true},
};

// GoogleTest finds this overload through the parameter's type and prints the file name in reports,
// where it would otherwise dump the raw bytes of the struct.
void PrintTo(const InteropFile& f, std::ostream* os) { *os << f.name; }

class Interop : public ::testing::TestWithParam<InteropFile> {};

// Checks the partition packs and the random index pack against the same table, so the two
// descriptions of the file must also agree with each other.
TEST_P(Interop, PartitionsAndRandomIndexPackMatchTheFile)
{
    MXFXMP_REQUIRE_INTEROP();
    const InteropFile& f = GetParam();
    DataIO::File::FileDataSource source(mxfxmp::test::interopDir() / (f.name + ".mxf"), -1);
    MXFIO::Reader2 reader(source, sdktest::EmptyDictionary(), 65536);

    ASSERT_NE(reader.headerPartition(), nullptr);
    ASSERT_NE(reader.footerPartition(), nullptr);
    EXPECT_EQ(reader.footerPartition()->partitionAbsoluteOffset(), f.partitions.back().offset);
    const auto partitions = reader.partitions();
    // This has to stop the test on a mismatch, because the loop indexes the expected rows with the
    // reader's count.
    ASSERT_EQ(partitions.size(), f.partitions.size());
    for (std::size_t i = 0; i < partitions.size(); ++i) {
        const auto& pack = partitions[i]->partitionPack();
        // The first check is on where the reader found the partition, the second on the offset the
        // pack records about itself. The table expects one value for both.
        EXPECT_EQ(partitions[i]->partitionAbsoluteOffset(), f.partitions[i].offset);
        EXPECT_EQ(pack.thisPartition(), f.partitions[i].offset);
        EXPECT_EQ(pack.partitionKind(), f.partitions[i].kind);
        EXPECT_EQ(pack.partitionStatus(), f.partitions[i].status);
        EXPECT_EQ(pack.headerByteCount(), f.partitions[i].headerByteCount);
        EXPECT_EQ(pack.bodySID(), f.partitions[i].bodySID);
        // Re-serialising an unchanged pack gives the file's bytes.
        const auto bytes = sdktest::ReadRange(source, f.partitions[i].offset, pack.serializedSize());
        EXPECT_EQ(pack.serialize(), bytes) << f.partitions[i].offset;
    }

    ASSERT_TRUE(reader.loadRIP());
    const auto& entries = reader.rip().entries();
    // The index lists the header and footer as well as the body partitions, so it has as many
    // entries as there are rows.
    ASSERT_EQ(entries.size(), f.partitions.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].byteOffset, f.partitions[i].offset);
        EXPECT_EQ(entries[i].bodySID, f.partitions[i].bodySID);
    }
    // The random index pack is the last item of the file, so its start is the file size less its
    // own serialized size.
    EXPECT_EQ(reader.rip().serialize(), sdktest::ReadRange(source, source.size() - reader.rip().serializedSize(),
                                                           reader.rip().serializedSize()));

    // Each search can come back null, so it is asserted before its offset is read.
    ASSERT_NE(reader.firstPartitionWithFinalMetadata(), nullptr);
    EXPECT_EQ(reader.firstPartitionWithFinalMetadata()->partitionAbsoluteOffset(), f.finalForward);
    ASSERT_NE(reader.backwardFirstPartitionWithFinalMetadata(), nullptr);
    EXPECT_EQ(reader.backwardFirstPartitionWithFinalMetadata()->partitionAbsoluteOffset(), f.finalBackward);
}

// Serializes each header metadata copy without touching it and compares it with the bytes in the
// file. Any reordering, retagging or re-encoding of an unchanged item shows up here.
TEST_P(Interop, UnchangedHeaderMetadataReSerialisesByteForByte)
{
    MXFXMP_REQUIRE_INTEROP();
    const InteropFile& f = GetParam();
    // Without a dictionary every item stays raw; with the full one items are typed and strong
    // references checked. Either way nothing may change.
    for (const auto& dictionary : {sdktest::EmptyDictionary(), sdktest::AS11Dictionary()}) {
    DataIO::File::FileDataSource source(mxfxmp::test::interopDir() / (f.name + ".mxf"), -1);
    MXFIO::Reader2 reader(source, dictionary, 65536);
    // Counts the compared copies, so that a file in which no partition reports metadata fails
    // instead of passing with nothing checked.
    int copies = 0;
    for (MXFIO::Partition* p : reader.partitions()) {
        if (!p->hasHeaderMetadata())
            continue;
        ++copies;
        auto metadata = p->headerMetadata();
        ASSERT_TRUE(metadata);
        const std::uint64_t size = metadata->serializedSize(true, true);
        // The header byte count covers the fill after the metadata too, while serializedSize does
        // not, so the fill is added back before comparing.
        EXPECT_EQ(size + metadata->trailingFillLength(), p->partitionPack().headerByteCount());
        // The size above must be asked for with matching flags, or it would describe a different
        // output.
        const auto written = metadata->serialize(true, 0, true);
        EXPECT_EQ(written.size(), size);
        // The buffers are compared inside EXPECT_TRUE, so a mismatch reports the partition's
        // offset rather than the contents of two long byte arrays.
        EXPECT_TRUE(written == sdktest::ReadRange(source, p->metadataAbsoluteOffset(), size))
            << "partition at " << p->partitionAbsoluteOffset();
    }
    EXPECT_GE(copies, 1);
    }
}

// Walks from the preface through the content storage to the packages, tracks and segments, then
// compares the counts and a few values with the table. The dictionary is empty here, so each value
// is decoded by naming the wanted kind in valueAs.
TEST_P(Interop, PackagesTracksAndFrameworksOfTheFinalMetadata)
{
    MXFXMP_REQUIRE_INTEROP();
    const InteropFile& f = GetParam();
    DataIO::File::FileDataSource source(mxfxmp::test::interopDir() / (f.name + ".mxf"), -1);
    MXFIO::Reader2 reader(source, sdktest::EmptyDictionary(), 65536);
    // The search from the back makes g2 use its footer copy, since its header copy is not final.
    auto metadata = reader.backwardFirstPartitionWithFinalMetadata()->headerMetadata();

    EXPECT_EQ(metadata->find(sdktest::kCoreFramework).size(), static_cast<std::size_t>(f.coreSets));
    EXPECT_EQ(metadata->find(sdktest::kUKDPPFramework).size(), static_cast<std::size_t>(f.ukdppSets));
    EXPECT_EQ(metadata->find(sdktest::kSegmentationFramework).size(), static_cast<std::size_t>(f.segmentationSets));

    const S::Preface preface = S::findPreface(*metadata);
    ASSERT_TRUE(preface);
    ASSERT_TRUE(preface.version());
    EXPECT_EQ(preface.version()->major, 1);
    const S::ContentStorage storage = preface.contentStorage();
    ASSERT_TRUE(storage);
    // Starts out empty and is filled by the loop below. The assertion after the loop must come
    // before any use of it.
    S::MaterialPackage material;
    int materialCount = 0, sourceCount = 0;
    for (std::size_t i = 0; i < storage.packagesCount(); ++i) {
        const S::GenericPackage package = storage.package(i);
        ASSERT_TRUE(package);
        if (package.isMaterialPackage()) {
            ++materialCount;
            // From turns the generic view of the package into the material one, which the tests on
            // name, tracks and essence below need.
            material = S::MaterialPackage::From(package);
        }
        sourceCount += package.isSourcePackage();
    }
    EXPECT_EQ(materialCount, 1);
    EXPECT_GE(sourceCount, 1);
    ASSERT_TRUE(material);
    // Byte 12 of a UMID is its length byte: 12 label bytes, this byte and the 0x13 = 19 bytes
    // after it make the 32 bytes of a basic UMID.
    EXPECT_EQ(material.packageUID().bytes()[12], 0x13) << "a basic UMID";
    EXPECT_EQ(material.name().has_value(), f.packageNamed);

    // Stays false when no track has the segmentation name, which is the expected result for d with
    // its zero segmentation sets.
    bool segmentationTrack = false;
    for (const auto& track : S::getAllTimelineTracks(material))
        if (track.name() && track.name()->value() == u"AS_11_Segmentation") {
            segmentationTrack = true;
            const S::Sequence sequence = track.sequence();
            ASSERT_TRUE(sequence);
            int segments = 0;
            for (std::size_t i = 0; i < sequence.structuralComponentsCount(); ++i) {
                // From gives an empty handle for a component that is not a DM segment, such as the
                // filler between parts, so those are left out of the count.
                const S::DMSegment segment = S::DMSegment::From(sequence.structuralComponent(i));
                if (segment) {
                    ++segments;
                    ASSERT_NE(segment.dmFramework(), nullptr);
                    EXPECT_EQ(segment.dmFramework()->key(), sdktest::kSegmentationFramework);
                }
            }
            // Each segmentation framework must be reached through one segment of this track: three
            // sets in a, so three segments.
            EXPECT_EQ(segments, f.segmentationSets);
        }
    EXPECT_EQ(segmentationTrack, f.segmentationSets > 0);

    // File d has no core framework, so find returns nothing there and taking element 0 would be
    // out of bounds. The empty name keeps this block from running.
    if (!f.shimName.empty()) {
        const auto* shim = metadata->find(sdktest::kCoreFramework)[0]->findElement(sdktest::kShimName);
        ASSERT_NE(shim, nullptr);
        const auto text = shim->valueAs(Types::ValueKind::kUTF16String);
        EXPECT_EQ(Utils::Utf16ToUtf8(text.getIf<Types::UTF16String>()->value()), f.shimName);
        // Whether the text ended in a terminator is kept apart from the text itself, so comparing
        // the value alone would not notice its loss.
        EXPECT_TRUE(text.getIf<Types::UTF16String>()->terminated());
    }
    // File c has a core framework but no UK DPP one, so this needs its own guard and cannot share
    // the one for the shim name.
    if (f.totalParts) {
        const auto* parts = metadata->find(sdktest::kUKDPPFramework)[0]->findElement(sdktest::kTotalNumberOfParts);
        ASSERT_NE(parts, nullptr);
        EXPECT_EQ(parts->valueAs(Types::ValueKind::kUInt16).getIf<Types::UInt16>()->value(), *f.totalParts);
    }

    MXFIO::EssenceReader essence(reader, preface, material, false, true, MXFIO::ContentStorageProfileHandle());
    const auto seconds = essence.duration();
    // The duration is a fraction of seconds. Multiplying first keeps the frames in whole-number
    // arithmetic: 6/25 s gives 6 * 25 / 25 = 6, while dividing first would give 0.
    EXPECT_EQ(seconds.numerator() * 25 / seconds.denominator(), f.frames);
}

// The test name is the part of the file name before the first underscore, such as "a" or "g2".
// GoogleTest needs these names to be unique and free of punctuation, so a new file needs a prefix
// of its own.
INSTANTIATE_TEST_SUITE_P(Files, Interop, ::testing::ValuesIn(kFiles),
                         [](const auto& param) { return param.param.name.substr(0, param.param.name.find('_')); });

} // namespace

namespace {

// With the compiled dictionary, values come out typed: GetVisitor finds them as their own type.
TEST(InteropTyped, AS11ValuesDecodeWithTheirDictionaryTypes)
{
    MXFXMP_REQUIRE_INTEROP();
    DataIO::File::FileDataSource source(mxfxmp::test::interopDir() / "a_ukdpp_full_3parts_1080i50.mxf", -1);
    MXFIO::Reader2 reader(source, sdktest::AS11Dictionary(), 65536);
    auto metadata = reader.backwardFirstPartitionWithFinalMetadata()->headerMetadata();
    Metadata::MetadataSet* core = metadata->find(sdktest::kCoreFramework).at(0);
    Metadata::MetadataSet* ukdpp = metadata->find(sdktest::kUKDPPFramework).at(0);

    // The visitor keeps a value only if the visited one has exactly the type it was made for.
    // Otherwise found() stays false, which is why it is asserted before each value is read.
    Types::Visitors::GetVisitor<Types::VersionType> version;
    core->element(sdktest::kShimVersion).value()->accept(version);
    ASSERT_TRUE(version.found());
    EXPECT_EQ(version.value(), Types::VersionType(1, 1));

    Types::Visitors::GetVisitor<Types::UTF16String> title;
    core->element(sdktest::kProgrammeTitle).value()->accept(title);
    ASSERT_TRUE(title.found());
    // The title mixes two-, three- and four-byte UTF-8 sequences, and the last character needs a
    // surrogate pair in UTF-16. The literal is split before "bing" because the b would otherwise
    // be read as another digit of the hex escape.
    EXPECT_EQ(Utils::Utf16ToUtf8(title.value().value()),
              "\xc3\x86r\xc3\xb8sk\xc3\xb8""bing Chronicles: Ep. 7 \xe2\x80\x94 Le Caf\xc3\xa9 \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xac");

    Types::Visitors::GetVisitor<Types::UInt16> parts;
    ukdpp->element(sdktest::kTotalNumberOfParts).value()->accept(parts);
    ASSERT_TRUE(parts.found());
    EXPECT_EQ(parts.value().value(), 3);

    Types::Visitors::GetVisitor<Types::Position> duration;
    ukdpp->element(sdktest::kTotalProgrammeDuration).value()->accept(duration);
    ASSERT_TRUE(duration.found()) << "the dictionary declares the total duration a Position";
    EXPECT_EQ(duration.value().value(), 42762);

    Types::Visitors::GetVisitor<Types::Rational> ratio;
    ukdpp->element(sdktest::kPictureRatio).value()->accept(ratio);
    ASSERT_TRUE(ratio.found());
    EXPECT_EQ(ratio.value(), Types::Rational(14, 9));

    // An item the set does not hold comes back without a value.
    Metadata::MetadataSet* cCore = nullptr;
    {
        DataIO::File::FileDataSource cSource(mxfxmp::test::interopDir() / "c_core_only_1080i50.mxf", -1);
        MXFIO::Reader2 cReader(cSource, sdktest::AS11Dictionary(), 65536);
        auto cMetadata = cReader.backwardFirstPartitionWithFinalMetadata()->headerMetadata();
        // This pointer is used only inside the block, while the metadata it was taken from is
        // still in scope.
        cCore = cMetadata->find(sdktest::kCoreFramework).at(0);
        const Types::UniversalLabel captionsType("06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.01.01.08");
        // Three outcomes are told apart below: an item the set may hold but does not gives a null
        // value, one it holds gives a value, and one the dictionary does not allow in this set
        // throws from element() itself.
        EXPECT_EQ(cCore->element(captionsType).value(), nullptr) << "c holds no closed captions type";
        EXPECT_FALSE(cCore->element(captionsType).hasValue());
        ASSERT_NE(cCore->element(sdktest::kShimVersion).value(), nullptr);
        // The values are compared through the pointers' targets, so type and content both count.
        // This file has shim version 1.0 where file a has 1.1.
        EXPECT_EQ(*cCore->element(sdktest::kShimVersion).value(), Types::Value(Types::VersionType(1, 0)));
        EXPECT_THROW(cCore->element(Metadata::StructuralMetadataULs::packageUID), Exceptions::BaseException)
            << "the dictionary says a core framework has no Package UID";
    }
}

} // namespace

namespace {

// The segmentation of each file as its README lists it: part/total at offset+duration, offsets
// counted from the start of the segmentation track as the running sum of component durations.
TEST(InteropTyped, SegmentationPartsMatchTheReadme)
{
    MXFXMP_REQUIRE_INTEROP();
    struct Part {
        std::uint16_t number, total;
        std::int64_t offset, duration;
        // EXPECT_EQ on the two part lists below needs this comparison.
        bool operator==(const Part&) const = default;
    };
    // File a has three frames of filler and then parts at 3, 4 and 5, which adds up to its 6
    // frames. In e and g2 a one-frame gap at 1 separates the parts at 0 and 2. File d has no
    // segmentation track, so it is not listed.
    const std::pair<std::string, std::vector<Part>> files[] = {
        {"a_ukdpp_full_3parts_1080i50", {{1, 3, 3, 1}, {2, 3, 4, 1}, {3, 3, 5, 1}}},
        {"c_core_only_1080i50", {{1, 1, 0, 1}}},
        {"e_d10_ukdpp_sd_2parts", {{1, 2, 0, 1}, {2, 2, 2, 1}}},
        {"g2_ukdpp_single_pass_footer_metadata", {{1, 2, 0, 1}, {2, 2, 2, 1}}},
    };
    const Types::UniversalLabel partNumber("06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.02.01.01");
    const Types::UniversalLabel partTotal("06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.02.01.02");
    for (const auto& [name, expected] : files) {
        SCOPED_TRACE(name);
        DataIO::File::FileDataSource source(mxfxmp::test::interopDir() / (name + ".mxf"), -1);
        MXFIO::Reader2 reader(source, sdktest::AS11Dictionary(), 65536);
        auto metadata = reader.backwardFirstPartitionWithFinalMetadata()->headerMetadata();
        const S::Preface preface = S::findPreface(*metadata);
        // Set by the search over all packages below. It stays empty if no track has the name, and
        // the assertion then ends the test.
        S::Sequence sequence;
        for (const auto& package : preface.contentStorage().packages())
            for (const auto& track : S::getAllTimelineTracks(package))
                if (track.name() && track.name()->value() == u"AS_11_Segmentation")
                    sequence = track.sequence();
        ASSERT_TRUE(sequence);
        std::vector<Part> parts;
        // Start of the current component, counted in the track's edit units from the beginning of
        // the sequence.
        std::int64_t position = 0;
        for (std::size_t i = 0; i < sequence.structuralComponentsCount(); ++i) {
            const S::StructuralComponent component = sequence.structuralComponent(i);
            ASSERT_TRUE(component);
            // The duration is optional and is dereferenced twice below, so a component without one
            // has to end the test here.
            ASSERT_TRUE(component.duration());
            EXPECT_EQ(component.dataDefinition(), Metadata::DataDefinitionULs::descriptiveMetadata);
            if (const S::DMSegment segment = S::DMSegment::From(component)) {
                Types::Visitors::GetVisitor<Types::UInt16> number, total;
                segment.dmFramework()->element(partNumber).value()->accept(number);
                segment.dmFramework()->element(partTotal).value()->accept(total);
                // The position is stored before this component's own duration is added, so it is
                // the start of the part and not its end.
                parts.push_back({number.value().value(), total.value().value(), position, *component.duration()});
            } else {
                // Anything on this track that is not a DM segment must be filler.
                EXPECT_EQ(component.key(), Metadata::StructuralMetadataKeys::fillerObject);
            }
            // Filler moves the position as well. In e the first part covers 0 to 1 and one frame
            // of filler covers 1 to 2, so the second part starts at 2.
            position += *component.duration();
        }
        EXPECT_EQ(parts, expected);
    }
}

} // namespace
