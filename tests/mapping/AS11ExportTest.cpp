// The AS-11 export on real header metadata (a fixture file's, decoded with the AS-11
// dictionary): every kind reaches its item with its own type and survives a rewrite; absent
// properties leave their items alone; an empty value removes an optional item; a value that
// cannot be stored as asked refuses the whole packet and changes nothing; values the file
// already holds go back untouched; the totals follow the parts.

#include "mapping/AS11Export.hpp"
#include "mapping/MaterialPackage.hpp"
#include "mapping/AS11Import.hpp"
#include "mapping/AS11Namespaces.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "tests/fixtures/FixtureDocuments.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/mapping/ExportTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace XMP_PLUGIN {
namespace {

namespace T = MXF::SDK::Types;
using MXF::SDK::Metadata::AS11::CoreMetadataKeys;
using MXF::SDK::Metadata::AS11::UKDPPMetadataKeys;
using namespace mxfxmp::exporttest;
namespace fx = mxfxmp::fixtures;

// Checks how ApplyPacketToHeaderMetadata carries XMP properties into the AS-11 items of MXF header
// metadata built from fixtures. A test chooses fixture options, builds the metadata, stores a
// packet, and then either reads the item from a reparsed copy or compares the serialized bytes
// from before and after. The reparse shows that a value survives being written; equal bytes show
// that a refusal or a needless store left nothing behind. The returned change list names each
// property with its old and new text, and stays empty when nothing changed. Refusals arrive as
// exceptions.
const T::UniversalLabel kCore = CoreMetadataKeys::as11coreFramework;
const T::UniversalLabel kUKDPP = UKDPPMetadataKeys::ukdpp_framework;
// 500 frames at the fixture's 25 frames per second.
const MXF::SDK::Templates::Rational<std::int64_t> kProgramme(20, 1);

// Serializes with fixed arguments, so two snapshots of the same metadata can be compared byte for
// byte. Take the first one before the store: the handle refers to metadata that the store changes
// in place.
std::vector<std::uint8_t> Bytes(const PartitionMetadataHandle& metadata)
{
    return metadata->serialize(true, 0, true);
}

// Hands the packet over as serialized text, the form the export accepts, so parsing is part of
// what these tests cover. Tests that need odd or broken XML call ApplyPacketToHeaderMetadata
// themselves.
AS11StoreChanges Store(const PartitionMetadataHandle& metadata, const SXMPMeta& packet)
{
    return ApplyPacketToHeaderMetadata(metadata, Serialize(packet), kProgramme);
}

// The namespace follows from the prefix: "as11c:" selects the core one, "as11u:" the UK DPP one,
// and anything else falls to the structural one. A mistyped prefix is therefore not caught here
// but lands in the structural namespace.
SXMPMeta Packet(std::initializer_list<std::pair<const char*, const char*>> properties)
{
    SXMPMeta packet;
    for (const auto& [path, text] : properties)
        packet.WriteText(std::string_view(path).rfind("as11c:", 0) == 0   ? kAS11CoreNS
                         : std::string_view(path).rfind("as11u:", 0) == 0 ? kAS11UKDPPNS
                                                                           : kAS11StructuralNS,
                         path, text);
    return packet;
}

// The three languages differ from one another, so a value written to the wrong item shows up. The
// 4:3 ratio leaves room for a store of 16:9 to be a real change.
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

TEST(AS11Export, AbsentPropertiesLeaveEveryItemAsTheFileHoldsIt)
{
    // Without audio languages or the three lists in the file, and none in the packet, nothing
    // is added: no "zxx", no empty texts.
    fx::FixtureOptions o = DistinctOptions();
    o.as11.core->primaryAudioLanguage.reset();
    o.as11.ukdpp->secondaryAudioLanguage.reset();
    o.as11.ukdpp->tertiaryAudioLanguage.reset();
    o.as11.ukdpp->distributor.reset();
    o.as11.ukdpp->videoComments.reset();
    o.as11.ukdpp->audioComments.reset();
    // Runs once with the items present and once with six of them missing: the first would reveal a
    // value overwritten with a default, the second an item created without being asked for.
    for (const fx::FixtureOptions& options : {DistinctOptions(), o}) {
        auto metadata = FixtureMetadata(options);
        const auto before = Bytes(metadata);
        // An empty string is accepted as a packet without properties; it is not a parse error.
        const AS11StoreChanges changes = ApplyPacketToHeaderMetadata(metadata, "", kProgramme);
        EXPECT_TRUE(changes.changed.empty());
        EXPECT_EQ(Bytes(metadata), before);
    }
    auto metadata = FixtureMetadata(o);
    Store(metadata, Packet({{"as11c:seriesTitle", "Only this"}}));
    const auto after = Reparse(metadata);
    EXPECT_EQ(ElementText(after, kCore, CoreMetadataKeys::as_11_series_title), u"Only this");
    // Storing one title rewrites the metadata, which is the moment when missing items could be
    // filled in. The six removed above must still be missing after the reparse.
    for (const auto& [set, item] : {std::pair{kCore, CoreMetadataKeys::as_11_primary_audio_language},
                                    {kUKDPP, UKDPPMetadataKeys::ukdpp_secondary_audio_language},
                                    {kUKDPP, UKDPPMetadataKeys::ukdpp_tertiary_audio_language},
                                    {kUKDPP, UKDPPMetadataKeys::ukdpp_distributor},
                                    {kUKDPP, UKDPPMetadataKeys::ukdpp_video_comments},
                                    {kUKDPP, UKDPPMetadataKeys::ukdpp_audio_comments}})
        EXPECT_FALSE(ElementValue(after, set, item)) << item.toString();
}

// The expected value is typed, so it states the item's kind as well as its content. The packet
// side is always text, whatever the kind.
struct KindCase {
    const char* what;
    const char* path;
    const char* text; // written with WriteText
    T::UniversalLabel setKey;
    T::UniversalLabel element;
    T::Value expected; // after a rewrite and a fresh read
};

TEST(AS11Export, EveryKindReachesItsElementAndSurvivesARewrite)
{
    // The text and the stored form can differ. A date without a time is stored as midnight, "14/9"
    // and "16:9" are both read as ratios, and AFD 9 becomes the byte 0x4C: 9 times 8 is 0x48, and
    // the bit 0x04 beside it does not come from the number in the packet.
    const KindCase cases[] = {
        {"Text", "as11c:programmeTitle", "Le Café 東京 🎬 <&>", kCore, CoreMetadataKeys::as_11_programme_title,
         T::UTF16String(std::u16string(u"Le Café 東京 🎬 <&>"))},
        {"Language", "as11c:closedCaptionsLanguage", "fra", kCore, CoreMetadataKeys::as_11_caption_language,
         T::UTF16String(std::u16string(u"fra"))},
        {"AudioLanguage", "as11c:primaryAudioLanguage", "deu", kCore, CoreMetadataKeys::as_11_primary_audio_language,
         T::UTF16String(std::u16string(u"deu"))},
        {"Boolean", "as11c:closedCaptionsPresent", "False", kCore, CoreMetadataKeys::as_11_closed_captions_present,
         T::Boolean(false)},
        {"UInt8", "as11c:audioTrackLayout", "28", kCore, CoreMetadataKeys::as_11_audio_track_layout, T::UInt8(28)},
        {"UInt8 named value", "as11u:psePass", "2", kUKDPP, UKDPPMetadataKeys::ukdpp_pse_pass, T::UInt8(2)},
        {"Position", "as11u:lineUpStart", "-250", kUKDPP, UKDPPMetadataKeys::ukdpp_line_up_start, T::Position(-250)},
        {"Rational", "as11u:pictureRatio", "16:9", kUKDPP, UKDPPMetadataKeys::ukdpp_picture_ratio, T::Rational(16, 9)},
        {"Date", "as11u:completionDate", "2015-06-07T08:09:10Z", kUKDPP, UKDPPMetadataKeys::ukdpp_completion_date,
         T::Timestamp{2015, 6, 7, 8, 9, 10, 0}},
        {"Date without a time", "as11u:completionDate", "2015-06-07", kUKDPP, UKDPPMetadataKeys::ukdpp_completion_date,
         T::Timestamp{2015, 6, 7, 0, 0, 0, 0}},
        {"Year", "as11u:copyrightYear", "2015", kUKDPP, UKDPPMetadataKeys::ukdpp_copyright_year, T::UInt16(2015)},
        {"Rational as JSON shows it", "as11u:pictureRatio", "14/9", kUKDPP, UKDPPMetadataKeys::ukdpp_picture_ratio,
         T::Rational(14, 9)},
        {"list in the plain form is a list of one item", "as11u:audioComments", "TEXT", kUKDPP,
         UKDPPMetadataKeys::ukdpp_audio_comments, T::UTF16String(std::u16string(u"TEXT"))},
        {"AFD", "as11s:afd", "9", T::UniversalLabel(MXF::SDK::Metadata::StructuralMetadataKeys::cdciEssenceDescriptor),
         MXF::SDK::Metadata::StructuralMetadataULs::activeFormatDescriptor, T::UInt8(0x4C)},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        fx::FixtureOptions o = DistinctOptions();
        o.as11.ukdpp->audioComments.reset(); // the plain-form list reaches a file without the item
        auto metadata = FixtureMetadata(o);
        AS11StoreChanges changes = Store(metadata, Packet({{c.path, c.text}}));
        // A new programme title can also rename the material package, which is reported as a
        // change of its own. Dropping that entry lets the same count of one hold for titles and
        // for every other kind.
        std::erase_if(changes.changed, [](const AS11ItemChange& change) { return change.property == "material package name"; });
        ASSERT_EQ(changes.changed.size(), 1u);
        EXPECT_EQ(changes.changed[0].property, c.path);
        const auto value = ElementValue(Reparse(metadata), c.setKey, c.element);
        ASSERT_TRUE(value);
        // Compares the item read from the rewritten bytes, not the object the store worked on, so
        // an error in writing it out would show.
        EXPECT_TRUE(*value == c.expected);
    }
}

TEST(AS11Export, TextListsAreJoinedItemByItem)
{
    // The items are joined with "; ". An empty item keeps its place, so "a", "", "b" gives "a; ;
    // b", and a semicolon inside an item is neither escaped nor given a space: "A;B" stays as it
    // is.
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
        // The first AppendItem creates the ordered array and later calls extend it, so the packet
        // holds one list in the order given.
        for (const std::string& item : c.items)
            packet.AppendItem(kAS11UKDPPNS, "as11u:distributor", kXMP_PropArrayIsOrdered, item.c_str());
        Store(metadata, packet);
        EXPECT_EQ(ElementText(Reparse(metadata), kUKDPP, UKDPPMetadataKeys::ukdpp_distributor), c.expected);
    }
}

