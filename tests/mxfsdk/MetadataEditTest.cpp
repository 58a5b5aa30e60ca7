// Changing header metadata in memory: changed items are re-encoded, new ones get primer entries
// with free tags, everything else keeps its bytes, and serializedSize is what serialize writes.

#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/DataIO/Memory/MemoryDataSink.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf/Types/Visitors/GetVisitor.hpp"
#include "tests/mxfsdk/SdkTestSupport.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace MXF::SDK;
namespace S = Metadata::Structural;
namespace Keys = Metadata::StructuralMetadataKeys;
namespace ULs = Metadata::StructuralMetadataULs;

// Header metadata ready to be edited, along with the bytes it was read from.
struct Loaded {
    std::vector<std::uint8_t> original;
    Metadata::PartitionMetadataHandle metadata;
};

// The source and reader end with this function, so the tests go on with the returned handle and
// the copied bytes alone. The search from the back selects the partition whose metadata is final.
Loaded LoadFinal(const std::string& name)
{
    DataIO::File::FileDataSource source(mxfxmp::test::interopDir() / name, -1);
    MXFIO::Reader2 reader(source, sdktest::EmptyDictionary(), 65536);
    MXFIO::Partition* p = reader.backwardFirstPartitionWithFinalMetadata();
    Loaded l;
    l.metadata = p->headerMetadata();
    l.original = sdktest::ReadRange(source, p->metadataAbsoluteOffset(), l.metadata->serializedSize());
    return l;
}

// Builds new metadata from the written bytes alone, so the checks after it see what was serialized
// and not the state of the edited objects.
Metadata::PartitionMetadataHandle Reparse(const std::vector<std::uint8_t>& bytes)
{
    return Metadata::PartitionMetadata::Parse(bytes, sdktest::EmptyDictionary());
}

TEST(MetadataEdit, ChangedItemIsReEncodedAndOtherSetsKeepTheirBytes)
{
    MXFXMP_REQUIRE_INTEROP();
    Loaded l = LoadFinal("a_ukdpp_full_3parts_1080i50.mxf");
    Metadata::MetadataSet* core = l.metadata->find(sdktest::kCoreFramework).at(0);
    // A copy, so the bytes from before the edit can still be compared at the end.
    const std::vector<std::uint8_t> coreBefore = core->original();
    // The new text is passed as not terminated, yet it is expected to come back terminated,
    // because the item it replaces was.
    core->element(sdktest::kProgrammeTitle).set(Types::UTF16String(std::u16string(u"New title"), false));

    const auto written = l.metadata->serialize(true, 0, true);
    EXPECT_EQ(written.size(), l.metadata->serializedSize(true, true));
    DataIO::Memory::MemoryDataSink sink;
    // Writing to a sink and returning a buffer must give the same bytes.
    l.metadata->serialize(sink, true, 0, true);
    EXPECT_EQ(sink.bytes(), written);

    auto again = Reparse(written);
    EXPECT_EQ(again->primer().entries().size(), l.metadata->primer().entries().size()) << "the tag was known";
    const auto* title = again->find(sdktest::kCoreFramework).at(0)->findElement(sdktest::kProgrammeTitle);
    ASSERT_NE(title, nullptr);
    const auto text = title->valueAs(Types::ValueKind::kUTF16String);
    EXPECT_EQ(text.getIf<Types::UTF16String>()->value(), u"New title");
    EXPECT_TRUE(text.getIf<Types::UTF16String>()->terminated()) << "the old value was terminated";

    // Every other set is as it was.
    const auto originalMetadata = Reparse(l.original);
    const auto before = originalMetadata->sets();
    const auto after = again->sets();
    ASSERT_EQ(before.size(), after.size());
    int changed = 0;
    // Sets are compared by index, so this also relies on serialization keeping their order. Each
    // differing pair adds one, and the core framework must be the only one.
    for (std::size_t i = 0; i < before.size(); ++i)
        changed += before[i]->original() != after[i]->original();
    EXPECT_EQ(changed, 1);
    EXPECT_NE(coreBefore, again->find(sdktest::kCoreFramework).at(0)->original());
}

