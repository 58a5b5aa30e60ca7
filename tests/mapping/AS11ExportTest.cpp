// The AS-11 export on real header metadata (a fixture file's, decoded with the AS-11
// dictionary): every kind reaches its element with its own type and survives a rewrite, absent
// properties keep their elements except audio languages and lists, one bad property spoils only
// itself, and the totals follow the segmentation markers only when there are some.

#include "mapping/AS11Export.hpp"
#include "mapping/AS11Import.hpp"
#include "mapping/AS11Namespaces.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "tests/mapping/ExportTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace XMP_PLUGIN {
namespace {

namespace T = MXF::SDK::Types;
using MXF::SDK::Metadata::AS11::CoreMetadataKeys;
using MXF::SDK::Metadata::AS11::UKDPPMetadataKeys;
using namespace mxfxmp::exporttest;
namespace fx = mxfxmp::fixtures;

const T::UniversalLabel kCore = CoreMetadataKeys::as11coreFramework;
const T::UniversalLabel kUKDPP = UKDPPMetadataKeys::ukdpp_framework;

fx::FixtureOptions DistinctOptions()
{
    fx::FixtureOptions o;
    o.as11.core->primaryAudioLanguage = "cym";
    o.as11.ukdpp->secondaryAudioLanguage = "eng";
    o.as11.ukdpp->tertiaryAudioLanguage = "fra";
    o.as11.ukdpp->pictureRatio = fx::Rational{4, 3};
    o.as11.ukdpp->totalProgrammeDuration = 77;
    o.as11.ukdpp->totalNumberOfParts = 3;
    return o;
}

TEST(AS11Export, EmptyPacketKeepsValuesButWritesZxxAndEmptyLists)
{
    auto metadata = FixtureMetadata(DistinctOptions());
    ApplyPacketToHeaderMetadata(metadata, "", 0);
    const auto after = Reparse(metadata);

    EXPECT_EQ(ElementText(after, kCore, CoreMetadataKeys::as_11_programme_title), u"Fixture Programme");
    EXPECT_EQ(ElementText(after, kCore, CoreMetadataKeys::as_11_shim_name), u"UK DPP HD");
    EXPECT_EQ(ElementText(after, kUKDPP, UKDPPMetadataKeys::ukdpp_synopsis),
              u"A programme written by the fixture writer.");
    EXPECT_TRUE(*ElementValue(after, kUKDPP, UKDPPMetadataKeys::ukdpp_picture_ratio) == T::Value(T::Rational(4, 3)));
    EXPECT_TRUE(*ElementValue(after, kUKDPP, UKDPPMetadataKeys::ukdpp_total_number_of_parts) == T::Value(T::UInt16(3)));
    EXPECT_TRUE(*ElementValue(after, kUKDPP, UKDPPMetadataKeys::ukdpp_total_programme_duration) ==
                T::Value(T::Position(77)));
    EXPECT_TRUE(*ElementValue(after, kUKDPP, UKDPPMetadataKeys::ukdpp_completion_date) ==
                T::Value(T::Timestamp{2026, 1, 2, 0, 0, 0, 0}));

    EXPECT_EQ(ElementText(after, kCore, CoreMetadataKeys::as_11_primary_audio_language), u"zxx");
    EXPECT_EQ(ElementText(after, kUKDPP, UKDPPMetadataKeys::ukdpp_secondary_audio_language), u"zxx");
    EXPECT_EQ(ElementText(after, kUKDPP, UKDPPMetadataKeys::ukdpp_tertiary_audio_language), u"zxx");
    EXPECT_EQ(ElementText(after, kUKDPP, UKDPPMetadataKeys::ukdpp_distributor), u"");
    EXPECT_EQ(ElementText(after, kUKDPP, UKDPPMetadataKeys::ukdpp_video_comments), u"");
    EXPECT_EQ(ElementText(after, kUKDPP, UKDPPMetadataKeys::ukdpp_audio_comments), u"");
}

TEST(AS11Export, AbsentAudioLanguageElementsAreCreatedAsZxx)
{
    fx::FixtureOptions o;
    o.as11.core->primaryAudioLanguage.reset();
    o.as11.ukdpp->secondaryAudioLanguage.reset();
    auto metadata = FixtureMetadata(o);
    ASSERT_FALSE(ElementValue(metadata, kCore, CoreMetadataKeys::as_11_primary_audio_language));
    ApplyPacketToHeaderMetadata(metadata, "", 0);
    const auto after = Reparse(metadata);
    EXPECT_EQ(ElementText(after, kCore, CoreMetadataKeys::as_11_primary_audio_language), u"zxx");
    EXPECT_EQ(ElementText(after, kUKDPP, UKDPPMetadataKeys::ukdpp_secondary_audio_language), u"zxx");
}

struct KindCase {
    const char* what;
    const char* ns;
    const char* path;
    const char* text; // written with WriteText; nullptr: the packet holds nothing
    T::UniversalLabel setKey;
    T::UniversalLabel element;
    T::Value expected; // after a rewrite and a fresh read
};

TEST(AS11Export, EveryKindReachesItsElementAndSurvivesARewrite)
{
    const KindCase cases[] = {
        {"Text", kAS11CoreNS, "as11c:programmeTitle", "Le Café 東京 🎬 <&>", kCore,
         CoreMetadataKeys::as_11_programme_title, T::UTF16String(std::u16string(u"Le Café 東京 🎬 <&>"))},
        {"Text emptied", kAS11UKDPPNS, "as11u:synopsis", "", kUKDPP, UKDPPMetadataKeys::ukdpp_synopsis,
         T::UTF16String(std::u16string())},
        {"Language", kAS11CoreNS, "as11c:closedCaptionsLanguage", "fra", kCore,
         CoreMetadataKeys::as_11_caption_language, T::UTF16String(std::u16string(u"fra"))},
        {"AudioLanguage", kAS11CoreNS, "as11c:primaryAudioLanguage", "deu", kCore,
         CoreMetadataKeys::as_11_primary_audio_language, T::UTF16String(std::u16string(u"deu"))},
        {"AudioLanguage empty", kAS11UKDPPNS, "as11u:secondaryAudioLanguage", "", kUKDPP,
         UKDPPMetadataKeys::ukdpp_secondary_audio_language, T::UTF16String(std::u16string(u"zxx"))},
        {"Boolean", kAS11CoreNS, "as11c:closedCaptionsPresent", "False", kCore,
         CoreMetadataKeys::as_11_closed_captions_present, T::Boolean(false)},
        {"UInt8", kAS11CoreNS, "as11c:audioTrackLayout", "44", kCore, CoreMetadataKeys::as_11_audio_track_layout,
         T::UInt8(44)},
        {"UInt8 low bits", kAS11UKDPPNS, "as11u:psePass", "258", kUKDPP, UKDPPMetadataKeys::ukdpp_pse_pass,
         T::UInt8(2)},
        {"UInt16", kAS11UKDPPNS, "as11u:totalNoOfParts", "12", kUKDPP, UKDPPMetadataKeys::ukdpp_total_number_of_parts,
         T::UInt16(12)},
        {"Position", kAS11UKDPPNS, "as11u:lineUpStart", "-250", kUKDPP, UKDPPMetadataKeys::ukdpp_line_up_start,
         T::Position(-250)},
        {"Position total", kAS11UKDPPNS, "as11u:programmeDuration", "1000", kUKDPP,
         UKDPPMetadataKeys::ukdpp_total_programme_duration, T::Position(1000)},
        {"Rational 16:9", kAS11UKDPPNS, "as11u:pictureRatio", "16:9", kUKDPP, UKDPPMetadataKeys::ukdpp_picture_ratio,
         T::Rational(16, 9)},
        {"Rational 16/9 leaves 4:3", kAS11UKDPPNS, "as11u:pictureRatio", "16/9", kUKDPP,
         UKDPPMetadataKeys::ukdpp_picture_ratio, T::Rational(4, 3)},
        {"Rational empty leaves 4:3", kAS11UKDPPNS, "as11u:pictureRatio", "", kUKDPP,
         UKDPPMetadataKeys::ukdpp_picture_ratio, T::Rational(4, 3)},
        {"Version 1.1", kAS11CoreNS, "as11c:shimVersion", "1.1", kCore, CoreMetadataKeys::as_11_version_name,
         T::VersionType(1, 1)},
        {"Version 1 leaves 1.1", kAS11CoreNS, "as11c:shimVersion", "1", kCore, CoreMetadataKeys::as_11_version_name,
         T::VersionType(1, 1)},
        {"Version 257.3", kAS11CoreNS, "as11c:shimVersion", "257.3", kCore, CoreMetadataKeys::as_11_version_name,
         T::VersionType(1, 3)},
        {"Date", kAS11UKDPPNS, "as11u:completionDate", "2015-06-07T08:09:10Z", kUKDPP,
         UKDPPMetadataKeys::ukdpp_completion_date, T::Timestamp{2015, 6, 7, 8, 9, 10, 0}},
        {"Date of a year alone", kAS11UKDPPNS, "as11u:completionDate", "2015", kUKDPP,
         UKDPPMetadataKeys::ukdpp_completion_date, T::Timestamp{2015, 1, 1, 0, 0, 0, 0}},
        {"Year", kAS11UKDPPNS, "as11u:copyrightYear", "2015-06-07", kUKDPP, UKDPPMetadataKeys::ukdpp_copyright_year,
         T::UInt16(2015)},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto metadata = FixtureMetadata(DistinctOptions());
        SXMPMeta packet;
        packet.WriteText(c.ns, c.path, c.text);
        ApplyPacketToHeaderMetadata(metadata, Serialize(packet), 0);
        const auto value = ElementValue(Reparse(metadata), c.setKey, c.element);
        ASSERT_TRUE(value);
        EXPECT_TRUE(*value == c.expected);
    }
}

TEST(AS11Export, TextListsAreJoinedItemByItem)
{
    const struct {
        std::vector<std::string> items;
        std::u16string expected;
    } cases[] = {
        {{"A", "B"}, u"A; B"},
        {{"A;B"}, u"A;B"},
        {{"a", "", "b"}, u"a; ; b"},
        {{"Ærø Distribution GmbH"}, u"Ærø Distribution GmbH"},
    };
    for (const auto& c : cases) {
        auto metadata = FixtureMetadata();
        SXMPMeta packet;
        for (const std::string& item : c.items)
            packet.AppendItem(kAS11UKDPPNS, "as11u:distributor", kXMP_PropArrayIsOrdered, item.c_str());
        ApplyPacketToHeaderMetadata(metadata, Serialize(packet), 0);
        EXPECT_EQ(ElementText(Reparse(metadata), kUKDPP, UKDPPMetadataKeys::ukdpp_distributor), c.expected);
    }
}

TEST(AS11Export, ElementOfAnotherTypeIsReplacedByTheKindsType)
{
    // A one-byte copyright year and a four-byte layout, as careless writers leave them.
    fx::FixtureOptions o;
    o.as11.ukdpp->rawItems.push_back({UKDPPMetadataKeys::ukdpp_copyright_year.bytes(), {0x07}});
    o.as11.core->rawItems.push_back({CoreMetadataKeys::as_11_audio_track_layout.bytes(), {0, 0, 0, 3}});
    auto metadata = FixtureMetadata(o);
    SXMPMeta packet;
    packet.WriteText(kAS11UKDPPNS, "as11u:copyrightYear", "2019");
    packet.WriteText(kAS11CoreNS, "as11c:audioTrackLayout", "4");
    ApplyPacketToHeaderMetadata(metadata, Serialize(packet), 0);
    const auto after = Reparse(metadata);
    EXPECT_TRUE(*ElementValue(after, kUKDPP, UKDPPMetadataKeys::ukdpp_copyright_year) == T::Value(T::UInt16(2019)));
    EXPECT_TRUE(*ElementValue(after, kCore, CoreMetadataKeys::as_11_audio_track_layout) == T::Value(T::UInt8(4)));
}

TEST(AS11Export, PropertyThatCannotBeReadSpoilsOnlyItself)
{
    auto metadata = FixtureMetadata();
    SXMPMeta packet;
    packet.WriteText(kAS11CoreNS, "as11c:audioTrackLayout", "four");
    packet.WriteText(kAS11UKDPPNS, "as11u:lineUpStart", "soon");
    packet.WriteText(kAS11UKDPPNS, "as11u:completionDate", "yesterday");
    packet.WriteText(kAS11CoreNS, "as11c:seriesTitle", "Still written");
    packet.WriteText(kAS11UKDPPNS, "as11u:genre", "Still written too");
    ApplyPacketToHeaderMetadata(metadata, Serialize(packet), 0);
    const auto after = Reparse(metadata);
    EXPECT_TRUE(*ElementValue(after, kCore, CoreMetadataKeys::as_11_audio_track_layout) == T::Value(T::UInt8(3)));
    EXPECT_TRUE(*ElementValue(after, kUKDPP, UKDPPMetadataKeys::ukdpp_line_up_start) == T::Value(T::Position(0)));
    EXPECT_TRUE(*ElementValue(after, kUKDPP, UKDPPMetadataKeys::ukdpp_completion_date) ==
                T::Value(T::Timestamp{2026, 1, 2, 0, 0, 0, 0}));
    EXPECT_EQ(ElementText(after, kCore, CoreMetadataKeys::as_11_series_title), u"Still written");
    EXPECT_EQ(ElementText(after, kUKDPP, UKDPPMetadataKeys::ukdpp_genre), u"Still written too");
}

TEST(AS11Export, PlaceholderShimNameChangesOnlyWhenThePacketNamesOne)
{
    fx::FixtureOptions o;
    o.as11.core->shimName = "UK DPP HD VLTO_PLACEHOLDER";
    auto kept = FixtureMetadata(o);
    ApplyPacketToHeaderMetadata(kept, "", 0);
    EXPECT_EQ(ElementText(Reparse(kept), kCore, CoreMetadataKeys::as_11_shim_name), u"UK DPP HD VLTO_PLACEHOLDER");

    auto renamed = FixtureMetadata(o);
    SXMPMeta packet;
    packet.WriteText(kAS11CoreNS, "as11c:shimName", "UK DPP HD");
    ApplyPacketToHeaderMetadata(renamed, Serialize(packet), 0);
    EXPECT_EQ(ElementText(Reparse(renamed), kCore, CoreMetadataKeys::as_11_shim_name), u"UK DPP HD");
}

TEST(AS11Export, MissingFrameworkSetIsNotCreated)
{
    fx::FixtureOptions o;
    o.as11.ukdpp.reset();
    auto metadata = FixtureMetadata(o);
    SXMPMeta packet;
    packet.WriteText(kAS11UKDPPNS, "as11u:synopsis", "nowhere to go");
    packet.WriteText(kAS11CoreNS, "as11c:seriesTitle", "Core still written");
    ApplyPacketToHeaderMetadata(metadata, Serialize(packet), 0);
    const auto after = Reparse(metadata);
    EXPECT_TRUE(after->find(kUKDPP).empty());
    EXPECT_EQ(ElementText(after, kCore, CoreMetadataKeys::as_11_series_title), u"Core still written");
}

TEST(AS11Export, PacketThatDoesNotParseFailsBeforeAnyChange)
{
    auto metadata = FixtureMetadata();
    const auto before = metadata->serialize(true, 0, true);
    EXPECT_THROW(ApplyPacketToHeaderMetadata(metadata, "<rdf:RDF><unclosed", 0), XMP_Error);
    EXPECT_EQ(metadata->serialize(true, 0, true), before);
}

TEST(AS11Export, ImportedPacketExportsBackToTheSameMetadata)
{
    // What a read gives, stored again unchanged, must not change a single item of the file:
    // every kind's export is the inverse of its import.
    fx::FixtureOptions o = DistinctOptions();
    o.essence.activeFormatDescriptor = 0x50; // code 10 without the 16:9 flag, as the 4:3 ratio says
    auto original = FixtureMetadata(o);
    SXMPMeta packet;
    ImportAS11Metadata(original, packet);
    auto metadata = FixtureMetadata(o);
    ApplyPacketToHeaderMetadata(metadata, Serialize(packet), 0);
    const auto after = Reparse(metadata);
    const auto before = original->sets();
    const auto now = after->sets();
    ASSERT_EQ(before.size(), now.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i]->name());
        for (const auto& e : before[i]->elements()) {
            if (!e->label() || !e->hasValue())
                continue;
            const auto* again = now[i]->findElement(*e->label());
            ASSERT_NE(again, nullptr) << e->label()->toString();
            EXPECT_TRUE(std::ranges::equal(again->bytes(), e->bytes())) << e->label()->toString();
        }
    }
}