struct RefusalCase {
    const char* path;
    std::string text;
    const char* why; // a part of the message after "<path>: <value>: "
};

// Each refusal names the property, the value and the rule, and leaves the metadata as it was,
// also the items of the packet's other, valid properties.
void ExpectRefused(const RefusalCase& c, const fx::FixtureOptions& options = DistinctOptions())
{
    // Some values run to 32767 characters; the trace shows the first 40.
    SCOPED_TRACE(std::string(c.path) + "=" + c.text.substr(0, 40));
    auto metadata = FixtureMetadata(options);
    const auto before = Bytes(metadata);
    // A valid title travels with the bad value. If properties were applied one after another, the
    // title could already be stored when the refusal comes, and the byte comparison at the end
    // would fail.
    SXMPMeta packet = Packet({{"as11c:seriesTitle", "Valid, but not written alone"}});
    packet.WriteText(std::string_view(c.path).rfind("as11c:", 0) == 0   ? kAS11CoreNS
                     : std::string_view(c.path).rfind("as11u:", 0) == 0 ? kAS11UKDPPNS
                                                                         : kAS11StructuralNS,
                     c.path, c.text);
    try {
        Store(metadata, packet);
        // Reached only if the store did not throw. It records the failure without leaving the
        // function, so the comparison of the bytes still runs.
        ADD_FAILURE() << "stored";
    } catch (const XMP_Error& e) {
        EXPECT_EQ(e.GetID(), kXMPErr_BadValue);
        const std::string message = e.GetErrMsg();
        EXPECT_EQ(message.rfind(std::string(c.path) + ": \"", 0), 0u) << message;
        // Looks for the first 20 characters only, so a message may shorten a very long value.
        EXPECT_NE(message.find(c.text.substr(0, 20)), std::string::npos) << message;
        EXPECT_NE(message.find(c.why), std::string::npos) << message;
    }
    EXPECT_EQ(Bytes(metadata), before);
}

