// The export on files written by an independent tool: what a read imports, stored again,
// leaves every item as it was, and a three-part segmentation sequence is replaced from two
// markers with the totals following.

#include "mapping/AS11Export.hpp"
#include "mapping/AS11Import.hpp"
#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf_as11/SegmentationMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"
#include "tests/mapping/ExportTestSupport.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace XMP_PLUGIN {
namespace {

namespace T = MXF::SDK::Types;
using MXF::SDK::Metadata::AS11::SegmentationMetadataKeys;
using MXF::SDK::Metadata::AS11::UKDPPMetadataKeys;
using namespace mxfxmp::exporttest;

// Takes a bare file name and resolves it against the interop directory. It throws when no
// partition has final metadata, so callers can use the result without a null check.
PartitionMetadataHandle LoadFinal(const std::string& name)
{
    MXF::SDK::DataIO::File::FileDataSource source(mxfxmp::test::interopDir() / name, -1);
    MXF::SDK::MXFIO::Reader2 reader(source, AS11Dictionary(), 65536);
    MXF::SDK::MXFIO::Partition* partition = reader.backwardFirstPartitionWithFinalMetadata();
    if (partition == nullptr)
        throw std::runtime_error(name + ": no final header metadata");
    return partition->headerMetadata();
}

TEST(AS11Export, InteropFilesKeepEveryItemWhenTheirImportIsStoredBack)
{
    MXFXMP_REQUIRE_INTEROP();
    for (const char* name : {"a_ukdpp_full_3parts_1080i50.mxf", "e_d10_ukdpp_sd_2parts.mxf",
                             "g2_ukdpp_single_pass_footer_metadata.mxf"}) {
        SCOPED_TRACE(name);
        // The file is loaded twice into separate handles. The export edits its metadata in place,
        // so this first copy stays as the reference for the comparison below.
        const PartitionMetadataHandle original = LoadFinal(name);
        ASSERT_TRUE(IsSupportedAS11File(original));
        SXMPMeta packet;
        ImportAS11Metadata(original, packet);
        const PartitionMetadataHandle metadata = LoadFinal(name);
        // Nothing in the packet differs from what was imported, so the list of changes must be
        // empty. The elements are still compared afterwards, which also covers items the export
        // does not report.
        EXPECT_TRUE(ApplyPacketToHeaderMetadata(metadata, Serialize(packet), {}).changed.empty());
        const auto after = Reparse(metadata);
        const auto before = original->sets();
        const auto now = after->sets();
        // Sets are paired by index below. Equal counts keep now[i] in range, and the pairing
        // relies on serializing and parsing keeping the order of the sets.
        ASSERT_EQ(before.size(), now.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            for (const auto& e : before[i]->elements()) {
                // An element without a label cannot be looked up in the other set, and one without
                // a value has no bytes to compare.
                if (!e->label() || !e->hasValue())
                    continue;
                const auto* again = now[i]->findElement(*e->label());
                // Fatal, because the next check dereferences the pointer.
                ASSERT_NE(again, nullptr) << before[i]->name() << " " << e->label()->toString();
                EXPECT_TRUE(std::ranges::equal(again->bytes(), e->bytes()))
                    << before[i]->name() << " " << e->label()->toString();
            }
    }
}

TEST(Segmentation, InteropThreePartSequenceIsReplaced)
{
    MXFXMP_REQUIRE_INTEROP();
    MXF::SDK::DataIO::File::FileDataSource source(mxfxmp::test::interopDir() / "a_ukdpp_full_3parts_1080i50.mxf", -1);
    MXF::SDK::MXFIO::Reader2 reader(source, AS11Dictionary(), 65536);
    MXF::SDK::MXFIO::Partition* partition = reader.firstPartitionWithFinalMetadata();
    ASSERT_NE(partition, nullptr);
    PartitionMetadataHandle metadata = partition->headerMetadata();
    // As the writing tool's own reader lists them: a filler of frames 0-2, then three parts.
    EXPECT_EQ(Components(metadata),
              (std::vector<Component>{Filler(3), Segment(1, 3, 1), Segment(2, 3, 1), Segment(3, 3, 1)}));

    // Markers are given as start frame and duration in frames: the first covers frames 1-2, the
    // second frames 4-5.
    SXMPMeta packet = [] {
        SXMPMeta p;
        AddMarkerTrack(p, "Markers", {{1, 2}, {4, 2}});
        return p;
    }();
    // The duration of 6/25 second is six frames at 25 frames per second, the same length as the
    // old sequence: 3 + 1 + 1 + 1.
    ApplyPacketToHeaderMetadata(metadata, Serialize(packet), MXF::SDK::Templates::Rational<std::int64_t>(6, 25));
    const auto after = Reparse(metadata);
    // The gaps become fillers: frame 0 before the first marker and frame 3 between the two. 1 + 2
    // + 1 + 2 again makes six frames, so no filler follows the last part.
    EXPECT_EQ(Components(after), (std::vector<Component>{Filler(1), Segment(1, 2, 2), Filler(1), Segment(2, 2, 2)}));
    // Counts frameworks in the whole metadata, not just those reachable from the sequence, so a
    // leftover of the three old ones would show here.
    EXPECT_EQ(after->find(SegmentationMetadataKeys::as11_segmentation_framework).size(), 2u);
    EXPECT_TRUE(*ElementValue(after, UKDPPMetadataKeys::ukdpp_framework, UKDPPMetadataKeys::ukdpp_total_number_of_parts) ==
                T::Value(T::UInt16(2)));
    // The programme duration sums the parts without the fillers: 2 + 2 = 4 frames.
    EXPECT_TRUE(*ElementValue(after, UKDPPMetadataKeys::ukdpp_framework,
                              UKDPPMetadataKeys::ukdpp_total_programme_duration) == T::Value(T::Position(4)));
}

} // namespace
} // namespace XMP_PLUGIN
