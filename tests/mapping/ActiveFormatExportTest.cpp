// The AFD byte written from as11s:afd, in the coding of the file's version, its 16:9 flag from
// the coded frame (the descriptor's aspect ratio), on a fixture's picture descriptor.

#include "mapping/AS11Namespaces.hpp"
#include "mapping/ActiveFormatExport.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "tests/mapping/ExportTestSupport.hpp"

#include <gtest/gtest.h>

namespace XMP_PLUGIN {
namespace {

namespace T = MXF::SDK::Types;
namespace Keys = MXF::SDK::Metadata::StructuralMetadataKeys;
namespace ULs = MXF::SDK::Metadata::StructuralMetadataULs;
using namespace mxfxmp::exporttest;
namespace fx = mxfxmp::fixtures;

// One row gives the file's state before the export, the packet's two properties and the byte
// expected afterwards. A nullptr property stays out of the packet, which differs from an empty
// string: an empty as11s:afd removes the byte.
struct Case {
    const char* what;
    std::optional<fx::VersionNumber> version; // Preface Version; absent: no item
    fx::Rational frame;                       // the descriptor's aspect ratio
    std::uint8_t before;
    const char* afd;   // nullptr: no as11s:afd
    const char* ratio; // nullptr: no as11u:pictureRatio
    std::uint8_t after;
};

// Plans the edit and applies it at once. An empty plan leaves the metadata as it was, which the
// rows that keep their byte depend on. A refusal is thrown by the planning step, before anything
// is applied.
void Export(const PartitionMetadataHandle& metadata, const SXMPMeta& packet)
{
    if (auto edit = PlanActiveFormatExport(metadata, packet))
        ApplyItemEdits({*edit});
}

TEST(ActiveFormatExport, ByteFollowsVersionCodeAndCodedFrame)
{
    const fx::VersionNumber v13{1, 3}, v12{1, 2};
    const fx::Rational wide{16, 9}, narrow{4, 3};
    // In the shifted form the byte is the code times 8, plus 0x04 for a 16:9 frame: 9 gives 0x48
    // or 0x4C, and 10 gives 0x54. The early form keeps the code in the low bits and adds 0x10 for
    // 16:9, so 2 gives 0x12. The last two rows hold code 10 already, so no edit is due, although a
    // fresh encoding would give 0x50 for the 4:3 frame and 0x54 in place of 0x55.
    const Case cases[] = {
        {"1.3, code 9, 16:9 frame", v13, wide, 0x00, "9", nullptr, 0x4C},
        {"1.3, code 9, 4:3 frame", v13, narrow, 0x00, "9", nullptr, 0x48},
        {"1.3, the picture ratio is not the frame's", v13, wide, 0x00, "9", "4:3", 0x4C},
        {"1.3, 14:9 picture in a 16:9 frame", v13, wide, 0x00, "10", "14:9", 0x54},
        {"1.3, 16:9 picture ratio in a 4:3 frame", v13, narrow, 0x00, "9", "16:9", 0x48},
        {"1.3, code 2 stays shifted", v13, wide, 0x00, "2", nullptr, 0x14},
        {"1.2, code 2, 16:9 frame", v12, wide, 0x00, "2", nullptr, 0x12},
        {"1.2, code 2, 4:3 frame", v12, narrow, 0x12, "3", nullptr, 0x03},
        {"1.2, code 9 uses the shifted form", v12, narrow, 0x00, "9", nullptr, 0x48},
        {"no Preface version is early", std::nullopt, wide, 0x00, "3", nullptr, 0x13},
        {"no afd keeps the byte", v13, narrow, 0x54, nullptr, "4:3", 0x54},
        {"the code already held keeps its byte", v13, narrow, 0x54, "10", "4:3", 0x54},
        {"the code already held keeps odd bits", v13, wide, 0x55, "10", nullptr, 0x55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx::FixtureOptions o;
        o.prefaceVersion = c.version;
        o.essence.aspectRatio = c.frame;
        o.essence.activeFormatDescriptor = c.before;
        // The metadata is built anew for each row, so an edit from one row cannot reach the next.
        auto metadata = FixtureMetadata(o);
        SXMPMeta packet;
        if (c.afd)
            packet.WriteText(kAS11StructuralNS, "as11s:afd", c.afd);
        if (c.ratio)
            packet.WriteText(kAS11UKDPPNS, "as11u:pictureRatio", c.ratio);
        Export(metadata, packet);
        // The byte is checked in what Reparse returns, not in the metadata that was just edited.
        const auto after = Reparse(metadata);
        const auto value = ElementValue(after, Keys::cdciEssenceDescriptor, ULs::activeFormatDescriptor);
        ASSERT_TRUE(value);
        EXPECT_TRUE(*value == T::Value(T::UInt8(c.after))) << int(value->getIf<T::UInt8>()->value());
    }
}

TEST(ActiveFormatExport, CodesOutsideFourBitsAreRefusedAndAnEmptyValueRemovesTheByte)
{
    auto metadata = FixtureMetadata();
    // 16 is the first code past four bits, and "nine" is no number at all. Planning itself must
    // throw, so the four codes can share one metadata object without changing it.
    for (const char* code : {"16", "-1", "nine", "255"}) {
        SXMPMeta packet;
        packet.WriteText(kAS11StructuralNS, "as11s:afd", code);
        EXPECT_THROW(PlanActiveFormatExport(metadata, packet), XMP_Error) << code;
    }
    SXMPMeta removal;
    removal.WriteText(kAS11StructuralNS, "as11s:afd", "");
    Export(metadata, removal);
    EXPECT_FALSE(ElementValue(Reparse(metadata), Keys::cdciEssenceDescriptor, ULs::activeFormatDescriptor));
}

TEST(ActiveFormatExport, DescriptorWithoutTheByteReceivesIt)
{
    fx::FixtureOptions o;
    o.essence.activeFormatDescriptor.reset();
    auto metadata = FixtureMetadata(o);
    SXMPMeta packet;
    // The code is written as an integer here, not as text. The expected 0x54 is 10 times 8 plus
    // the 0x04 flag, so this test needs the fixture's default frame to stay 16:9.
    packet.WriteInt32(kAS11StructuralNS, "as11s:afd", 10);
    Export(metadata, packet);
    const auto value = ElementValue(Reparse(metadata), Keys::cdciEssenceDescriptor, ULs::activeFormatDescriptor);
    ASSERT_TRUE(value);
    EXPECT_TRUE(*value == T::Value(T::UInt8(0x54)));
}

TEST(ActiveFormatExport, OnlyTheLastCDCIDescriptorReceivesTheByte)
{
    fx::FixtureOptions o;
    o.essence.activeFormatDescriptor = 0x54;
    // The flag chooses the kind of descriptor: true gives an MPEG-2 one, false a plain CDCI one.
    // The file then has two CDCI descriptors, holding 0x54 and 0x30, and two MPEG-2 ones, holding
    // 0x20 and no byte.
    o.essence.extraPictureDescriptors = {{true, std::uint8_t{0x20}}, {false, std::uint8_t{0x30}}, {true, std::nullopt}};
    auto metadata = FixtureMetadata(o);
    SXMPMeta packet;
    packet.WriteInt32(kAS11StructuralNS, "as11s:afd", 9);
    Export(metadata, packet);
    const auto after = Reparse(metadata);

    // A missing item is recorded as -1, a value no byte can have, so "absent" and "zero" stay
    // apart in the comparison.
    std::vector<int> cdci, mpeg2;
    for (const auto* set : after->find(Keys::cdciEssenceDescriptor)) {
        const auto* e = set->findElement(ULs::activeFormatDescriptor);
        cdci.push_back(e ? e->value()->getIf<T::UInt8>()->value() : -1);
    }
    for (const auto* set : after->find(Keys::mpeg2VideoDescriptor)) {
        const auto* e = set->findElement(ULs::activeFormatDescriptor);
        mpeg2.push_back(e ? e->value()->getIf<T::UInt8>()->value() : -1);
    }
    // The extra descriptor describes the same 16:9 frame.
    EXPECT_EQ(cdci, (std::vector<int>{0x54, 0x4C}));
    // Neither MPEG-2 descriptor changes: the first keeps its old byte, and the one without a byte
    // is not given one.
    EXPECT_EQ(mpeg2, (std::vector<int>{0x20, -1}));
}

} // namespace
} // namespace XMP_PLUGIN
