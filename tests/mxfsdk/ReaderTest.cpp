// Finding partitions and header metadata in fixture files of every layout the writer makes:
// footer through the RIP, the header pack or the backward search; KAG fill before the primer;
// length fields of every width; files without footer.

#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/DataIO/Memory/MemoryDataSource.hpp"
#include "sdk/mxf/DataIO/File/FileDataSink.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/Reader.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf/Types/Visitors/GetVisitor.hpp"
#include "sdk/mxf/Utils/Fill.hpp"
#include "sdk/mxf/MXFIO/EssenceReader.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/SegmentationMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/mxfsdk/SdkTestSupport.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace MXF::SDK;
namespace fx = mxfxmp::fixtures;
namespace S = Metadata::Structural;

// One file layout under test. The name becomes the suffix of the test's name, so it must be unique
// and hold only letters, digits and underscores; shape edits a default FixtureOptions in place.
struct LayoutCase {
    std::string name;
    std::function<void(fx::FixtureOptions&)> shape;
};

// Makes one entry of a partition list. Fields it does not set keep the defaults of PartitionSpec,
// and fill is the number asked for after the header metadata.
fx::PartitionSpec Spec(fx::PartitionKind kind, fx::PartitionStatus status, bool metadata, std::uint64_t fill,
                       bool index, std::uint64_t frames)
{
    fx::PartitionSpec s;
    s.kind = kind;
    s.status = status;
    s.headerMetadata = metadata;
    s.fillAfterMetadata = fill;
    s.indexTable = index;
    s.frames = frames;
    return s;
}