TEST(AS11Export, ValuesThatCannotBeStoredAsAskedAreRefused)
{
    // Several pairs show which check answers first. A signingPresent of 300 does not fit the item,
    // while 3 fits and fails against the allowed values. "0999" has four digits but lies below
    // 1000. 9223372036854775808 is one above the largest signed 64-bit number and is reported as
    // not a whole number. Titles fail at 128 and synopses at 251, one past their limits, but at
    // 32767 the item's own limit of 32766 units is the one named.
    const RefusalCase cases[] = {
        {"as11u:openCaptionsType", "2", "no such AS-11 property; did you mean as11u:opencaptionsType"},
        {"as11c:genre", "Drama", "did you mean as11u:genre"},
        {"as11s:ratio", "16:9", "no such AS-11 property"},
        {"as11u:copyrightYear", "abc", "not a four-digit year"},
        {"as11u:copyrightYear", "99999999999", "not a four-digit year"},
        {"as11u:copyrightYear", "1", "not a four-digit year"},
        {"as11u:copyrightYear", "2019-05", "not a four-digit year"},
        {"as11u:copyrightYear", "0999", "outside 1000-9999"},
        {"as11u:completionDate", "not-a-date", "not a date"},
        {"as11u:completionDate", "2019", "not a whole date"},
        {"as11u:completionDate", "2019-11", "not a whole date"},
        {"as11u:completionDate", "2015-02-30", "not a date"},
        {"as11u:pictureRatio", "wide", "not a ratio"},
        {"as11u:pictureRatio", "16:9:1", "not a ratio"},
        {"as11c:shimVersion", "1.1.1", "not a version"},
        {"as11c:shimVersion", "1.1x", "not a version"},
        {"as11u:pictureRatio", "0:0", "both numbers must be above 0"},
        {"as11u:pictureRatio", "16:-9", "both numbers must be above 0"},
        {"as11c:audioTrackLayout", "999", "out of range for a UInt8 item (0-255)"},
        {"as11c:audioTrackLayout", "-1", "out of range for a UInt8 item"},
        {"as11c:audioTrackLayout", "53", "not one of the allowed values"},
        {"as11c:audioTrackLayout", "three", "not a whole number"},
        {"as11u:signingPresent", "300", "out of range for a UInt8 item"},
        {"as11u:signingPresent", "3", "0 = yes, 1 = no, 2 = signer only"},
        {"as11u:psePass", "7", "not one of the allowed values"},
        {"as11u:threeDType", "4", "not one of the allowed values"},
        {"as11u:totalNoOfParts", "-1", "out of range for a UInt16 item (0-65535)"},
        {"as11u:programmeDuration", "-5", "outside 0 or more"},
        {"as11u:lineUpStart", "9223372036854775808", "not a whole number"},
        {"as11c:closedCaptionsPresent", "maybe", "not a Boolean"},
        {"as11c:shimVersion", "257.3", "not a version"},
        {"as11c:shimVersion", "1.2", "not the shim version this plug-in maintains"},
        {"as11c:shimName", "AMWA AS-11 X1", "not a shim name this plug-in maintains"},
        {"as11c:primaryAudioLanguage", "english", "not an ISO 639-2 language code"},
        {"as11u:openCaptionsLanguage", "EN", "not an ISO 639-2 language code"},
        {"as11c:seriesTitle", std::string(128, 's'), "longer than 127 characters (128)"},
        {"as11u:synopsis", std::string(251, 's'), "longer than 250 characters (251)"},
        {"as11u:synopsis", std::string(32767, 's'), "a text of 32767 UTF-16 units; an item holds at most 32766"},
        {"as11s:afd", "16", "outside 0-15"},
    };
    for (const RefusalCase& c : cases)
        ExpectRefused(c);
}

