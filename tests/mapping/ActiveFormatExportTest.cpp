// The AFD byte written from as11s:afd and as11u:pictureRatio, in the coding of the file's
// version, on a fixture's picture descriptor.

#include "mapping/AS11Namespaces.hpp"
#include "mapping/ActiveFormatExport.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "tests/mapping/ExportTestSupport.hpp"

#include <gtest/gtest.h>

namespace XMP_PLUGIN {
namespace {

namespace T = MXF::SDK::Types;
namespace Keys = MXF::SDK::Metadata::StructuralMetadataKeys;
namespace ULs = MXF::SDK::Metadata::StructuralMetadataULs;
using namespace mxfxmp::exporttest;
namespace fx = mxfxmp::fixtures;

struct Case {
    const char* what;
    std::optional<fx::VersionNumber> version; // Preface Version; absent: no item
    std::uint8_t before;
    const char* afd;   // nullptr: no as11s:afd
    const char* ratio; // nullptr: no as11u:pictureRatio
    std::uint8_t after;
};

TEST(ActiveFormatExport, ByteFollowsVersionCodeAndRatio)
{
    const fx::VersionNumber v13{1, 3}, v12{1, 2};
    const Case cases[] = {
        {"1.3, code 9, 16:9", v13, 0x00, "9", "16:9", 0x4C},
        {"1.3, code 9, 4:3", v13, 0x00, "9", "4:3", 0x48},
        {"1.3, code 2, 16:9 stays shifted", v13, 0x00, "2", "16:9", 0x14},
        {"1.3, code 9, no ratio", v13, 0x4C, "9", nullptr, 0x48},
        {"1.3, ratio with trailing text", v13, 0x00, "9", "16:9 (wide)", 0x4C},
        {"1.3, ratio 16/9 is not wide", v13, 0x00, "9", "16/9", 0x48},
        {"1.2, code 2, 16:9", v12, 0x00, "2", "16:9", 0x12},
        {"1.2, code 2, no ratio", v12, 0x12, "2", nullptr, 0x02},
        {"1.2, code 9 uses the shifted form", v12, 0x48, "9", "4:3", 0x48},
        {"1.2, code 9, 16:9", v12, 0x48, "9", "16:9", 0x4C},
        {"no Preface version is early", std::nullopt, 0x00, "3", "16:9", 0x13},
        {"no afd keeps the byte whatever the ratio", v13, 0x54, nullptr, "4:3", 0x54},
        {"afd outside four bits keeps the byte", v13, 0x54, "16", "16:9", 0x54},
        {"negative afd keeps the byte", v12, 0x54, "-1", "16:9", 0x54},
        {"afd that is no number keeps the byte", v13, 0x54, "nine", "16:9", 0x54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx::FixtureOptions o;
        o.prefaceVersion = c.version;
        o.essence.activeFormatDescriptor = c.before;
        auto metadata = FixtureMetadata(o);
        SXMPMeta packet;
        if (c.afd)
            packet.WriteText(kAS11StructuralNS, "as11s:afd", c.afd);
        if (c.ratio)
            packet.WriteText(kAS11UKDPPNS, "as11u:pictureRatio", c.ratio);
        ExportActiveFormat(metadata, packet);
        const auto after = Reparse(metadata);
        const auto value = ElementValue(after, Keys::cdciEssenceDescriptor, ULs::activeFormatDescriptor);
        ASSERT_TRUE(value);
        EXPECT_TRUE(*value == T::Value(T::UInt8(c.after))) << int(value->getIf<T::UInt8>()->value());
    }
}

TEST(ActiveFormatExport, DescriptorWithoutTheByteReceivesIt)
{
    fx::FixtureOptions o;
    o.essence.activeFormatDescriptor.reset();
    auto metadata = FixtureMetadata(o);
    SXMPMeta packet;
    packet.WriteInt32(kAS11StructuralNS, "as11s:afd", 10);
    ExportActiveFormat(metadata, packet);
    const auto value = ElementValue(Reparse(metadata), Keys::cdciEssenceDescriptor, ULs::activeFormatDescriptor);
    ASSERT_TRUE(value);
    EXPECT_TRUE(*value == T::Value(T::UInt8(0x50)));
}

TEST(ActiveFormatExport, OnlyTheLastCDCIDescriptorReceivesTheByte)
{
    fx::FixtureOptions o;
    o.essence.activeFormatDescriptor = 0x54;
    o.essence.extraPictureDescriptors = {{true, std::uint8_t{0x20}}, {false, std::uint8_t{0x30}}, {true, std::nullopt}};
    auto metadata = FixtureMetadata(o);
    SXMPMeta packet;
    packet.WriteInt32(kAS11StructuralNS, "as11s:afd", 9);
    ExportActiveFormat(metadata, packet);
    const auto after = Reparse(metadata);

    std::vector<int> cdci, mpeg2;
    for (const auto* set : after->find(Keys::cdciEssenceDescriptor)) {
        const auto* e = set->findElement(ULs::activeFormatDescriptor);
        cdci.push_back(e ? e->value()->getIf<T::UInt8>()->value() : -1);
    }
    for (const auto* set : after->find(Keys::mpeg2VideoDescriptor)) {
        const auto* e = set->findElement(ULs::activeFormatDescriptor);
        mpeg2.push_back(e ? e->value()->getIf<T::UInt8>()->value() : -1);
    }
    EXPECT_EQ(cdci, (std::vector<int>{0x54, 0x48}));
    EXPECT_EQ(mpeg2, (std::vector<int>{0x20, -1}));
}

} // namespace
} // namespace XMP_PLUGIN