const LayoutCase kLayouts[] = {
    {"default", [](fx::FixtureOptions&) {}},
    {"no_rip", [](fx::FixtureOptions& o) { o.randomIndexPack = false; }},
    {"single_pass_footer_metadata",
     [](fx::FixtureOptions& o) {
         // With neither a RIP nor a footer offset in the packs, the footer has to be found by
         // searching backward. The header is open and incomplete, so only the footer holds final
         // metadata and the first and last such partition are the same one.
         o.randomIndexPack = false;
         o.footerOffsetInPacks = false;
         o.partitions = {Spec(fx::PartitionKind::Header, fx::PartitionStatus::OpenIncomplete, true, 1000, false, 0),
                         Spec(fx::PartitionKind::Body, fx::PartitionStatus::OpenComplete, false, 0, false, 3),
                         Spec(fx::PartitionKind::Footer, fx::PartitionStatus::ClosedComplete, true, 500, true, 0)};
     }},
    {"two_bodies_and_kag_512",
     [](fx::FixtureOptions& o) {
         // A grid above 1 puts fill between the partition pack and the primer, so the metadata
         // does not start right behind the pack.
         o.kag = 512;
         fx::setBodyPartitions(o, 2);
     }},
    {"ber_width_9", [](fx::FixtureOptions& o) { o.berWidth = 9; }},
    {"ber_width_3",
     [](fx::FixtureOptions& o) {
         // Sets the essence length fields to the same width as the others; the 9-byte layout above
         // leaves the essence width at its default.
         o.berWidth = 3;
         o.essenceBerWidth = 3;
     }},
    {"no_footer_with_rip",
     [](fx::FixtureOptions& o) {
         // The list ends in a body partition, so footerPartition must give null while the RIP
         // still leads to every partition. The only final metadata is in the header.
         o.partitions = {Spec(fx::PartitionKind::Header, fx::PartitionStatus::ClosedComplete, true, 300, false, 0),
                         Spec(fx::PartitionKind::Body, fx::PartitionStatus::ClosedComplete, false, 0, false, 2)};
     }},
    {"no_footer_no_rip",
     [](fx::FixtureOptions& o) {
         // Without RIP and footer, the partitions can be found only from the packs themselves. The
         // two bodies carry 2 and 1 frames, so the expected duration is 3/25 of a second.
         o.randomIndexPack = false;
         o.partitions = {Spec(fx::PartitionKind::Header, fx::PartitionStatus::ClosedComplete, true, 300, false, 0),
                         Spec(fx::PartitionKind::Body, fx::PartitionStatus::ClosedComplete, false, 0, false, 2),
                         Spec(fx::PartitionKind::Body, fx::PartitionStatus::ClosedComplete, false, 0, false, 1)};
     }},
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of LayoutCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

// The writer records where it put everything in layout, and the reader gets nothing but the bytes.
// Each thing the reader finds is then held against that record, so the two sides check each other
// for every entry of kLayouts.
TEST_P(Layouts, PartitionsFinalMetadataAndItsBytesMatchTheLayout)
{
    fx::FixtureOptions options;
    GetParam().shape(options);
    fx::FixtureLayout layout;
    const std::string file = fx::buildFixture(options, &layout);
    // The source reads from this copy, and the written metadata is compared with it further down,
    // so it has to live as long as the reader.
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    DataIO::Memory::MemoryDataSource source(bytes);
    MXFIO::Reader2 reader(source, sdktest::AS11Dictionary(), 65536);

    const bool hasFooter = layout.partitions.back().kind == fx::PartitionKind::Footer;
    EXPECT_EQ(reader.footerPartition() != nullptr, hasFooter);
    const auto partitions = reader.partitions();
    ASSERT_EQ(partitions.size(), layout.partitions.size());
    // Indexes of the first and last partition with final metadata, worked out from the layout
    // alone; -1 means none seen yet.
    int forward = -1, backward = -1;
    for (std::size_t i = 0; i < partitions.size(); ++i) {
        const auto& expected = layout.partitions[i];
        EXPECT_EQ(partitions[i]->partitionAbsoluteOffset(), expected.offset);
        EXPECT_EQ(partitions[i]->partitionPack().partitionKind(), static_cast<std::uint8_t>(expected.kind));
        EXPECT_EQ(partitions[i]->partitionPack().partitionStatus(), static_cast<std::uint8_t>(expected.status));
        EXPECT_EQ(partitions[i]->partitionPack().bodySID(), expected.bodySID);
        // Metadata is final when its partition is closed and complete and really carries some. The
        // first match sticks in forward, while backward moves on with each match. In
        // single_pass_footer_metadata both end at 2.
        if (expected.status == fx::PartitionStatus::ClosedComplete && expected.headerByteCount > 0) {
            if (forward < 0)
                forward = static_cast<int>(i);
            backward = static_cast<int>(i);
        }
        // A partition without header metadata has nothing more to compare.
        if (expected.headerByteCount == 0)
            continue;
        EXPECT_EQ(partitions[i]->metadataAbsoluteOffset(), expected.headerMetadata.offset);
        auto metadata = partitions[i]->headerMetadata();
        ASSERT_TRUE(metadata);
        const auto written = metadata->serialize(true, 0, true);
        // Metadata that was parsed and not changed must come out with the same length and the same
        // bytes. An in-place rewrite relies on this, because the sets it leaves alone may not
        // shift.
        EXPECT_EQ(written.size(), expected.metadataSets.length);
        EXPECT_TRUE(std::equal(written.begin(), written.end(),
                               bytes.begin() + static_cast<std::ptrdiff_t>(expected.metadataSets.offset)))
            << "unchanged header metadata is written back byte for byte";
        EXPECT_EQ(metadata->trailingFillLength(), expected.fillAfterMetadata.length);
    }
    // Both indexes are cast to an unsigned type below, where -1 would turn into a huge subscript.
    // A forward that was set implies that backward was set too.
    ASSERT_GE(forward, 0);
    // These compare pointers: the lookups must return the very partition objects that partitions()
    // lists, not equal copies.
    EXPECT_EQ(reader.firstPartitionWithFinalMetadata(), partitions[static_cast<std::size_t>(forward)]);
    EXPECT_EQ(reader.backwardFirstPartitionWithFinalMetadata(), partitions[static_cast<std::size_t>(backward)]);
    EXPECT_EQ(reader.lastPartition(), partitions.back());
    EXPECT_EQ(reader.loadRIP(), options.randomIndexPack);

    // The last final metadata is used, since in a file written in a single pass the header's may
    // be incomplete.
    auto metadata = partitions[static_cast<std::size_t>(backward)]->headerMetadata();
    const S::Preface preface = S::findPreface(*metadata);
    S::MaterialPackage material;
    // From yields an empty handle for a package of another kind, so the loop passes over those and
    // keeps the first material package.
    for (const auto& package : preface.contentStorage().packages())
        if (!material)
            material = S::MaterialPackage::From(package);
    ASSERT_TRUE(material);
    EXPECT_EQ(material.packageUID().bytes(), layout.materialPackageUID);
    const auto seconds = MXFIO::EssenceReader(reader, preface, material).duration();
    // The layouts leave the frame rate at the default of 25, so the length in seconds is the total
    // number of frames over 25.
    EXPECT_EQ(seconds, (Templates::Rational<std::int64_t>(static_cast<std::int64_t>(layout.totalFrames), 25)));
}

INSTANTIATE_TEST_SUITE_P(Fixture, Layouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& param) { return param.param.name; });