TEST(AS11Export, FormsAKindHasNoUseForAreRefused)
{
    auto metadata = FixtureMetadata();
    const auto before = Bytes(metadata);
    // A text property given as a list, which has no single value to store. The opposite case, a
    // list property given as plain text, is accepted and is tested among the kinds above.
    SXMPMeta array;
    array.AppendItem(kAS11CoreNS, "as11c:programmeTitle", kXMP_PropArrayIsOrdered, "A");
    // Holds a structure in place of a text, and a list whose item is a structure rather than a
    // text.
    SXMPMeta structure;
    structure.ParsePacket(R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                          R"(<rdf:Description rdf:about="" xmlns:as11u="http://www.amwa.tv/mxf/as/11/ukdpp/">)"
                          R"(<as11u:genre rdf:parseType="Resource"><as11u:name>A</as11u:name></as11u:genre>)"
                          R"(<as11u:distributor><rdf:Seq><rdf:li rdf:parseType="Resource"><as11u:name>B</as11u:name>)"
                          R"(</rdf:li></rdf:Seq></as11u:distributor></rdf:Description></rdf:RDF>)");
    for (const SXMPMeta* packet : {&array, &structure})
        EXPECT_THROW(Store(metadata, *packet), XMP_Error);
    // One comparison covers both packets, since a change made by either would remain in the
    // metadata.
    EXPECT_EQ(Bytes(metadata), before);
}

TEST(AS11Export, ValuesTheFileAlreadyHoldsPassWhateverTheyAre)
{
    // Out of the rules but already in the file: storing the file's own values changes nothing.
    fx::FixtureOptions o;
    // Each of these would be refused as a new value: 200 characters exceed the 127 of a title,
    // 5000 the 250 of a synopsis, the year 0 is below 1000, and the ratio 0:0 needs numbers above
    // 0.
    o.as11.core->seriesTitle = std::string(200, 't');
    o.as11.core->audioTrackLayout = 99;
    o.as11.ukdpp->synopsis = std::string(5000, 's');
    o.as11.ukdpp->copyrightYear = 0;
    o.as11.ukdpp->pictureRatio = fx::Rational{0, 0};
    o.as11.ukdpp->secondaryAudioLanguage = "EN";
    auto original = FixtureMetadata(o);
    SXMPMeta packet;
    ImportAS11Metadata(original, packet);
    // A second, equal copy takes the store, so nothing the import might do to the first can
    // influence the result.
    auto metadata = FixtureMetadata(o);
    const auto before = Bytes(metadata);
    // This works only if a value is compared with the one already held before the rules are
    // applied. Checking the rules first would make such a file impossible to update at all.
    EXPECT_TRUE(Store(metadata, packet).changed.empty());
    EXPECT_EQ(Bytes(metadata), before);
}

