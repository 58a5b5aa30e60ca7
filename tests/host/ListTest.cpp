// mxfxmp list over every shim: the properties each shim's files carry, the embedded documents'
// elements among them with their paths, and the JSON a script reads.

#include <gtest/gtest.h>

#include <string>

#include "tests/host/HostRun.hpp"

#include <nlohmann/json.hpp>

namespace {

using mxfxmp::test::Contains;
using mxfxmp::test::RunHostCommand;

// Runs the list once per shim and checks both sides: names that must be printed and names that
// must not, so a shim that listed everything would fail too.
TEST(ListTest, EachShimListsWhatItsFilesCarry)
{
    const std::string title1 = "pg0:Programmes_DM/pg1:Programmes_DomainSpecific_DM/pg1:Title_1";
    const std::string promo = "pc0:Commercials_Promos_DM/pc1:Commercials_Promos_DomainSpecific_DM/pc1:Promotion/pc1:Title";
    // "X9" is written in capitals on purpose or not, it must be accepted like "x2"; the "as11" row
    // expects names from all the other rows and has nothing to exclude.
    const struct {
        const char* shim;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"ukdpp-hd", {"as11c:seriesTitle", "as11u:synopsis", "as11s:afd"}, {title1, promo}},
        {"x2", {title1, "as11s:afd"}, {"as11c:seriesTitle", "as11u:synopsis", promo}},
        {"X9", {title1}, {"as11u:synopsis"}},
        {"x6", {promo}, {title1, "as11c:seriesTitle"}},
        {"as11", {"as11c:seriesTitle", "as11u:synopsis", title1, promo}, {}},
    };
    for (const auto& c : cases) {
        const auto o = RunHostCommand(std::string("list --names --shim ") + c.shim);
        // Stops at the first failed run, because empty output would satisfy every absent check
        // below.
        ASSERT_EQ(o.status, 0) << c.shim << o.err;
        // The line break after the name ties the match to the end of a line, so a longer path that
        // merely begins with this name does not count.
        for (const auto& name : c.present) EXPECT_TRUE(Contains(o.out, name + "\n")) << c.shim << " " << name;
        for (const auto& name : c.absent) EXPECT_FALSE(Contains(o.out, name + "\n")) << c.shim << " " << name;
    }
    // "x10" starts with the valid name "x1", so this also shows that a prefix is not enough.
    const auto unknown = RunHostCommand("list --shim x10");
    EXPECT_NE(unknown.status, 0);
    EXPECT_TRUE(Contains(unknown.err, "no such shim; one of ukdpp-hd, ukdpp-sd, x1")) << unknown.err;
}

TEST(ListTest, ADocumentsElementIsListedWithItsRuleAndFoundByAnyItemNumber)
{
    // The single quotes keep the shell from treating [2] as a pattern. Item 2 is asked for, and
    // the answer shows the general form, Identifier[n].
    const auto o = RunHostCommand("list 'pg0:Programmes_DM/id:Identifiers/id:Identifier[2]/id:Identifier_Authority' "
                                  "'pg0:Programmes_DM/pg1:Programmes_DomainSpecific_DM/pg1:Is_Three_D/pg1:ThreeD_Type'");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(Contains(o.out, "pg0:Programmes_DM/id:Identifiers/id:Identifier[n]/id:Identifier_Authority")) << o.out;
    EXPECT_TRUE(Contains(o.out, "optional")) << o.out;
    EXPECT_TRUE(Contains(o.out, "when Is_Three_D")) << o.out;
    EXPECT_TRUE(Contains(o.out, "one of: Side by side, Top and bottom, Left eye only, Right eye only")) << o.out;

    const auto json = RunHostCommand("list --json --shim x7");
    ASSERT_EQ(json.status, 0) << json.err;
    const auto list = nlohmann::json::parse(json.out);
    // Without this flag the test would pass when the property is missing, since the loop would
    // skip every entry.
    bool found = false;
    for (const auto& p : list) {
        if (p["name"] != "pg0:Programmes_DM/pg1:Programmes_DomainSpecific_DM/pg1:Completion_Date") continue;
        found = true;
        EXPECT_EQ(p["kind"], "Date");
        EXPECT_EQ(p["required"], true);
        EXPECT_EQ(p["item"]["document"], "Programmes_DM");
        EXPECT_EQ(p["item"]["type"], "xs:date");
        // The shims are an array, so membership is checked, leaving room for other shims that
        // share the property.
        EXPECT_TRUE(std::find(p["shims"].begin(), p["shims"].end(), "x7") != p["shims"].end());
    }
    EXPECT_TRUE(found);
}

} // namespace