// The expected length is frames divided by rate, as a reduced fraction: 50 frames at 25/1 give
// 2/1, and 30 frames at 30000/1001 give 30 * 1001 / 30000 = 1001/1000. Exact fractions show a
// rounding that a floating-point value would conceal.
TEST(Reader, DurationCountsEditUnitsAtTheTrackEditRate)
{
    struct Case {
        fx::Rational rate;
        std::uint64_t frames;
        Templates::Rational<std::int64_t> seconds;
    };
    const Case cases[] = {{{25, 1}, 50, {2, 1}}, {{30000, 1001}, 30, {1001, 1000}}, {{50, 1}, 3, {3, 50}}};
    for (const auto& c : cases) {
        fx::FixtureOptions options;
        options.essence.frameRate = c.rate;
        fx::setFrames(options, c.frames);
        const std::string file = fx::buildFixture(options);
        const std::vector<std::uint8_t> bytes(file.begin(), file.end());
        DataIO::Memory::MemoryDataSource source(bytes);
        MXFIO::Reader2 reader(source, sdktest::AS11Dictionary(), 65536);
        auto metadata = reader.backwardFirstPartitionWithFinalMetadata()->headerMetadata();
        const S::Preface preface = S::findPreface(*metadata);
        // The primary package need not be a material package. When From gives an empty handle, the
        // first material package in the content storage is taken instead.
        S::MaterialPackage material = S::MaterialPackage::From(preface.primaryPackage());
        if (!material)
            for (const auto& package : preface.contentStorage().packages())
                if (!material)
                    material = S::MaterialPackage::From(package);
        EXPECT_EQ(MXFIO::EssenceReader(reader, preface, material, false, true).duration(), c.seconds)
            << c.rate.numerator << "/" << c.rate.denominator;
    }
}

// Guards the cost of opening a file. The fixture holds 48 frames of 1 MiB, and finding and parsing
// the final metadata must read less than 512 KiB of it, which rules out any pass over the essence.
TEST(Reader, FinalMetadataOfALargeFileReadsLittleOfIt)
{
    // Declared before the source so that it is destroyed after it; the file is no longer in use
    // when the directory object goes.
    mxfxmp::test::ScratchDir dir;
    fx::FixtureOptions options;
    options.essence.pictureFrameBytes = 1 << 20;
    fx::setFrames(options, 48); // about 48 MiB of essence
    const auto layout = fx::writeFixture(options, dir / "large.mxf");
    DataIO::File::FileDataSource source(dir / "large.mxf", -1);
    MXFIO::Reader2 reader(source, sdktest::AS11Dictionary(), 65536);
    MXFIO::Partition* final = reader.backwardFirstPartitionWithFinalMetadata();
    ASSERT_NE(final, nullptr);
    ASSERT_TRUE(final->headerMetadata());
    // Makes sure that the fixture really is large. With a small file the limit on the bytes read
    // would prove nothing.
    EXPECT_GT(layout.fileSize, 40u << 20);
    // Taken after the metadata was fetched, so the count covers both the search for the partition
    // and the reading of its sets.
    EXPECT_LT(source.bytesRead(), 512u * 1024) << "essence is never read";
}

