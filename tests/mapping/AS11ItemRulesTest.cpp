// The AS-11 item rules: every row agrees with the published table of items, every mapped property
// has its row, and the helpers built on the rows (language codes, nearest names, descriptions).

#include "mapping/AS11ItemRules.hpp"
#include "mapping/AS11PropertyMap.hpp"
#include "mapping/ISO639Codes.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace XMP_PLUGIN {
namespace {

// Strips spaces only, not tabs. For " yes " first is 1 and last is 3, so three characters are
// kept. A blank cell has no first position, and the early empty result keeps substr from being
// called with npos, which would throw.
std::string Trim(std::string text)
{
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// One table row as plain text, with the heading it stood under. The reader fills it by position,
// so the member order must follow the column order of the page.
struct PublishedRow {
    std::string framework;
    std::string item, type, required, limit;
};

// The rows of the three item tables of the reference page that lies beside the interop files.
std::vector<PublishedRow> ReadPublishedRows(const std::filesystem::path& page)
{
    // A page that cannot be opened gives no rows and no error here; the caller's row count turns
    // that into a failure.
    std::ifstream in(page);
    std::vector<PublishedRow> rows;
    std::string line, framework;
    while (std::getline(in, line)) {
        // The heading is remembered and applies to each row below it until the next "## " line.
        if (line.rfind("## ", 0) == 0)
            framework = line.substr(3);
        // Lets only data rows through: it drops lines that are not table rows, the dashed line
        // under a table head, and the head itself, known by its first cell "item". A row with
        // "---" in one of its cells would be dropped too.
        if (line.rfind("| ", 0) != 0 || line.find("---") != std::string::npos || line.rfind("| item ", 0) == 0)
            continue;
        std::vector<std::string> cells;
        // Skipping the leading bar makes cells[0] the item name; otherwise the split would put an
        // empty cell first and shift the columns by one.
        std::stringstream cellText(line.substr(1));
        std::string cell;
        while (std::getline(cellText, cell, '|'))
            cells.push_back(Trim(cell));
        // A row needs four cells to be filled safely by index; further cells are ignored.
        if (cells.size() < 4)
            continue;
        rows.push_back({framework, cells[0], cells[1], cells[2], cells[3]});
    }
    return rows;
}

// The search is case-sensitive, and a heading that contains neither word counts as UK DPP, as does
// an empty one.
AS11Framework FrameworkOf(const std::string& heading)
{
    if (heading.find("core") != std::string::npos) return AS11Framework::Core;
    if (heading.find("segmentation") != std::string::npos) return AS11Framework::Segmentation;
    return AS11Framework::UKDPP;
}

TEST(AS11ItemRules, EveryRowAgreesWithThePublishedTable)
{
    MXFXMP_REQUIRE_INTEROP();
    const auto page = mxfxmp::test::interopDir().parent_path() / "reference" / "as11-item-rules.md";
    if (!std::filesystem::exists(page))
        GTEST_SKIP() << page << " not found";
    const auto rows = ReadPublishedRows(page);
    // The check is fatal because the loop below would pass without testing anything if the page
    // were read as empty.
    ASSERT_EQ(rows.size(), 49u) << "10 core, 2 segmentation and 37 UK DPP items";

    for (const PublishedRow& row : rows) {
        SCOPED_TRACE(row.item);
        const AS11ItemRule* rule = FindAS11ItemRule(FrameworkOf(row.framework), row.item);
        ASSERT_NE(rule, nullptr);
        // "yes" must be the whole cell, while "expected" may stand anywhere in it and marks a
        // conditional item. A row with neither must have a rule that is neither required nor
        // conditional.
        EXPECT_EQ(rule->requirement == AS11Requirement::Required, row.required == "yes");
        EXPECT_EQ(rule->requirement == AS11Requirement::Conditional, row.required.find("expected") != std::string::npos);

        const auto chars = row.limit.find(" chars");
        if (chars != std::string::npos) {
            // Reads the number after the first space. In a cell such as "max 127 chars", chars is
            // 7 and the piece taken is "127 cha"; stoul stops at the first character that is not a
            // digit, so the tail does no harm.
            EXPECT_EQ(rule->textLimit, std::stoul(row.limit.substr(row.limit.find(' ') + 1, chars)));
        } else {
            // A limit of 0 in a rule means that the page gives no length for the item.
            EXPECT_EQ(rule->textLimit, 0u);
        }
        EXPECT_EQ(rule->language == AS11LanguageRule::ISO6392, row.limit.find("ISO 639-2") != std::string::npos);

        // "0 hard of hearing, 1 translation": each listed number has its row's name.
        if (rule->namedValues.size() > 0 && rule->namedValues.size() < 8) {
            for (const AS11NamedValue& named : rule->namedValues) {
                // The number and name must stand together in the cell, as in "1 translation".
                // Rules with eight or more named values are not compared with the page here.
                EXPECT_NE(row.limit.find(std::to_string(named.value) + " " + std::string(named.name)), std::string::npos)
                    << named.value << " " << named.name;
            }
        }
        // The page's wording for a text type need only contain "text"; for other types the cell
        // must contain the exact name that the rule's type reports.
        const bool textType = row.type.find("text") != std::string::npos;
        EXPECT_EQ(rule->type == AS11ItemType::UTF16Text, textType);
        if (!textType) {
            EXPECT_NE(row.type.find(AS11ItemTypeName(rule->type)), std::string::npos) << AS11ItemTypeName(rule->type);
        }
    }
}

TEST(AS11ItemRules, EveryMappedPropertyHasItsRowAndNoRowNamesAnUnmappedProperty)
{
    const auto properties = ListAS11Properties();
    // 10 core, 37 UK DPP and the single segmentation property as11s:afd make 48, one fewer than
    // the 49 published items, because only one of the two segmentation items has a property.
    ASSERT_EQ(properties.size(), 10u + 37u + 1u);
    for (const AS11PropertyInfo& info : properties) {
        ASSERT_NE(info.rule, nullptr) << info.propertyPath;
        EXPECT_EQ(info.rule->propertyPath, info.propertyPath);
    }
    EXPECT_EQ(properties.back().propertyPath, "as11s:afd");
    for (const AS11ItemRule& rule : GetAS11ItemRules()) {
        // Rows with an empty path describe items that no property feeds, and as11s:afd is listed
        // as a property without being looked up in the map here.
        if (rule.propertyPath.empty() || rule.propertyPath == "as11s:afd")
            continue;
        EXPECT_NE(FindAS11PropertyEntry(rule.propertyPath), nullptr) << rule.propertyPath;
    }
    // A conditional item names a property that exists.
    for (const AS11ItemRule& rule : GetAS11ItemRules()) {
        if (rule.requirement == AS11Requirement::Conditional) {
            // The condition is found by property path, so renaming a property without updating the
            // rules that depend on it fails here.
            EXPECT_NE(FindAS11ItemRule(rule.conditionProperty), nullptr) << rule.itemName;
        }
    }
}

TEST(AS11ItemRules, AudioTrackLayoutsNameBothRecommendations)
{
    const AS11ItemRule* rule = FindAS11ItemRule("as11c:audioTrackLayout");
    ASSERT_NE(rule, nullptr);
    // Codes 0 to 25 name EBU R 48 layouts and 26 to 52 name EBU R 123 layouts, so the checks sit
    // on both sides of the change at 26. 53 and 231 lie in the gap before 255 and have no name,
    // which reads as an empty text, not as "undefined".
    EXPECT_EQ(AS11ValueName(*rule, 0), "EBU R 48: 1a");
    EXPECT_EQ(AS11ValueName(*rule, 25), "EBU R 48: 11c");
    EXPECT_EQ(AS11ValueName(*rule, 26), "EBU R 123: 2a");
    EXPECT_EQ(AS11ValueName(*rule, 52), "EBU R 123: 16f");
    EXPECT_EQ(AS11ValueName(*rule, 255), "undefined");
    EXPECT_EQ(AS11ValueName(*rule, 53), "");
    EXPECT_EQ(AS11ValueName(*rule, 231), "");
}

TEST(AS11ItemRules, DescriptionsSayWhatIsAllowed)
{
    // Each entry takes a different form of rule: a length limit, a language code, named values, a
    // range with a note, and a fixed list of texts. The comparison is exact, so a change of
    // wording in the descriptions must be made here too.
    const std::map<std::string, std::string> expected{
        {"as11c:seriesTitle", "at most 127 characters"},
        {"as11u:synopsis", "at most 250 characters"},
        {"as11c:primaryAudioLanguage", "an ISO 639-2 code (zxx: no linguistic content)"},
        {"as11u:psePass", "0 = yes, 1 = no, 2 = not tested"},
        {"as11u:copyrightYear", "1000-9999; a four-digit year"},
        {"as11c:shimVersion", "one of \"1.1\""},
        {"as11s:afd", "0-15; the AFD code; the byte's 16:9 flag follows the coded frame"},
    };
    for (const auto& [path, text] : expected) {
        const AS11ItemRule* rule = FindAS11ItemRule(path);
        ASSERT_NE(rule, nullptr) << path;
        EXPECT_EQ(DescribeAllowedValues(*rule), text) << path;
    }
}

TEST(ISO639Codes, ThreeLowerCaseLettersOfTheList)
{
    // fre/fra, ger/deu and wel/cym are the two codes that ISO 639-2 gives the same language, and
    // both are accepted. qaa and qtz are the ends of the range reserved for local use.
    for (const char* code : {"eng", "fre", "fra", "ger", "deu", "wel", "cym", "gla", "zxx", "und", "mul", "qaa", "qtz",
                             "que", "zza"})
        EXPECT_TRUE(IsISO6392Code(code)) << code;
    // "qua" comes right after the reserved range and is not a code, though "que" is. Upper case
    // and surrounding spaces are refused, not normalised.
    for (const char* code : {"", "en", "EN", "ENG", "Eng", "english", "xxx", "qua", "qt1", "eng ", " eng", "e-g"})
        EXPECT_FALSE(IsISO6392Code(code)) << code;
}

TEST(SuggestPropertyNames, NearestKnownNamesFirst)
{
    struct Case {
        const char* asked;
        std::string first;
    };
    // The rows cover different ways to miss a name, and in each the right name must come first.
    // "as11u:totalNumberOfParts" is several letters away from its target, so allowing only a
    // letter or two of difference would not find it.
    for (const Case& c : std::initializer_list<Case>{
             {"as11u:openCaptionsType", "as11u:opencaptionsType"}, // letter case
             {"as11c:genre", "as11u:genre"},                       // prefix
             {"as11u:synopsys", "as11u:synopsis"},                 // a letter
             {"as11u:textlessElementsExist", "as11u:TextlessElementsExist"},
             {"as11c:programeTitle", "as11c:programmeTitle"},
             {"as11u:copyrihgtYear", "as11u:copyrightYear"}, // two letters swapped
             {"as11u:totalNumberOfParts", "as11u:totalNoOfParts"}, // an abbreviation spelled out
         }) {
        const auto names = SuggestPropertyNames(c.asked);
        ASSERT_FALSE(names.empty()) << c.asked;
        EXPECT_EQ(names.front(), c.first) << c.asked;
        EXPECT_LE(names.size(), 3u);
    }
    // A known prefix alone does not earn a suggestion when the rest is far from each name, and a
    // name from another schema gets none.
    EXPECT_TRUE(SuggestPropertyNames("as11u:zzzzzzzzzzzz").empty());
    EXPECT_TRUE(SuggestPropertyNames("dc:title").empty());
}

} // namespace
} // namespace XMP_PLUGIN