TEST(AS11Export, EmptyValuesRemoveOptionalItemsOnly)
{
    struct Case {
        const char* path;
        T::UniversalLabel setKey, element;
    };
    // One optional item of several kinds: a text, a number, a ratio, a language and a list. An
    // empty string means removal for each, not an empty or zero value.
    for (const Case& c : {Case{"as11u:genre", kUKDPP, UKDPPMetadataKeys::ukdpp_genre},
                          Case{"as11u:threeDType", kUKDPP, UKDPPMetadataKeys::ukdpp_3d_type},
                          Case{"as11u:pictureRatio", kUKDPP, UKDPPMetadataKeys::ukdpp_picture_ratio},
                          Case{"as11c:closedCaptionsLanguage", kCore, CoreMetadataKeys::as_11_caption_language},
                          Case{"as11u:distributor", kUKDPP, UKDPPMetadataKeys::ukdpp_distributor}}) {
        SCOPED_TRACE(c.path);
        auto metadata = FixtureMetadata();
        const AS11StoreChanges changes = Store(metadata, Packet({{c.path, ""}}));
        ASSERT_EQ(changes.changed.size(), 1u);
        // The change list shows a removed item as "(absent)", which differs from an empty text,
        // shown between quotes.
        EXPECT_EQ(changes.changed[0].after, "(absent)");
        EXPECT_FALSE(ElementValue(Reparse(metadata), c.setKey, c.element));
        // Removing what is not there changes nothing.
        const auto again = Bytes(metadata);
        EXPECT_TRUE(Store(metadata, Packet({{c.path, ""}})).changed.empty());
        EXPECT_EQ(Bytes(metadata), again);
    }
    // An empty list is a removal too.
    auto metadata = FixtureMetadata();
    // Written out as XML because Packet can only make plain text properties, and here the list
    // itself has to be empty.
    ApplyPacketToHeaderMetadata(metadata,
                                R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                                R"(<rdf:Description rdf:about="" xmlns:as11u="http://www.amwa.tv/mxf/as/11/ukdpp/">)"
                                R"(<as11u:videoComments><rdf:Seq/></as11u:videoComments>)"
                                R"(</rdf:Description></rdf:RDF>)",
                                kProgramme);
    EXPECT_FALSE(ElementValue(Reparse(metadata), kUKDPP, UKDPPMetadataKeys::ukdpp_video_comments));

    // For these items the empty value is refused instead of being taken as a removal, and the
    // refusal holds back the valid title sent along with it.
    for (const char* required : {"as11c:seriesTitle", "as11c:primaryAudioLanguage", "as11u:tertiaryAudioLanguage",
                                 "as11u:psePass", "as11u:completionDate", "as11c:shimVersion"})
        ExpectRefused({required, "", "a required item cannot be removed"});
}

TEST(AS11Export, TextWithADamagedUnitIsRewrittenOnlyWhenItChanges)
{
    // A lone high surrogate in the title reads as U+FFFD; that text stored back keeps the
    // file's units, another text replaces them.
    fx::FixtureOptions o;
    o.as11.core->seriesTitle.reset();
    // The bytes are big-endian UTF-16: 00 41 is "A", D8 00 a high surrogate with no partner, 00 42
    // is "B", and 00 00 ends the text. The typed title is reset first so that this raw item stands
    // in its place.
    o.as11.core->rawItems.push_back(
        {CoreMetadataKeys::as_11_series_title.bytes(), {0x00, 'A', 0xD8, 0x00, 0x00, 'B', 0x00, 0x00}});
    {
        auto metadata = FixtureMetadata(o);
        const auto before = Bytes(metadata);
        // EF BF BD is U+FFFD in UTF-8. The literal is split before "B" because B is a hexadecimal
        // digit and would otherwise be read as part of the last escape.
        EXPECT_TRUE(Store(metadata, Packet({{"as11c:seriesTitle", "A\xEF\xBF\xBD" "B"}})).changed.empty());
        EXPECT_EQ(Bytes(metadata), before);
    }
    auto metadata = FixtureMetadata(o);
    const AS11StoreChanges changes = Store(metadata, Packet({{"as11c:seriesTitle", "AB"}}));
    ASSERT_EQ(changes.changed.size(), 1u);
    // The old text is reported as it was decoded, with the replacement character, since the
    // damaged unit has no form in UTF-8.
    EXPECT_EQ(changes.changed[0], (AS11ItemChange{"as11c:seriesTitle", "\"A\xEF\xBF\xBD" "B\"", "\"AB\""}));
    EXPECT_EQ(ElementText(Reparse(metadata), kCore, CoreMetadataKeys::as_11_series_title), u"AB");
}