// Input that is no MXF file is not an error for the constructor: the lookups give null, the
// partition list is empty and loadRIP returns false. Only rip() throws, as it has no pack to
// return. The samples are an empty file, a short text and one longer than the 65536 given to the
// reader.
TEST(Reader, NotMXFGivesNoPartitions)
{
    for (const std::string& text : {std::string(), std::string("plain text, not MXF at all\n"), std::string(70000, 'x')}) {
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        DataIO::Memory::MemoryDataSource source(bytes);
        MXFIO::Reader2 reader(source, sdktest::AS11Dictionary(), 65536);
        EXPECT_EQ(reader.headerPartition(), nullptr);
        EXPECT_EQ(reader.footerPartition(), nullptr);
        EXPECT_EQ(reader.lastPartition(), nullptr);
        EXPECT_TRUE(reader.partitions().empty());
        EXPECT_FALSE(reader.loadRIP());
        EXPECT_THROW(reader.rip(), Exceptions::BaseException);
    }
}

} // namespace

namespace {

// The pieces an in-place rewrite uses, together: a changed header metadata serialised over the
// old one through a file sink and closed with a fill item of the width found, then read back.
TEST(Reader, ChangedMetadataWrittenInPlaceReadsBackAndNothingElseMoves)
{
    mxfxmp::test::ScratchDir dir;
    fx::FixtureOptions options;
    // Room for the growth. The longer package name alone takes 600 bytes, and what is left over
    // must still hold a fill item.
    options.partitions[0].fillAfterMetadata = 3000;
    const auto path = dir / "inplace.mxf";
    fx::writeFixture(options, path);
    const std::string before = mxfxmp::test::readFile(path);

    // Declared outside the block because they are needed after the first reader and its source are
    // gone: span is the stretch from the start of the metadata to the end of the fill behind it,
    // which the rewrite has to cover exactly.
    std::uint64_t metadataOffset = 0, span = 0, newSize = 0;
    std::uint8_t fillWidth = 0;
    Types::UUID descriptorID;
    {
        DataIO::File::FileDataSource source(path, -1);
        MXFIO::Reader2 reader(source, sdktest::AS11Dictionary(), 65536);
        MXFIO::Partition* final = reader.firstPartitionWithFinalMetadata();
        auto metadata = final->headerMetadata();
        metadataOffset = final->metadataAbsoluteOffset();
        const std::uint64_t oldSize = metadata->serializedSize(true, true);
        // The first byte behind the metadata is where its trailing fill item starts, provided that
        // oldSize matches what is in the file. The check for a fill key below confirms it.
        source.seek(metadataOffset + oldSize);
        KLV::Reader klv(source);
        std::uint64_t counter = 0;
        auto fill = klv.nextKLV(counter, 16384);
        ASSERT_TRUE(Utils::IsFillKey(fill->key()));
        // Kept so that the new fill item can be written with a length field of the same width.
        fillWidth = fill->berLength();
        span = oldSize + fill->klvLength();

        Metadata::MetadataSet* descriptor = metadata->find(Metadata::StructuralMetadataKeys::cdciEssenceDescriptor).at(0);
        // The set is looked up again by this identifier after the rewrite, so the check does not
        // depend on the order of the sets.
        descriptorID = descriptor->instanceUID();
        // The second argument leaves the type check off; with true, a value of the wrong kind
        // would throw.
        descriptor->element(Metadata::StructuralMetadataULs::activeFormatDescriptor).set(Types::UInt8(0x4c), false);
        metadata->findFirst(Metadata::StructuralMetadataKeys::materialPackage)
            ->element(Metadata::StructuralMetadataULs::packageName)
            .set(Types::UTF16String(std::u16string(300, u'N')));
        newSize = metadata->serializedSize(true, true);
        ASSERT_GT(newSize, oldSize);
        // A fill item cannot be shorter than 17 bytes, a 16-byte key and a 1-byte length. A gap of
        // 1 to 16 bytes could not be closed, so the new metadata must leave more than that.
        ASSERT_LT(newSize + 17, span);
        // The source is closed before the same path is opened for writing. The metadata object is
        // still usable afterwards and is serialised from memory.
        source.close();

        DataIO::File::FileDataSink sink(path, true, -1);
        sink.seek(metadataOffset);
        metadata->serialize(sink, true, 0, true);
        // Serialising must advance the sink by exactly newSize, because the fill is written at the
        // current position without another seek.
        EXPECT_EQ(sink.position(), metadataOffset + newSize);
        // Closes the gap, so that old and new cover the same span. If span were 5000 and newSize
        // 3600, the fill item would take 1400 bytes, key and length included.
        Utils::writeFillKLV(sink, span - newSize, fillWidth);
        sink.close();
    }
    const std::string after = mxfxmp::test::readFile(path);
    // Equal size, an equal head and an equal tail together prove that only the bytes from
    // metadataOffset up to metadataOffset + span were touched.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, metadataOffset), before.substr(0, metadataOffset));
    EXPECT_EQ(after.substr(metadataOffset + span), before.substr(metadataOffset + span));

    // A new source and reader look at the file itself, so nothing held in memory by the first pair
    // can make the checks pass.
    DataIO::File::FileDataSource source(path, -1);
    MXFIO::Reader2 reader(source, sdktest::AS11Dictionary(), 65536);
    auto metadata = reader.firstPartitionWithFinalMetadata()->headerMetadata();
    EXPECT_EQ(metadata->serializedSize(), newSize);
    // The trailing fill length counts the whole item, key and length field included.
    EXPECT_EQ(metadata->trailingFillLength(), span - newSize);
    const auto* afd = metadata->findByInstanceUID(descriptorID)->findElement(
        Metadata::StructuralMetadataULs::activeFormatDescriptor);
    ASSERT_NE(afd, nullptr);
    // Compares Value objects, so the kind has to be UInt8 as well as the number 0x4c.
    EXPECT_EQ(*afd->value(), Types::Value(Types::UInt8(0x4c)));
}

} // namespace

