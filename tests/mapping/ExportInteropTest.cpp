// The export on a file written by an independent tool: its three-part segmentation sequence
// is replaced from two markers and the totals follow.

#include "mapping/AS11Export.hpp"
#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf_as11/SegmentationMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"
#include "tests/mapping/ExportTestSupport.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

namespace XMP_PLUGIN {
namespace {

namespace T = MXF::SDK::Types;
using MXF::SDK::Metadata::AS11::SegmentationMetadataKeys;
using MXF::SDK::Metadata::AS11::UKDPPMetadataKeys;
using namespace mxfxmp::exporttest;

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

    SXMPMeta packet = [] {
        SXMPMeta p;
        AddMarkerTrack(p, "Markers", {{1, 2}, {4, 2}});
        return p;
    }();
    ApplyPacketToHeaderMetadata(metadata, Serialize(packet), 6);
    const auto after = Reparse(metadata);
    EXPECT_EQ(Components(after), (std::vector<Component>{Filler(1), Segment(1, 2, 2), Filler(1), Segment(2, 2, 2)}));
    EXPECT_EQ(after->find(SegmentationMetadataKeys::as11_segmentation_framework).size(), 2u);
    EXPECT_TRUE(*ElementValue(after, UKDPPMetadataKeys::ukdpp_framework, UKDPPMetadataKeys::ukdpp_total_number_of_parts) ==
                T::Value(T::UInt16(2)));
    EXPECT_TRUE(*ElementValue(after, UKDPPMetadataKeys::ukdpp_framework,
                              UKDPPMetadataKeys::ukdpp_total_programme_duration) == T::Value(T::Position(4)));
}

} // namespace
} // namespace XMP_PLUGIN
