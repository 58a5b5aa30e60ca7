// The AS-11 property map: exact property names in processing order, kinds, the placeholder
// subset and the shape of the item labels.

#include "mapping/AS11Namespaces.hpp"
#include "mapping/AS11PropertyMap.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace XMP_PLUGIN {
namespace {

// The namespace is not part of a row because it is the same for a whole list; ExpectList takes it
// once.
struct Expected {
    const char* path;
    AS11ValueKind kind;
};

using K = AS11ValueKind;

// Compares position by position, so a moved entry fails even if its name and kind are right. The
// size check is fatal because expected is indexed by the list's positions. The texts are C
// strings, hence STREQ: a plain comparison would compare their addresses.
void ExpectList(std::span<const AS11PropertyEntry> list, const std::vector<Expected>& expected, const char* ns)
{
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_STREQ(list[i].propertyPath, expected[i].path) << "entry " << i + 1;
        EXPECT_EQ(list[i].kind, expected[i].kind) << expected[i].path << " is " << AS11ValueKindName(list[i].kind);
        EXPECT_STREQ(list[i].namespaceURI, ns) << expected[i].path;
    }
}

TEST(AS11PropertyMap, CoreListNamesKindsAndOrder)
{
    // The two language kinds behave differently on export: primaryAudioLanguage as AudioLanguage
    // writes "zxx" when absent, while closedCaptionsLanguage as Language leaves the element as it
    // is.
    ExpectList(GetAS11PropertyMap().core,
               {{"as11c:seriesTitle", K::Text},
                {"as11c:programmeTitle", K::Text},
                {"as11c:episodeTitleNumber", K::Text},
                {"as11c:shimName", K::Text},
                {"as11c:shimVersion", K::Version},
                {"as11c:audioTrackLayout", K::UInt8},
                {"as11c:primaryAudioLanguage", K::AudioLanguage},
                {"as11c:closedCaptionsPresent", K::Boolean},
                {"as11c:closedCaptionsType", K::UInt8},
                {"as11c:closedCaptionsLanguage", K::Language}},
               kAS11CoreNS);
}

TEST(AS11PropertyMap, UKDPPListNamesKindsAndOrder)
{
    // The order matters beyond processing, because the label test derives an item number from each
    // position, so inserting an entry would shift all those after it. The uneven letter case of
    // "opencaptionsType" and "TextlessElementsExist" is deliberate here, since lookup is
    // case-sensitive. signingPresent is a UInt8, unlike the other "Present" entries, which are
    // Boolean.
    ExpectList(GetAS11PropertyMap().ukdpp,
               {{"as11u:productionNumber", K::Text},
                {"as11u:synopsis", K::Text},
                {"as11u:originator", K::Text},
                {"as11u:copyrightYear", K::Year},
                {"as11u:otherIdentifier", K::Text},
                {"as11u:otherIdentifierType", K::Text},
                {"as11u:genre", K::Text},
                {"as11u:distributor", K::TextList},
                {"as11u:pictureRatio", K::Rational},
                {"as11u:threeD", K::Boolean},
                {"as11u:threeDType", K::UInt8},
                {"as11u:productPlacement", K::Boolean},
                {"as11u:psePass", K::UInt8},
                {"as11u:pseManufacturer", K::Text},
                {"as11u:pseVersion", K::Text},
                {"as11u:videoComments", K::TextList},
                {"as11u:secondaryAudioLanguage", K::AudioLanguage},
                {"as11u:tertiaryAudioLanguage", K::AudioLanguage},
                {"as11u:compliantAudioStandard", K::UInt8},
                {"as11u:audioComments", K::TextList},
                {"as11u:lineUpStart", K::Position},
                {"as11u:identClockStart", K::Position},
                {"as11u:totalNoOfParts", K::UInt16},
                {"as11u:programmeDuration", K::Position},
                {"as11u:audioDescriptionPresent", K::Boolean},
                {"as11u:audioDescriptionType", K::UInt8},
                {"as11u:openCaptionsPresent", K::Boolean},
                {"as11u:opencaptionsType", K::UInt8},
                {"as11u:openCaptionsLanguage", K::Language},
                {"as11u:signingPresent", K::UInt8},
                {"as11u:signLanguage", K::UInt8},
                {"as11u:completionDate", K::Date},
                {"as11u:TextlessElementsExist", K::Boolean},
                {"as11u:programmeHasText", K::Boolean},
                {"as11u:programmeTextLanguage", K::Language},
                {"as11u:contactEmail", K::Text},
                {"as11u:contactTelephoneNumber", K::Text}},
               kAS11UKDPPNS);
}