namespace {

// Bytes before the header partition (a run-in) shift every partition; pack and RIP offsets
// count from the header pack.
TEST(Reader, RunInShiftsEveryPartition)
{
    fx::FixtureLayout layout;
    const std::string file = fx::buildFixture(fx::FixtureOptions{}, &layout);
    // The layout counts from the first byte of the fixture. With 1000 bytes put in front, each
    // absolute offset must be 1000 higher, while the offsets stored inside the packs stay as
    // written.
    std::vector<std::uint8_t> bytes(1000, 0x00);
    bytes.insert(bytes.end(), file.begin(), file.end());
    DataIO::Memory::MemoryDataSource source(bytes);
    MXFIO::Reader2 reader(source, sdktest::AS11Dictionary(), 65536);
    EXPECT_EQ(reader.runIn(), 1000u);
    const auto partitions = reader.partitions();
    ASSERT_EQ(partitions.size(), layout.partitions.size());
    for (std::size_t i = 0; i < partitions.size(); ++i)
        EXPECT_EQ(partitions[i]->partitionAbsoluteOffset(), 1000 + layout.partitions[i].offset);
    // Getting at the metadata shows that the run-in is added when data is read too, not just when
    // offsets are reported.
    ASSERT_NE(reader.firstPartitionWithFinalMetadata(), nullptr);
    EXPECT_TRUE(reader.firstPartitionWithFinalMetadata()->headerMetadata());
}

} // namespace