TEST(AS11Export, ChangesSayWhatEachItemHeldAndHolds)
{
    auto metadata = FixtureMetadata(DistinctOptions());
    // Two of these equal what the file holds and must be missing from the report. The date is
    // given without a time and still counts as the same value.
    SXMPMeta packet = Packet({{"as11c:programmeTitle", "New"},
                              {"as11c:seriesTitle", "Fixture Series"}, // already held: no change
                              {"as11u:genre", ""},
                              {"as11u:pictureRatio", "16:9"},
                              {"as11u:completionDate", "2026-01-02"}}); // already held
    packet.AppendItem(kAS11UKDPPNS, "as11u:distributor", kXMP_PropArrayIsOrdered, "Only One");
    const AS11StoreChanges changes = Store(metadata, packet);
    // The order is not that in which the packet was built: the distributor was appended last but
    // is listed before the ratio. Texts are quoted, lists stand in brackets, ratios are bare.
    // Since whole vectors are compared, order and wording both matter.
    const std::vector<AS11ItemChange> expected{
        {"as11c:programmeTitle", "\"Fixture Programme\"", "\"New\""},
        {"as11u:genre", "\"Documentary\"", "(absent)"},
        {"as11u:distributor", "[\"Fixture Distribution\", \"Second Distributor\"]", "[\"Only One\"]"},
        {"as11u:pictureRatio", "4:3", "16:9"},
        // The material package had the old title's name: it takes the new one.
        {"material package name", "\"Fixture Programme\"", "\"New\""},
    };
    EXPECT_EQ(changes.changed, expected);
}

TEST(AS11Export, APackageNamedOtherwiseKeepsItsName)
{
    auto metadata = FixtureMetadata(DistinctOptions());
    // This store names only the title; the material package takes the same name as a consequence,
    // and that is read back from the rewritten bytes.
    Store(metadata, Packet({{"as11c:programmeTitle", "First"}})); // the package follows
    const auto named = Reparse(metadata);
    EXPECT_EQ(XMP_PLUGIN::FindMaterialPackage(*named).name()->value(), u"First");
    // A package whose name is not the title is left alone.
    fx::FixtureOptions o = DistinctOptions();
    auto other = FixtureMetadata(o);
    Store(other, Packet({{"as11c:programmeTitle", "Renamed"}}));
    const auto again = Reparse(other);
    // Works on the reparsed copy, so the package name comes from written metadata. The packet
    // touches the series title alone, and the name "Renamed" has to survive this second store and
    // another rewrite.
    Store(again, Packet({{"as11c:seriesTitle", "Only the series"}}));
    EXPECT_EQ(XMP_PLUGIN::FindMaterialPackage(*Reparse(again)).name()->value(), u"Renamed");
}

TEST(AS11Export, ElementOfAnotherTypeIsReplacedByTheKindsType)
{
    // A one-byte copyright year and a four-byte layout, as careless writers leave them.
    fx::FixtureOptions o;
    // Raw items place bytes of the wrong width under an item's key: one byte where the year is
    // stored as a UInt16, and four where the layout is a UInt8.
    o.as11.ukdpp->rawItems.push_back({UKDPPMetadataKeys::ukdpp_copyright_year.bytes(), {0x07}});
    o.as11.core->rawItems.push_back({CoreMetadataKeys::as_11_audio_track_layout.bytes(), {0, 0, 0, 3}});
    auto metadata = FixtureMetadata(o);
    Store(metadata, Packet({{"as11u:copyrightYear", "2019"}, {"as11c:audioTrackLayout", "29"}}));
    const auto after = Reparse(metadata);
    // The new value must take the width of its kind, not that of the bytes it replaces. Keeping
    // one byte could not even hold 2019, which is above 255.
    EXPECT_TRUE(*ElementValue(after, kUKDPP, UKDPPMetadataKeys::ukdpp_copyright_year) == T::Value(T::UInt16(2019)));
    EXPECT_TRUE(*ElementValue(after, kCore, CoreMetadataKeys::as_11_audio_track_layout) == T::Value(T::UInt8(29)));
}

