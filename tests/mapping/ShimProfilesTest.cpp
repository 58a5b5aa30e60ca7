// The shim profile table: every published shim identified by what its files say (UK DPP by
// ShimName and ShimVersion, X shims by their specification labels, matched by bytes), files that
// claim two profiles or none, and the table's own consistency.

#include <gtest/gtest.h>

#include "mapping/ShimClaims.hpp"
#include "mapping/ShimName.hpp"

#include <set>
#include <string>
#include <vector>

namespace {

using namespace XMP_PLUGIN;
using MXF::SDK::Types::VersionType;

// 060e2b34.04010101.0d010801.<b12><b13>0000, with another register version byte when asked.
UniversalLabel Spec(std::uint8_t b12, std::uint8_t b13, std::uint8_t version = 0x01)
{
    return UniversalLabel({0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, version, 0x0d, 0x01, 0x08, 0x01, b12, b13, 0x00, 0x00});
}

// Claims of a file that identifies itself by name: the frameworks are present and there are no
// specification labels. The default version 1.1 is the one the table expects for the UK DPP names.
ShimClaims Named(std::string name, VersionType version = {1, 1})
{
    ShimClaims c;
    c.as11 = c.coreFramework = c.ukdppFramework = c.segmentationFramework = true;
    c.shimName = std::move(name);
    c.shimVersion = version;
    return c;
}

// The counterpart without a ShimName, core framework or UK DPP framework, so the labels are all
// that can tell the shim.
ShimClaims Labelled(std::vector<UniversalLabel> labels)
{
    ShimClaims c;
    c.segmentationFramework = true;
    c.as11 = true;
    c.specificationLabels = std::move(labels);
    return c;
}

// Keeps the order in which the identification lists its profiles, so a comparison with the
// expected keys checks that order too.
std::vector<std::string> Keys(const ShimIdentification& id)
{
    std::vector<std::string> keys;
    for (const ShimProfile* p : id.Profiles())
        keys.emplace_back(p->key);
    return keys;
}

// The number of expected profiles also decides the other two results: more than one means
// disagreement, and exactly one means a single profile.
struct IdentificationCase {
    const char* name;
    ShimClaims claims;
    std::vector<std::string> profiles;
};

TEST(ShimProfilesTest, EveryShimIsIdentifiedByWhatItsFilesSay)
{
    // The label shared by X1 to X4. It needs a second label beside it to name a shim; alone it
    // leads to the as11 fallback.
    const UniversalLabel ff0 = Spec(0x05, 0x01);
    // A shim by labels needs its full set, while extra unknown labels do no harm. ShimNames are
    // compared exactly, so a different letter case or a trailing space falls back to as11.
    // Contradictory claims are not settled in favour of one: the name UK DPP SD with an X7 label
    // yields both profiles.
    const std::vector<IdentificationCase> cases = {
        {"UK DPP HD", Named("UK DPP HD"), {"ukdpp-hd"}},
        {"UK DPP SD", Named("UK DPP SD"), {"ukdpp-sd"}},
        {"UK DPP HD placeholder", Named("UK DPP HD VLTO_PLACEHOLDER"), {"ukdpp-hd"}},
        {"UK DPP HD of another version still names the shim", Named("UK DPP HD", {1, 0}), {"ukdpp-hd"}},
        {"X1", Labelled({ff0, Spec(0x05, 0x02)}), {"x1"}},
        {"X2", Labelled({ff0, Spec(0x05, 0x03)}), {"x2"}},
        {"X3 (work-in-progress label)", Labelled({ff0, Spec(0x03, 0x06)}), {"x3"}},
        {"X4 (work-in-progress label)", Labelled({ff0, Spec(0x03, 0x07)}), {"x4"}},
        {"X5 (two work-in-progress labels, no FF_0)", Labelled({Spec(0x03, 0x0c), Spec(0x03, 0x04)}), {"x5"}},
        {"X6", Labelled({Spec(0x05, 0x05), Spec(0x05, 0x0e)}), {"x6"}},
        {"X7", Labelled({Spec(0x05, 0x08)}), {"x7"}},
        {"X8 (work-in-progress label)", Labelled({Spec(0x03, 0x0a)}), {"x8"}},
        {"X9", Labelled({Spec(0x05, 0x09)}), {"x9"}},
        {"labels in any order, with another register version byte", Labelled({Spec(0x05, 0x03, 0x0d), Spec(0x05, 0x01, 0x0e)}), {"x2"}},
        {"X2 labels with an unknown label beside them", Labelled({ff0, Spec(0x05, 0x03), Spec(0x07, 0x07)}), {"x2"}},
        {"FF_0 alone names no shim", Labelled({ff0}), {"as11"}},
        {"X5's first label alone names no shim", Labelled({Spec(0x03, 0x0c)}), {"as11"}},
        {"a ShimName no shim uses", Named("AMWA AS-11 X2", {1, 0}), {"as11"}},
        {"a ShimName in other letter case", Named("uk dpp hd"), {"as11"}},
        {"a ShimName with a trailing space", Named("UK DPP HD "), {"as11"}},
        {"two shims by labels", Labelled({ff0, Spec(0x05, 0x02), Spec(0x05, 0x03)}), {"x1", "x2"}},
        {"ShimName and labels disagree", [&] { ShimClaims c = Named("UK DPP SD"); c.specificationLabels = {Spec(0x05, 0x08)}; return c; }(), {"ukdpp-sd", "x7"}},
        {"no AS-11 metadata", ShimClaims{}, {}},
    };
    for (const IdentificationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ShimIdentification id = IdentifyShimProfiles(c.claims);
        EXPECT_EQ(Keys(id), c.profiles);
        EXPECT_EQ(id.Disagrees(), c.profiles.size() > 1);
        // Single gives null both for no profile and for several, so a caller needs Disagrees to
        // tell these cases apart.
        EXPECT_EQ(id.Single() != nullptr, c.profiles.size() == 1);
    }
}

TEST(ShimProfilesTest, ShimNameMatchTellsPlaceholderAndVersion)
{
    // A placeholder name still identifies the shim; the flags of the match record how it was found
    // and which form the name had.
    const ShimIdentification placeholder = IdentifyShimProfiles(Named("UK DPP SD VLTO_PLACEHOLDER"));
    ASSERT_EQ(placeholder.matches.size(), 1u);
    EXPECT_TRUE(placeholder.matches[0].byShimName);
    EXPECT_TRUE(placeholder.matches[0].placeholder);
    EXPECT_TRUE(placeholder.matches[0].versionMatches);

    // Version 1.0 differs from the table's, which clears versionMatches but does not prevent the
    // match.
    const ShimIdentification old = IdentifyShimProfiles(Named("UK DPP HD", {1, 0}));
    ASSERT_EQ(old.matches.size(), 1u);
    EXPECT_FALSE(old.matches[0].placeholder);
    EXPECT_FALSE(old.matches[0].versionMatches);

    // The plug-in's name classification reads the same table.
    const auto shim = ClassifyShimName("UK DPP HD VLTO_PLACEHOLDER");
    ASSERT_TRUE(shim);
    EXPECT_EQ(shim->plainName, "UK DPP HD");
    EXPECT_TRUE(shim->placeholder);
    // The suffix has to be complete and set off by its space: a missing last letter or a missing
    // space makes the name unknown.
    EXPECT_FALSE(ClassifyShimName("UK DPP HD VLTO_PLACEHOLDE"));
    EXPECT_FALSE(ClassifyShimName("UK DPP HDVLTO_PLACEHOLDER"));
}

TEST(ShimProfilesTest, ProfilesAreFoundByKeyShimNameOrName)
{
    // Lookup is more lenient than identification: "uk dpp hd 1.1" finds the profile here, while a
    // file whose ShimName is "uk dpp hd" is identified as as11.
    EXPECT_EQ(FindShimProfile("x9")->id, ShimProfileId::X9);
    EXPECT_EQ(FindShimProfile("X9")->id, ShimProfileId::X9);
    EXPECT_EQ(FindShimProfile("UK DPP SD")->id, ShimProfileId::UKDPPSD);
    EXPECT_EQ(FindShimProfile("uk dpp hd 1.1")->id, ShimProfileId::UKDPPHD);
    EXPECT_EQ(FindShimProfile("as11")->id, ShimProfileId::AS11Unknown);
    // An unknown name gives null and not the as11 fallback, so callers have to check the result.
    EXPECT_EQ(FindShimProfile("x10"), nullptr);
    for (const ShimProfile& p : ShimProfiles())
        EXPECT_EQ(&ShimProfileOf(p.id), &p) << p.key;
}

// What the rest of the product relies on: unique keys and rule names, a block for every rule, one
// way of identification per published shim, and the carriage the shims' texts give.
TEST(ShimProfilesTest, TableIsConsistent)
{
    std::set<std::string> keys;
    // Two UK DPP profiles, nine X profiles and the as11 fallback. Adding a shim means changing
    // this count.
    ASSERT_EQ(ShimProfiles().size(), 12u);
    for (const ShimProfile& p : ShimProfiles()) {
        SCOPED_TRACE(std::string(p.key));
        // The insert reports false for a key already seen, which is how a duplicate shows up.
        EXPECT_TRUE(keys.insert(std::string(p.key)).second);
        // The fallback belongs to no published shim, so it has neither a name nor labels and is
        // exempt from the picture-coding and header-fill rules.
        const bool unknown = p.id == ShimProfileId::AS11Unknown;
        EXPECT_EQ(p.IdentifiedByShimName(), p.id == ShimProfileId::UKDPPHD || p.id == ShimProfileId::UKDPPSD);
        // Labels and ShimName exclude each other: a profile with both, or a published shim with
        // neither, fails here or on the line above.
        EXPECT_EQ(!p.specificationLabels.empty(), !unknown && !p.IdentifiedByShimName());
        // Goes with the way of identification: the UK DPP profiles carry the core framework, and
        // the label-identified shims carry a shim document instead.
        EXPECT_EQ(p.carriage.coreFramework, p.IdentifiedByShimName());
        EXPECT_EQ(p.carriage.document != ShimDocument::None, !unknown && !p.IdentifiedByShimName());
        // Started afresh for each profile, because rule names must be unique within a profile but
        // recur across them, as header-closed does.
        std::set<std::string> ids;
        for (const ShimRule& rule : p.rules) {
            SCOPED_TRACE(std::string(rule.id));
            EXPECT_TRUE(ids.insert(std::string(rule.id)).second) << "rule named twice";
            EXPECT_FALSE(rule.block.empty());
            EXPECT_FALSE(rule.asks.empty());
        }
        EXPECT_TRUE(ids.count("header-closed"));
        EXPECT_TRUE(ids.count("segmentation"));
        if (!unknown) {
            EXPECT_TRUE(ids.count("picture-coding"));
            EXPECT_TRUE(ids.count("header-fill"));
            // Header fill is a recommendation in each published shim, so its level must not be
            // raised to a requirement.
            EXPECT_EQ(p.FindRule("header-fill")->level, RuleLevel::Should);
        }
    }
}

} // namespace