namespace {

// A changed text keeps the terminator convention of the value it replaces; a new text item is
// terminated. Type checks apply only when asked for.
TEST(Reader, TextKeepsTheFilesTerminatorConvention)
{
    for (const bool terminated : {true, false}) {
        fx::FixtureOptions options;
        options.terminateStrings = terminated;
        const std::string file = fx::buildFixture(options);
        const std::vector<std::uint8_t> bytes(file.begin(), file.end());
        DataIO::Memory::MemoryDataSource source(bytes);
        MXFIO::Reader2 reader(source, sdktest::AS11Dictionary(), 65536);
        auto metadata = reader.firstPartitionWithFinalMetadata()->headerMetadata();
        Metadata::MetadataSet* core = metadata->find(sdktest::kCoreFramework).at(0);
        auto& title = core->element(sdktest::kProgrammeTitle);
        // The new value asks for a terminator itself, yet the convention of the value in the file
        // wins: in the unterminated round it must be written without one.
        title.set(Types::UTF16String(std::u16string(u"Changed"), true));
        // "Changed" has 7 UTF-16 units, hence 14 bytes, and a terminator adds 2.
        EXPECT_EQ(title.bytes().size(), 14u + (terminated ? 2 : 0)) << terminated;
        // A checked set refuses a number for a text item and leaves the old value in place, as the
        // text read back below shows.
        EXPECT_THROW(title.set(Types::UInt8(1), true), Exceptions::BaseException);

        // Goes through the serialised bytes, so the terminator is read from the wire form and not
        // from the object that was just set.
        auto again = Metadata::PartitionMetadata::Parse(metadata->serialize(), sdktest::AS11Dictionary());
        Types::Visitors::GetVisitor<Types::UTF16String> text;
        again->find(sdktest::kCoreFramework).at(0)->element(sdktest::kProgrammeTitle).value()->accept(text);
        ASSERT_TRUE(text.found());
        EXPECT_EQ(text.value().value(), u"Changed");
        EXPECT_EQ(text.value().terminated(), terminated);
    }
}

} // namespace

namespace {

// Every item the system writes can be given a value in the set it belongs to: the compiled
// dictionary lets each of these sets hold it (a gap there would make the write fail quietly).
TEST(Reader, TheDictionaryLetsEveryWrittenItemIntoItsSet)
{
    namespace Keys = Metadata::StructuralMetadataKeys;
    namespace ULs = Metadata::StructuralMetadataULs;
    using AS11Core = Metadata::AS11::CoreMetadataKeys;
    using UKDPP = Metadata::AS11::UKDPPMetadataKeys;
    using Segmentation = Metadata::AS11::SegmentationMetadataKeys;
    // A set and an item that the dictionary must allow in it.
    struct Case {
        Types::UniversalLabel set;
        Types::UniversalLabel item;
    };
    const Case cases[] = {
        {Keys::dmSegment, ULs::duration},
        {Keys::dmSegment, ULs::dataDefinition},
        {Keys::dmSegment, ULs::dmFramework},
        {Keys::fillerObject, ULs::duration},
        {Keys::fillerObject, ULs::dataDefinition},
        {Keys::sequence, ULs::structuralComponents},
        {Keys::cdciEssenceDescriptor, ULs::activeFormatDescriptor},
        {Keys::mpeg2VideoDescriptor, ULs::activeFormatDescriptor},
        {Keys::materialPackage, ULs::packageName},
        {Segmentation::as11_segmentation_framework, Segmentation::as_11_part_number},
        {Segmentation::as11_segmentation_framework, Segmentation::as_11_part_total},
        {AS11Core::as11coreFramework, AS11Core::as_11_shim_name},
        {AS11Core::as11coreFramework, AS11Core::as_11_version_name},
        {UKDPP::ukdpp_framework, UKDPP::ukdpp_total_number_of_parts},
        {UKDPP::ukdpp_framework, UKDPP::ukdpp_total_programme_duration},
    };
    // Starts empty, with nothing but the dictionary, so whether an item is accepted depends on the
    // definitions and not on what some file contains.
    Metadata::PartitionMetadata metadata(sdktest::AS11Dictionary());
    for (const auto& c : cases) {
        Metadata::MetadataSet* set = metadata.createMetadataSet(c.set);
        // A set can be created even when the dictionary does not know its key; the null definition
        // tells. This is checked first because the item check means little without a definition.
        ASSERT_NE(set->definition(), nullptr) << c.set.toString();
        EXPECT_NO_THROW(set->element(c.item)) << set->name() << " / " << c.item.toString();
    }
    // The counter-example: a filler has no package UID, so asking for one must throw. Without
    // this, a dictionary that allowed everything would pass the loop above.
    EXPECT_THROW(metadata.createMetadataSet(Keys::fillerObject)->element(ULs::packageUID), Exceptions::BaseException);
}

} // namespace