// What a store changes keeps the rules of the file's shim: a UK DPP shim's layouts, ratios and
// AFD codes, an X shim's AFD that must not be there. A file of no published shim takes any value
// its items do.
TEST(AS11Export, ChangedValuesKeepTheRulesOfTheFilesShim)
{
    fx::FixtureOptions sd;
    sd.as11.core->shimName = "UK DPP SD";
    fx::FixtureOptions other;
    other.as11.core->shimName = "Broadcaster shim 2";
    // Starts from the "x2" preset and exchanges its specification labels, so that the file
    // identifies itself as X1.
    fx::FixtureOptions x1 = fx::presetOptions("x2");
    x1.as11.specificationIdentifiers = fx::specificationLabels("X1");
    // Several rows work as pairs. Layout 44 is refused under UK DPP HD but accepted under a shim
    // of another name, so the refusal comes from the shim and not from the item. The ratio 32:18
    // passes because it equals 16:9 once both numbers are halved, while 16:10 does not.
    const struct {
        const char* what;
        fx::FixtureOptions options;
        const char* path;
        const char* value;
        const char* refusal; // a part of it; nullptr: accepted
    } cases[] = {
        {"a layout of UK DPP HD", {}, "as11c:audioTrackLayout", "50", nullptr},
        {"a layout no UK DPP shim allows", {}, "as11c:audioTrackLayout", "44",
         "UK DPP HD 1.1: AudioTrackLayout EBU R 48 2a, EBU R 123 4b, 4c, 16c, 16d or 16f (audio-track-layout, rules01:989)"},
        {"a layout only UK DPP HD allows, on SD", sd, "as11c:audioTrackLayout", "49", "(audio-track-layout, rules01:988)"},
        {"any layout of the item, on another shim", other, "as11c:audioTrackLayout", "44", nullptr},
        {"a ratio the shim allows, written otherwise", {}, "as11u:pictureRatio", "32:18", nullptr},
        {"a ratio the shim does not allow", {}, "as11u:pictureRatio", "16:10", "(picture-ratio, rules01:989)"},
        {"an AFD code the shim allows", {}, "as11s:afd", "14", nullptr},
        {"an AFD code it does not allow", {}, "as11s:afd", "8", "an AFD of 9, 10 or 14"},
        {"an AFD removed where it must be", {}, "as11s:afd", "", "the picture descriptor carries the active format"},
        {"an AFD added where it must not be", x1, "as11s:afd", "10", "no active format description"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fx::FixtureOptions o = c.options;
        // Gives these files the same starting layout of 3, so that storing 44, 49 or 50 is a real
        // change and not a value already held, which would pass unchecked.
        if (c.options.as11.documents.empty() && c.options.as11.core) o.as11.core->audioTrackLayout = 3;
        // The row is recognised by its description, so the words "AFD added" in the table are part
        // of the setup. Without the reset the file would already have a code, and the row would
        // test a replacement instead of an addition.
        if (std::string(c.what).find("AFD added") != std::string::npos) o.essence.activeFormatDescriptor.reset();
        auto metadata = FixtureMetadata(o);
        const auto before = Bytes(metadata);
        if (!c.refusal) {
            // Exactly one change is expected: an accepted value must not bring others with it.
            EXPECT_EQ(Store(metadata, Packet({{c.path, c.value}})).changed.size(), 1u);
            continue;
        }
        try {
            Store(metadata, Packet({{c.path, c.value}}));
            ADD_FAILURE() << "accepted";
        } catch (const XMP_Error& e) {
            EXPECT_NE(std::string(e.GetErrMsg()).find(c.refusal), std::string::npos) << e.GetErrMsg();
        }
        // Only refused rows get here, as accepted ones have moved on to the next row. Their
        // metadata has to be untouched.
        EXPECT_EQ(Bytes(metadata), before);
    }
}

TEST(AS11Export, PlaceholderShimNameChangesOnlyWhenThePacketNamesOne)
{
    fx::FixtureOptions o;
    o.as11.core->shimName = "UK DPP HD VLTO_PLACEHOLDER";
    auto kept = FixtureMetadata(o);
    // An empty packet still passes through the whole update. The placeholder has to come out as it
    // went in, neither completed nor rejected.
    ApplyPacketToHeaderMetadata(kept, "", kProgramme);
    EXPECT_EQ(ElementText(Reparse(kept), kCore, CoreMetadataKeys::as_11_shim_name), u"UK DPP HD VLTO_PLACEHOLDER");

    auto renamed = FixtureMetadata(o);
    // Naming a shim in the packet is what replaces the placeholder, and the name must be one the
    // plug-in maintains.
    Store(renamed, Packet({{"as11c:shimName", "UK DPP HD"}}));
    EXPECT_EQ(ElementText(Reparse(renamed), kCore, CoreMetadataKeys::as_11_shim_name), u"UK DPP HD");
}

TEST(AS11Export, PacketThatDoesNotParseFailsBeforeAnyChange)
{
    auto metadata = FixtureMetadata();
    const auto before = Bytes(metadata);
    // The XML breaks off inside a tag. Parsing has to finish before the first item is touched, or
    // the comparison below would find a half-applied packet.
    EXPECT_THROW(ApplyPacketToHeaderMetadata(metadata, "<rdf:RDF><unclosed", kProgramme), XMP_Error);
    EXPECT_EQ(Bytes(metadata), before);
}

TEST(AS11Export, ImportedPacketExportsBackToTheSameMetadata)
{
    // What a read gives, stored again unchanged, must not change a single byte of the metadata:
    // every kind's export is the inverse of its import, the AFD byte included.
    for (std::uint8_t afd : {0x50, 0x54, 0x4C, 0x12, 0x55}) {
        fx::FixtureOptions o = DistinctOptions();
        o.essence.activeFormatDescriptor = afd;
        // Ends in the separator that joins list items. An import that split the text and dropped
        // the empty end would lose it, and the store would then see a change.
        o.as11.ukdpp->distributor = "trailing separator; ";
        o.as11.ukdpp->completionDate = fx::Timestamp{2015, 6, 7, 8, 9, 10};
        auto original = FixtureMetadata(o);
        SXMPMeta packet;
        ImportAS11Metadata(original, packet);
        auto metadata = FixtureMetadata(o);
        const auto before = Bytes(metadata);
        const AS11StoreChanges changes = Store(metadata, packet);
        // Printed as an int because a std::uint8_t would go to the stream as a character.
        EXPECT_TRUE(changes.changed.empty()) << int(afd);
        // The list and this flag are separate results, and both have to say that nothing happened.
        EXPECT_FALSE(changes.metadataChanged) << int(afd);
        EXPECT_EQ(Bytes(metadata), before) << int(afd);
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
    const auto before = Bytes(metadata);
    // Expects std::exception and not XMP_Error, since the error starts in the temporal library and
    // need not be of the XMP type. The title in the same packet must not have been stored.
    EXPECT_THROW(ApplyPacketToHeaderMetadata(metadata, packet, kProgramme), std::exception);
    EXPECT_EQ(Bytes(metadata), before);
}

TEST(AS11Export, TotalsFollowTheParts)
{
    fx::FixtureOptions o;
    // One part, starting at frame 0 and 2 frames long. The programme duration is set to 2 as well,
    // so the file agrees with itself before a packet arrives.
    o.as11.segmentation = std::vector<fx::SegmentPart>{{0, 2}};
    o.as11.ukdpp->totalProgrammeDuration = 2;
    {
        // Without markers a total must agree with the file's parts.
        ExpectRefused({"as11u:programmeDuration", "1000", "the file's segmentation has 2 frames of parts"}, o);
        ExpectRefused({"as11u:totalNoOfParts", "7", "the file's segmentation has 1 parts"}, o);
    }
    {
        auto metadata = FixtureMetadata(o);
        // Both totals are wrong on purpose. Since the packet also brings markers, they are worked
        // out from the new parts and the numbers sent are ignored rather than refused.
        SXMPMeta packet = Packet({{"as11u:programmeDuration", "1000"}, {"as11u:totalNoOfParts", "7"}});
        // The pairs are start and duration. The parts cover 0 to 100 and 150 to 350, within the
        // programme of 500 frames, and add up to 100 + 200 = 300; the gap between them does not
        // count.
        AddMarkerTrack(packet, "Markers", {{0, 100}, {150, 200}});
        const AS11StoreChanges changes = Store(metadata, packet);
        EXPECT_EQ(changes.segmentation.partCount, 2);
        EXPECT_EQ(changes.segmentation.partsDuration, 300);
        const auto after = Reparse(metadata);
        EXPECT_TRUE(*ElementValue(after, kUKDPP, UKDPPMetadataKeys::ukdpp_total_programme_duration) ==
                    T::Value(T::Position(300)));
        EXPECT_TRUE(*ElementValue(after, kUKDPP, UKDPPMetadataKeys::ukdpp_total_number_of_parts) ==
                    T::Value(T::UInt16(2)));
        // The "before" texts are the file's own totals, not the 7 and 1000 from the packet. Parts
        // are written as start+duration.
        const std::vector<AS11ItemChange> expected{
            {"as11u:totalNoOfParts", "1", "2"},
            {"as11u:programmeDuration", "2", "300"},
            {"parts", "[0+2]", "[0+100, 150+200]"},
        };
        EXPECT_EQ(changes.changed, expected);
    }
    {
        // Refused markers refuse the whole packet.
        auto metadata = FixtureMetadata(o);
        const auto before = Bytes(metadata);
        SXMPMeta packet = Packet({{"as11c:seriesTitle", "Not alone"}});
        // The second part starts at frame 50 while the first runs to 100, so the two overlap. The
        // valid title must not be stored without the markers.
        AddMarkerTrack(packet, "Markers", {{0, 100}, {50, 200}});
        EXPECT_THROW(Store(metadata, packet), XMP_Error);
        EXPECT_EQ(Bytes(metadata), before);
    }
}

} // namespace
} // namespace XMP_PLUGIN