// Adds a set holding two known items and one made-up item, then checks the primer and the lookup
// after a round trip, and last the removal of that set.
TEST(MetadataEdit, NewItemsGetFreeTagsAndNewSetsAreWrittenAndFound)
{
    MXFXMP_REQUIRE_INTEROP();
    Loaded l = LoadFinal("e_d10_ukdpp_sd_2parts.mxf");
    std::set<std::uint16_t> tagsBefore;
    for (const auto& e : l.metadata->primer().entries())
        tagsBefore.insert(e.tag);

    Metadata::MetadataSet* filler = l.metadata->createMetadataSet(Keys::fillerObject);
    filler->element(ULs::duration).set(Types::Length(25));
    filler->element(ULs::dataDefinition).set(Metadata::DataDefinitionULs::descriptiveMetadata);
    // A label made up for this test, so the primer has no tag for it and must be given a new entry
    // when the set is written.
    const Types::UniversalLabel invented("06.0e.2b.34.01.01.01.0e.0e.7f.01.02.03.04.05.06");
    filler->element(invented).set(Types::UInt16(7));

    const auto written = l.metadata->serialize();
    EXPECT_EQ(written.size(), l.metadata->serializedSize());
    auto again = Reparse(written);
    const auto entries = again->primer().entries();
    std::set<std::uint16_t> tagsAfter;
    // insert reports false in second when the tag was already there, which would mean two items
    // share one tag.
    for (const auto& e : entries)
        EXPECT_TRUE(tagsAfter.insert(e.tag).second) << "tag " << e.tag << " listed twice";
    ASSERT_TRUE(again->primer().tag(invented));
    EXPECT_EQ(tagsBefore.count(*again->primer().tag(invented)), 0u);
    // MXF leaves the tags from 0x8000 up for dynamic use, so an item without a fixed tag has to
    // get one from that range.
    EXPECT_GE(*again->primer().tag(invented), 0x8000);

    Metadata::MetadataSet* found = again->findByInstanceUID(filler->instanceUID());
    // The instance UID given at creation is written with the set, so it finds the same set in the
    // parsed copy, where the old pointer has no meaning.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->key(), Keys::fillerObject);
    EXPECT_EQ(S::StructuralComponent(found).duration(), 25);
    ASSERT_NE(found->findElement(invented), nullptr);

    EXPECT_TRUE(again->removeMetadataSet(filler->instanceUID()));
    // Removing a set that is already gone returns false and does not throw.
    EXPECT_FALSE(again->removeMetadataSet(filler->instanceUID()));
    EXPECT_EQ(again->serialize().size() + 0, Reparse(again->serialize())->serializedSize());
    // Serializing and parsing once more shows that the removal reaches the written bytes and not
    // just the lookup in memory.
    const auto removed = Reparse(again->serialize());
    EXPECT_EQ(removed->findByInstanceUID(filler->instanceUID()), nullptr);
}

// Empties a segmentation sequence and then builds a new segment in it, to show that references
// between sets survive being written and read.
TEST(MetadataEdit, SequenceComponentsCanBeRemovedAndAppended)
{
    MXFXMP_REQUIRE_INTEROP();
    Loaded l = LoadFinal("a_ukdpp_full_3parts_1080i50.mxf");
    S::Sequence segmentation;
    const S::Preface preface = S::findPreface(*l.metadata);
    // The loop ends as soon as a package has given the sequence, since the condition tests the
    // handle too.
    for (std::size_t i = 0; i < preface.contentStorage().packagesCount() && !segmentation; ++i) {
        for (const auto& track : S::getAllTimelineTracks(preface.contentStorage().package(i))) {
            if (track.name() && track.name()->value() == u"AS_11_Segmentation")
                segmentation = track.sequence();
        }
    }
    ASSERT_TRUE(segmentation);
    const std::size_t count = segmentation.structuralComponentsCount();
    ASSERT_GE(count, 4u);
    // Counts down because removing a component shifts the ones after it. With four components i
    // takes 3, 2, 1 and 0, and testing before the decrement keeps the unsigned index from
    // wrapping.
    for (std::size_t i = count; i-- > 0;) {
        const S::StructuralComponent c = segmentation.structuralComponent(i);
        if (const S::DMSegment segment = S::DMSegment::From(c); segment && segment.dmFramework()) {
            // The framework goes first, while the segment that leads to it still exists. Filler
            // gives an empty segment and skips this step.
            EXPECT_TRUE(l.metadata->removeMetadataSet(segment.dmFramework()->instanceUID()));
        }
        EXPECT_TRUE(l.metadata->removeMetadataSet(c.instanceUID()));
        // Removing the set and removing the sequence's entry for it are separate steps. With only
        // the first, the sequence would still refer to a set that is gone.
        segmentation.removeStructuralComponent(i);
    }
    EXPECT_EQ(segmentation.structuralComponentsCount(), 0u);
    EXPECT_TRUE(l.metadata->find(sdktest::kSegmentationFramework).empty());

    // New sets start out unconnected. The calls below link the segment to its framework and the
    // sequence to the segment.
    Metadata::MetadataSet* segmentSet = l.metadata->createMetadataSet(Keys::dmSegment);
    Metadata::MetadataSet* framework = l.metadata->createMetadataSet(sdktest::kSegmentationFramework);
    S::DMSegment segment(segmentSet);
    segment.dmFramework(*framework);
    segmentation.addStructuralComponent(0, *segmentSet);

    auto again = Reparse(l.metadata->serialize());
    ASSERT_EQ(again->find(sdktest::kSegmentationFramework).size(), 1u);
    // The parsed copy has objects of its own, so the segment is looked up by UID and its framework
    // is compared by UID, not by pointer.
    const S::DMSegment read(again->findByInstanceUID(segmentSet->instanceUID()));
    ASSERT_NE(read.dmFramework(), nullptr);
    EXPECT_EQ(read.dmFramework()->instanceUID(), framework->instanceUID());
}

} // namespace
