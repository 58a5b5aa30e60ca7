// The segmentation sequence rebuilt from the packet's markers on real header metadata: both
// worked layouts, in frames of the file's own rate, the old segment and framework sets gone,
// markers that are not parts ignored, and refused marker sets leaving the file's sequence whole.

#include "mapping/AS11Export.hpp"
#include "mapping/Segmentation.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf_as11/SegmentationMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/mapping/ExportTestSupport.hpp"

#include <gtest/gtest.h>

#include <set>

namespace XMP_PLUGIN {
namespace {

namespace T = MXF::SDK::Types;
namespace Metadata = MXF::SDK::Metadata;
namespace S = MXF::SDK::Metadata::Structural;
namespace Keys = MXF::SDK::Metadata::StructuralMetadataKeys;
namespace ULs = MXF::SDK::Metadata::StructuralMetadataULs;
using MXF::SDK::Metadata::AS11::SegmentationMetadataKeys;
using MXF::SDK::Metadata::AS11::UKDPPMetadataKeys;
using namespace mxfxmp::exporttest;
namespace fx = mxfxmp::fixtures;

// Drives WriteSegmentation on the header metadata of fixture files and compares the resulting
// sequence with an expected list of fillers and segments. A typical test builds metadata with
// FixtureMetadata, makes a packet of markers, writes, and reads the components back, often after
// Reparse so that the serialised form is what gets judged. WriteSegmentation changes the metadata
// it is given, so instance UIDs or serialised bytes needed for comparison are taken before the
// call. Tests for ignored or refused markers compare those bytes to show that nothing changed.
std::set<T::UUID> InstanceUIDs(const PartitionMetadataHandle& metadata, const T::UniversalLabel& key)
{
    std::set<T::UUID> ids;
    for (const Metadata::MetadataSet* s : metadata->find(key))
        ids.insert(s->instanceUID());
    return ids;
}

// Takes in fillers and segments alike, so that a rebuilt sequence can be checked for leftovers of
// both kinds.
std::set<T::UUID> SequenceComponentUIDs(const PartitionMetadataHandle& metadata)
{
    std::set<T::UUID> ids;
    const S::Sequence sequence = FindSegmentationSequence(metadata);
    for (std::size_t i = 0; i < sequence.structuralComponentsCount(); ++i)
        ids.insert(sequence.structuralComponent(i).instanceUID());
    return ids;
}

// The starting point of most tests: parts given as start and duration on 12 frames. They cover
// frames 1-2, 4-6 and 9-10, which leaves fillers of 1, 1, 2 and 1 around them, seven components in
// total.
fx::FixtureOptions ThreeParts()
{
    fx::FixtureOptions o;
    fx::setFrames(o, 12);
    o.as11.segmentation = std::vector<fx::SegmentPart>{{1, 2}, {4, 3}, {9, 2}};
    return o;
}

// The markers are counted at AddMarkerTrack's default rate of 25/1; tests that need another rate
// call it directly.
SXMPMeta PacketWith(const std::vector<Marker>& markers, const std::string& track = "Markers")
{
    SXMPMeta packet;
    AddMarkerTrack(packet, track, markers);
    return packet;
}

// Establishes that Components reads an untouched fixture correctly, which the tests that rewrite
// the sequence build on.
TEST(Segmentation, FixtureSequenceIsReadAsWritten)
{
    const auto metadata = FixtureMetadata(ThreeParts());
    EXPECT_EQ(Components(metadata),
              (std::vector<Component>{Filler(1), Segment(1, 3, 2), Filler(1), Segment(2, 3, 3), Filler(2),
                                      Segment(3, 3, 2), Filler(1)}));
}

// Gives the programme's end as a fraction of seconds, the form WriteSegmentation takes. 500 frames
// at 25/1 become 500/25, or 20 s; 600 frames at 30000/1001 become 600600/30000, or 20.02 s. The
// fraction is left unreduced.
MXF::SDK::Templates::Rational<std::int64_t> Seconds(std::int64_t frames, std::int64_t rateNumerator = 25,
                                                    std::int64_t rateDenominator = 1)
{
    return {frames * rateDenominator, rateNumerator};
}

std::int64_t SequenceDuration(const PartitionMetadataHandle& metadata)
{
    // A sequence without a duration gives -1, which matches no end frame used in these tests.
    return FindSegmentationSequence(metadata).duration().value_or(-1);
}

// Counts fillers as well as segments, unlike the partsDuration total, so it should equal the
// duration stated by the sequence.
std::int64_t SumOfComponents(const PartitionMetadataHandle& metadata)
{
    std::int64_t sum = 0;
    for (const Component& c : Components(metadata))
        sum += c.duration;
    return sum;
}

TEST(Segmentation, WorkedLayoutsReplaceTheOldSequence)
{
    // The sum covers the parts alone. In the second layout the first part has no duration and ends
    // one break of 25 frames before the next: 110 - 25 - 10 = 75. With the last part's 190 that
    // makes 265 of 300 frames.
    const struct {
        const char* what;
        std::vector<Marker> markers;
        std::int64_t endFrame;
        std::vector<Component> expected;
        std::int64_t sum;
    } cases[] = {
        {"parts with durations", {{0, 100}, {150, 200}}, 500,
         {Filler(0), Segment(1, 2, 100), Filler(50), Segment(2, 2, 200), Filler(150)}, 300},
        {"parts without durations", {{10, 0}, {110, 0}}, 300,
         {Filler(10), Segment(1, 2, 75), Filler(25), Segment(2, 2, 190)}, 265},
        {"an unmarked part exactly one break long", {{0, 0}, {25, 0}}, 30,
         {Filler(0), Segment(1, 2, 25), Segment(2, 2, 5)}, 30},
        {"a last unmarked part at the end frame", {{0, 10}, {40, 0}}, 40,
         {Filler(0), Segment(1, 2, 10), Filler(30), Segment(2, 2, 0)}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto metadata = FixtureMetadata(ThreeParts());
        // Must be collected before the write: afterwards these sets can no longer be found through
        // the sequence.
        const auto oldComponents = SequenceComponentUIDs(metadata);
        const auto oldFrameworks = InstanceUIDs(metadata, SegmentationMetadataKeys::as11_segmentation_framework);
        const auto segmentsBefore = metadata->find(Keys::dmSegment).size();
        // Four fillers and three segments, each segment with its framework. Without these counts
        // an empty list would let the search for old sets below pass without checking anything.
        ASSERT_EQ(oldComponents.size(), 7u);
        ASSERT_EQ(oldFrameworks.size(), 3u);

        // The end comes from the argument and not from the 12 frames of the fixture, so the
        // layouts may be far longer than the file's essence.
        const SegmentationTotals totals = WriteSegmentation(metadata, PacketWith(c.markers), Seconds(c.endFrame));
        EXPECT_EQ(totals.partCount, 2);
        EXPECT_EQ(totals.partsDuration, c.sum);

        // What a later read of the rewritten file finds.
        const auto after = Reparse(metadata);
        EXPECT_EQ(Components(after), c.expected);
        // The sequence's own duration has to follow the new end as well, not just the components
        // inside it.
        EXPECT_EQ(SequenceDuration(after), c.endFrame);
        for (const auto* old : {&oldComponents, &oldFrameworks})
            for (const T::UUID& id : *old)
                EXPECT_EQ(after->findByInstanceUID(id), nullptr) << "an old set is still there";
        // One framework for each of the two new segments; the three old ones were looked up by UID
        // above.
        EXPECT_EQ(after->find(SegmentationMetadataKeys::as11_segmentation_framework).size(), 2u);
        // The DM segments of the static core and UK DPP tracks stay, with their frameworks.
        EXPECT_EQ(after->find(Keys::dmSegment).size(), segmentsBefore - 3 + 2);
        EXPECT_EQ(after->find(UKDPPMetadataKeys::ukdpp_framework).size(), 1u);
    }
}

// Shows that marker times are converted from the track's rate to the file's: a part of 100 frames
// at 25 lasts 4 s and becomes 200 frames in a 50p file.
TEST(Segmentation, PartsCountInFramesOfTheFilesOwnRate)
{
    // The same two parts, 4 s and 8 s long with a 2 s break, on files of three rates; the
    // markers carry the file's rate or another one, which only changes how the host counted.
    const struct {
        const char* what;
        fx::Rational fileRate;
        std::int64_t markerNumerator, markerDenominator;
        std::vector<Marker> markers; // in frames of the marker rate
        std::int64_t endFrame;       // in frames of the file's rate
        std::vector<Component> expected;
    } cases[] = {
        {"50p, markers at 50", {50, 1}, 50, 1, {{0, 200}, {300, 400}}, 1000,
         {Filler(0), Segment(1, 2, 200), Filler(100), Segment(2, 2, 400), Filler(300)}},
        {"50p, markers at 25", {50, 1}, 25, 1, {{0, 100}, {150, 200}}, 1000,
         {Filler(0), Segment(1, 2, 200), Filler(100), Segment(2, 2, 400), Filler(300)}},
        {"29.97, markers at 30000/1001", {30000, 1001}, 30000, 1001, {{0, 120}, {180, 240}}, 600,
         {Filler(0), Segment(1, 2, 120), Filler(60), Segment(2, 2, 240), Filler(180)}},
        {"25, markers at 25", {25, 1}, 25, 1, {{0, 100}, {150, 200}}, 500,
         {Filler(0), Segment(1, 2, 100), Filler(50), Segment(2, 2, 200), Filler(150)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fx::FixtureOptions o = ThreeParts();
        // The rest of the options stay as in ThreeParts, so an old sequence is replaced at this
        // rate too.
        o.essence.frameRate = c.fileRate;
        auto metadata = FixtureMetadata(o);
        SXMPMeta packet;
        AddMarkerTrack(packet, "Markers", c.markers, c.markerNumerator, c.markerDenominator);
        // The end is turned into seconds with the file's rate, not the markers': 1000 frames at
        // 50/1 are 20 s, whichever rate the markers were counted at.
        const auto totals =
            WriteSegmentation(metadata, packet, Seconds(c.endFrame, c.fileRate.numerator, c.fileRate.denominator));
        const auto after = Reparse(metadata);
        EXPECT_EQ(Components(after), c.expected);
        // In these layouts the segments stand at indices 1 and 3, after the leading filler and the
        // break.
        EXPECT_EQ(totals.partsDuration, c.expected[1].duration + c.expected[3].duration);
        // Components must add up to the stated duration without rounding gaps: 200 + 100 + 400 +
        // 300 = 1000 in the first case.
        EXPECT_EQ(SequenceDuration(after), SumOfComponents(after));
        EXPECT_EQ(SequenceDuration(after), c.endFrame);
    }
}

TEST(Segmentation, TheMaterialPackageHoldsThePartsWhereverItIsListed)
{
    fx::FixtureOptions o = ThreeParts();
    // Puts the source package ahead of the material package, so code that simply took the first
    // package would look in the wrong place.
    o.sourcePackageFirst = true;
    auto metadata = FixtureMetadata(o);
    WriteSegmentation(metadata, PacketWith({{0, 4}, {6, 6}}), Seconds(12));
    EXPECT_EQ(Components(Reparse(metadata)),
              (std::vector<Component>{Filler(0), Segment(1, 2, 4), Filler(2), Segment(2, 2, 6)}));
}

TEST(Segmentation, PartsTheFileAlreadyHoldsAreNotRebuilt)
{
    // The fixture's three parts as markers (as a read gives them): the sequence is what they
    // ask, so no set changes, and the totals are left to the packet's properties as without
    // markers (N = 0).
    auto metadata = FixtureMetadata(ThreeParts());
    // Comparing serialised bytes catches a change in any set, including a sequence rebuilt with
    // equal components but new instance UIDs.
    const auto before = metadata->serialize(true, 0, true);
    const auto totals = WriteSegmentation(metadata, PacketWith({{1, 2}, {4, 3}, {9, 2}}), Seconds(12));
    EXPECT_EQ(totals.partCount, 0);
    EXPECT_EQ(metadata->serialize(true, 0, true), before);
    // The same parts with a different end or another break between them are a change.
    EXPECT_EQ(WriteSegmentation(metadata, PacketWith({{1, 2}, {4, 3}, {9, 3}}), Seconds(12)).partCount, 3);
}

TEST(Segmentation, MarkersThatAreNotPartsChangeNothing)
{
    SXMPMeta noTrack;
    // The type has to match exactly, letter case included: "segmentation" in lower case is not a
    // part.
    SXMPMeta otherTypes = PacketWith({{0, 5, "Chapter"}, {6, 2, "segmentation"}});
    // These markers have the right type but sit on a track with another name, so they do not count
    // either.
    SXMPMeta otherTrack = PacketWith({{0, 5}}, "Chapters");
    SXMPMeta emptyTrack = PacketWith({});
    for (const SXMPMeta* packet : {&noTrack, &otherTypes, &otherTrack, &emptyTrack}) {
        // Fresh metadata for each packet, so a change made for one cannot hide in the next one's
        // comparison.
        auto metadata = FixtureMetadata(ThreeParts());
        const auto before = metadata->serialize(true, 0, true);
        const SegmentationTotals totals = WriteSegmentation(metadata, *packet, Seconds(12));
        EXPECT_EQ(totals.partCount, 0);
        EXPECT_EQ(metadata->serialize(true, 0, true), before);
    }
}

TEST(Segmentation, OnlySegmentationMarkersOfTheMarkersTrackArePartsInStartOrder)
{
    SXMPMeta packet;
    AddMarkerTrack(packet, "Chapters", {{3, 1}});
    // Given out of order on purpose. Once the comment is dropped, the parts are 2-4 and 8-9, which
    // gives fillers of 2, 3 and 2 within 12 frames. The Chapters marker at frame 3 would overlap
    // the first part if it were taken in.
    AddMarkerTrack(packet, "Markers", {{8, 2}, {1, 0, "Comment"}, {2, 3}});
    auto metadata = FixtureMetadata(ThreeParts());
    const SegmentationTotals totals = WriteSegmentation(metadata, packet, Seconds(12));
    EXPECT_EQ(totals.partCount, 2);
    EXPECT_EQ(Components(metadata),
              (std::vector<Component>{Filler(2), Segment(1, 2, 3), Filler(3), Segment(2, 2, 2), Filler(2)}));
}

TEST(Segmentation, MarkersThatCannotBeLaidOutAreRefusedNamingTheMarker)
{
    // Starts from the usual three parts but moves the segmentation to an event track, which must
    // not be accepted in place of a timeline track.
    fx::FixtureOptions onEventTrack = ThreeParts();
    onEventTrack.as11.segmentationOnEventTrack = true;
    // The message may be just a part of the full text. Rate and options come last with defaults,
    // so a case names them only when it needs a track without a usable rate or a different
    // fixture.
    const struct {
        const char* what;
        std::vector<Marker> markers;
        std::int64_t endFrame;
        const char* message;
        std::int64_t rateNumerator = 25;
        fx::FixtureOptions options = ThreeParts();
    } cases[] = {
        {"overlapping parts", {{0, 100}, {50, 10}}, 500,
         "segmentation marker 1 (frame 0, 100 frames at 25/1 fps): overlaps the next part"},
        {"a part past the end", {{0, 100}, {150, 400}}, 500,
         "segmentation marker 2 (frame 150, 400 frames at 25/1 fps): runs past the end of the programme at frame 500"},
        {"a marker past the end", {{0, 10}, {600, 0}}, 500, "marker 2 (frame 600, 0 frames at 25/1 fps): starts after"},
        {"unmarked part shorter than a break", {{0, 0}, {20, 0}}, 500, "leaves less than a break of 25 frames"},
        {"no usable frame rate", {{0, 10}}, 500, "the Markers track has no usable frame rate", 0},
        {"no segmentation timeline track", {{0, 10}}, 500, "no AS_11_Segmentation timeline track", 25,
         fx::FixtureOptions{}},
        {"segmentation on an event track only", {{0, 10}}, 500, "no AS_11_Segmentation timeline track", 25,
         onEventTrack},
        {"a part far past the end", {{0, 1}, {100000000, 1}}, 500, "marker 2 (frame 100000000, 1 frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto metadata = FixtureMetadata(c.options);
        // A refusal must come before the first change: the bytes after the throw are compared with
        // these.
        const auto before = metadata->serialize(true, 0, true);
        SXMPMeta packet;
        AddMarkerTrack(packet, "Markers", c.markers, c.rateNumerator, 1);
        try {
            WriteSegmentation(metadata, packet, Seconds(c.endFrame));
            // Reached when nothing was thrown. It records the failure and carries on, so the byte
            // comparison and the remaining cases still run.
            ADD_FAILURE() << "laid out";
        } catch (const XMP_Error& e) {
            EXPECT_EQ(e.GetID(), kXMPErr_BadValue);
            EXPECT_NE(std::string(e.GetErrMsg()).find(c.message), std::string::npos) << e.GetErrMsg();
        }
        EXPECT_EQ(metadata->serialize(true, 0, true), before);
    }
}

TEST(Segmentation, EmptySequenceIsFilled)
{
    fx::FixtureOptions o;
    // An engaged but empty list writes a sequence without components. That differs from default
    // options, which give no segmentation timeline track and lead to a refusal.
    o.as11.segmentation = std::vector<fx::SegmentPart>{};
    auto metadata = FixtureMetadata(o);
    // Components throws when the sequence is missing, so an empty result here proves that it
    // exists and holds nothing.
    ASSERT_TRUE(Components(metadata).empty());
    WriteSegmentation(metadata, PacketWith({{1, 1}}), Seconds(3));
    EXPECT_EQ(Components(Reparse(metadata)), (std::vector<Component>{Filler(1), Segment(1, 1, 1), Filler(1)}));
}

} // namespace
} // namespace XMP_PLUGIN