TEST(AS11Export, MarkersThatCannotBeReadFailTheWholeApply)
{
    // A "Markers" track whose marker has no start time: the temporal library refuses it, and
    // the update must not go on with the properties alone.
    const std::string packet =
        R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
        R"(<rdf:Description rdf:about="" xmlns:temporal="http://ns.brimtarn.velto/xmp/temporal/")"
        R"( xmlns:as11c="http://www.amwa.tv/mxf/as/11/core/" as11c:seriesTitle="Not written alone">)"
        R"(<temporal:tracks><rdf:Seq><rdf:li rdf:parseType="Resource">)"
        R"(<temporal:name>Markers</temporal:name><temporal:markers><rdf:Seq><rdf:li rdf:parseType="Resource">)"
        R"(<temporal:field7>Segmentation</temporal:field7></rdf:li></rdf:Seq></temporal:markers>)"
        R"(</rdf:li></rdf:Seq></temporal:tracks></rdf:Description></rdf:RDF>)";
    auto metadata = FixtureMetadata();
    EXPECT_THROW(ApplyPacketToHeaderMetadata(metadata, packet, 100), std::exception);
}

TEST(AS11Export, TotalsFollowTheMarkersOnlyWhenThereAreParts)
{
    fx::FixtureOptions o;
    o.as11.segmentation = std::vector<fx::SegmentPart>{{0, 2}};
    {
        auto metadata = FixtureMetadata(o);
        SXMPMeta packet;
        packet.WriteText(kAS11UKDPPNS, "as11u:programmeDuration", "1000");
        packet.WriteText(kAS11UKDPPNS, "as11u:totalNoOfParts", "7");
        ApplyPacketToHeaderMetadata(metadata, Serialize(packet), 500);
        EXPECT_TRUE(*ElementValue(metadata, kUKDPP, UKDPPMetadataKeys::ukdpp_total_programme_duration) ==
                    T::Value(T::Position(1000)));
        EXPECT_TRUE(*ElementValue(metadata, kUKDPP, UKDPPMetadataKeys::ukdpp_total_number_of_parts) ==
                    T::Value(T::UInt16(7)));
    }
    {
        auto metadata = FixtureMetadata(o);
        SXMPMeta packet;
        packet.WriteText(kAS11UKDPPNS, "as11u:programmeDuration", "1000");
        packet.WriteText(kAS11UKDPPNS, "as11u:totalNoOfParts", "7");
        AddMarkerTrack(packet, "Markers", {{0, 100}, {150, 200}});
        ApplyPacketToHeaderMetadata(metadata, Serialize(packet), 500);
        // In memory the totals are the types the export wrote: a Length of S, a UInt16 of N.
        EXPECT_TRUE(*ElementValue(metadata, kUKDPP, UKDPPMetadataKeys::ukdpp_total_programme_duration) ==
                    T::Value(T::Length(300)));
        EXPECT_TRUE(*ElementValue(metadata, kUKDPP, UKDPPMetadataKeys::ukdpp_total_number_of_parts) ==
                    T::Value(T::UInt16(2)));
        const auto after = Reparse(metadata);
        EXPECT_TRUE(*ElementValue(after, kUKDPP, UKDPPMetadataKeys::ukdpp_total_programme_duration) ==
                    T::Value(T::Position(300)));
    }
    {
        // Refused markers count as none: the totals stay as the properties gave them.
        auto metadata = FixtureMetadata(o);
        SXMPMeta packet;
        packet.WriteText(kAS11UKDPPNS, "as11u:programmeDuration", "1000");
        AddMarkerTrack(packet, "Markers", {{0, 100}, {50, 200}});
        ApplyPacketToHeaderMetadata(metadata, Serialize(packet), 500);
        EXPECT_TRUE(*ElementValue(metadata, kUKDPP, UKDPPMetadataKeys::ukdpp_total_programme_duration) ==
                    T::Value(T::Position(1000)));
        EXPECT_TRUE(*ElementValue(metadata, kUKDPP, UKDPPMetadataKeys::ukdpp_total_number_of_parts) ==
                    T::Value(T::UInt16(1)));
    }
}

} // namespace
} // namespace XMP_PLUGIN