TEST(AS11PropertyMap, OnlyStructuralEntriesComeFromPlaceholders)
{
    // Gathering the flagged names into a set makes the check independent of list order, and
    // comparing whole sets catches both a flag that is missing and one that is set on an extra
    // entry.
    std::set<std::string> fromPlaceholder;
    const auto& map = GetAS11PropertyMap();
    for (auto list : {map.core, map.ukdpp})
        for (const auto& e : list)
            if (e.importFromPlaceholder)
                fromPlaceholder.insert(e.propertyPath);
    // One entry comes from the core list and four from the UK DPP list; each other entry must have
    // the flag off.
    EXPECT_EQ(fromPlaceholder, (std::set<std::string>{"as11c:shimVersion", "as11u:lineUpStart", "as11u:identClockStart",
                                                      "as11u:totalNoOfParts", "as11u:programmeDuration"}));
}

// Labels are the registered item ULs: unique, in their framework's item range, with the core
// shim version at 0a and every UK DPP item numbered by its position in the list.
TEST(AS11PropertyMap, ItemLabelsAreDistinctRegisteredULs)
{
    const auto& map = GetAS11PropertyMap();
    // One set serves both lists, so a label shared between a core and a UK DPP item is caught as
    // well as a repeat within one list.
    std::set<AS11ElementLabel> seen;
    const std::array<std::uint8_t, 16> corePrefix{0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01,
                                                  0x0D, 0x01, 0x07, 0x01, 0x0B, 0x01, 0x01, 0x00};
    for (const auto& e : map.core) {
        // Only the first 15 bytes are compared. The last one numbers the item within the core
        // range, so the 0x00 that ends the prefix array is never looked at.
        EXPECT_TRUE(std::equal(corePrefix.begin(), corePrefix.begin() + 15, e.elementLabel.bytes().begin())) << e.propertyPath;
        EXPECT_TRUE(seen.insert(e.elementLabel).second) << e.propertyPath;
    }
    // In the core list the item number does not follow the position: shimVersion stands fifth but
    // has number 0x0A, and audioTrackLayout after it has 0x05. Numbering core labels by index
    // would therefore go wrong from here on.
    EXPECT_EQ(map.core[4].elementLabel[15], 0x0A);
    EXPECT_EQ(map.core[5].elementLabel[15], 0x05);
    for (std::size_t i = 0; i < map.ukdpp.size(); ++i) {
        const auto& label = map.ukdpp[i].elementLabel;
        // Byte 9 separates the two ranges: it is 0x0C here and 0x01 in the core prefix.
        EXPECT_EQ(label[9], 0x0C) << map.ukdpp[i].propertyPath;
        EXPECT_EQ(label[14], static_cast<std::uint8_t>(i + 1)) << map.ukdpp[i].propertyPath;
        EXPECT_EQ(label[15], 0x00);
        EXPECT_TRUE(seen.insert(label).second) << map.ukdpp[i].propertyPath;
    }
}

TEST(AS11PropertyMap, LookupByPathIsExactAndCaseSensitive)
{
    const AS11PropertyEntry* entry = FindAS11PropertyEntry("as11u:opencaptionsType");
    // Fatal, because the entry is dereferenced on the next line and a failed lookup returns a null
    // pointer.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, K::UInt8);
    // These differ from real entries in the case of one letter only. Finding them here would hide
    // the misspelling that SuggestPropertyNames is there to answer.
    EXPECT_EQ(FindAS11PropertyEntry("as11u:openCaptionsType"), nullptr);
    EXPECT_EQ(FindAS11PropertyEntry("as11u:textlessElementsExist"), nullptr);
    // The prefix is part of the key: the bare name finds nothing, while the same name with
    // "as11c:" is found.
    EXPECT_EQ(FindAS11PropertyEntry("seriesTitle"), nullptr);
    EXPECT_NE(FindAS11PropertyEntry("as11c:seriesTitle"), nullptr);
}

} // namespace
} // namespace XMP_PLUGIN
