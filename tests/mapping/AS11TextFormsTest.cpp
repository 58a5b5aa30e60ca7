// Text forms of rationals, versions and "; " lists, and the active format byte coding.

#include "mapping/AS11TextForms.hpp"
#include "mapping/ActiveFormatCoding.hpp"
#include "mapping/ShimName.hpp"

#include <gtest/gtest.h>

namespace XMP_PLUGIN {
namespace {

TEST(AS11TextForms, RationalRoundTripAndScanRules)
{
    EXPECT_EQ(FormatRational({16, 9}), "16:9");
    EXPECT_EQ(FormatRational({-2147483647 - 1, 0}), "-2147483648:0");

    struct Case {
        const char* text;
        std::optional<RationalValue> expected;
    };
    const Case cases[] = {
        {"16:9", RationalValue{16, 9}},
        {" 14:9", RationalValue{14, 9}},
        {"16: 9", RationalValue{16, 9}},     // scanf skips white space before a number
        {"16:9 ", RationalValue{16, 9}},
        {"16/9", RationalValue{16, 9}}, // as JSON shows a ratio
        {"16:9 wide", std::nullopt},    // the whole text is the value, never a prefix of it
        {"16:9:1", std::nullopt},
        {"16/9/1", std::nullopt},
        {"-4:+3", RationalValue{-4, 3}},
        {"2147483647:-2147483648", RationalValue{2147483647, -2147483647 - 1}},
        {"16 :9", std::nullopt}, // the ':' must follow the number directly
        {"16:", std::nullopt},
        {":9", std::nullopt},
        {"", std::nullopt},
        {"2147483648:1", std::nullopt}, // out of range is refused, not wrapped
        {"1:-2147483649", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanRational(c.text), c.expected) << '"' << c.text << '"';
}

TEST(AS11TextForms, VersionRoundTripAndScanRules)
{
    EXPECT_EQ(FormatVersion({1, 1}), "1.1");
    EXPECT_EQ(FormatVersion({255, 0}), "255.0");

    struct Case {
        const char* text;
        std::optional<VersionValue> expected;
    };
    const Case cases[] = {
        {"1.1", VersionValue{1, 1}},
        {"255.255", VersionValue{255, 255}},
        {"257.3", std::nullopt}, // an item holds each number in a byte: refused, not wrapped
        {"1.256", std::nullopt},
        {"1.10", VersionValue{1, 10}},
        {"1.1 ", VersionValue{1, 1}},
        {"1.1.4", std::nullopt}, // refused, not cut
        {"1.1x", std::nullopt},
        {"1", std::nullopt},
        {"1.", std::nullopt},
        {"v1.1", std::nullopt},
        {"-1.1", std::nullopt}, // a negative version would wrap to 255
        {"4294967296.1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanVersion(c.text), c.expected) << '"' << c.text << '"';
}

TEST(AS11TextForms, TextListSplitsOnlyAtSemicolonSpace)
{
    using Items = std::vector<std::string>;
    struct Case {
        const char* text;
        Items expected;
    };
    const Case cases[] = {
        {"a; b", {"a", "b"}},
        {"a;b", {"a;b"}},
        {"a; ", {"a"}},
        {"; a", {"", "a"}},
        {"a; ; b", {"a", "", "b"}},
        {"", {}},
        {"x", {"x"}},
        {";", {";"}},
        {"Ærø Distribution GmbH; 東京", {"Ærø Distribution GmbH", "東京"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitTextList(c.text), c.expected) << '"' << c.text << '"';
}

TEST(AS11TextForms, TextListJoinKeepsSeparatorsOfEmptyItems)
{
    EXPECT_EQ(JoinTextList({}), "");
    EXPECT_EQ(JoinTextList({"A", "B"}), "A; B");
    EXPECT_EQ(JoinTextList({"A", std::string(), "B"}), "A; ; B");
    EXPECT_EQ(JoinTextList({"A", std::nullopt, "B"}), "A; ; B");
    EXPECT_EQ(JoinTextList({std::string()}), "");
}

TEST(ActiveFormatCoding, DecodeByFileVersion)
{
    struct Case {
        std::uint8_t byte;
        FileVersion version;
        std::int32_t code;
    };
    const Case cases[] = {
        {0x48, {1, 3}, 9},
        {0x4C, {1, 3}, 9},  // the 16:9 flag is not part of the code
        {0x12, {1, 2}, 2},  // early layout
        {0x48, {1, 2}, 9},  // early file written in the new layout (bits 5 or 6 set)
        {0x0A, {0, 0}, 10}, // no Preface version: early
        {0x0A, {1, 3}, 1},
        {0x0A, {2, 0}, 1},
        {0xFF, {1, 3}, 31}, // bit 7 is not masked away
        {0x9F, {1, 1}, 15}, // bit 7 alone does not select the new layout
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeActiveFormat(c.byte, c.version), c.code)
            << std::hex << int(c.byte) << " v" << int(c.version.major) << "." << int(c.version.minor);
}

TEST(ActiveFormatCoding, EncodeByFileVersionAndRatio)
{
    EXPECT_EQ(EncodeActiveFormat(9, {1, 3}, true), 0x4C);
    EXPECT_EQ(EncodeActiveFormat(9, {1, 3}, false), 0x48);
    EXPECT_EQ(EncodeActiveFormat(2, {1, 2}, true), 0x12);
    EXPECT_EQ(EncodeActiveFormat(2, {1, 2}, false), 0x02);
    EXPECT_EQ(EncodeActiveFormat(9, {1, 2}, false), 0x48);
    EXPECT_EQ(EncodeActiveFormat(9, {1, 2}, true), 0x4C);
    EXPECT_EQ(EncodeActiveFormat(2, {1, 3}, false), 0x10);
    EXPECT_EQ(EncodeActiveFormat(-1, {1, 2}, false), 0xFF); // signed comparison: early form, low 8 bits
    // Every code survives a round trip through the byte in both layouts.
    for (std::int32_t code = 0; code < 16; ++code) {
        for (FileVersion v : {FileVersion{1, 2}, FileVersion{1, 3}}) {
            for (bool wide : {false, true})
                EXPECT_EQ(DecodeActiveFormat(EncodeActiveFormat(code, v, wide), v), code)
                    << code << " v1." << int(v.minor) << " wide " << wide;
        }
    }
}

TEST(ActiveFormatCoding, WidePictureRatio)
{
    EXPECT_TRUE(IsWidePictureRatio("16:9"));
    EXPECT_TRUE(IsWidePictureRatio("16/9"));
    EXPECT_FALSE(IsWidePictureRatio("16:9 (anamorphic)")); // no ratio: the store refuses it
    EXPECT_FALSE(IsWidePictureRatio("14:9"));
    EXPECT_FALSE(IsWidePictureRatio("32:18"));
    EXPECT_FALSE(IsWidePictureRatio(""));
}

TEST(ShimName, FourNamesAreRecognisedExactly)
{
    struct Case {
        const char* name;
        bool recognised;
        const char* plain;
        bool placeholder;
    };
    const Case cases[] = {
        {"UK DPP SD", true, "UK DPP SD", false},
        {"UK DPP SD VLTO_PLACEHOLDER", true, "UK DPP SD", true},
        {"UK DPP HD", true, "UK DPP HD", false},
        {"UK DPP HD VLTO_PLACEHOLDER", true, "UK DPP HD", true},
        {"UK DPP HD ", false, "", false},
        {"uk dpp hd", false, "", false},
        {"UK DPP HD  VLTO_PLACEHOLDER", false, "", false},
        {"AMWA AS-11 X2", false, "", false},
        {"", false, "", false},
    };
    for (const Case& c : cases) {
        const auto shim = ClassifyShimName(c.name);
        ASSERT_EQ(shim.has_value(), c.recognised) << '"' << c.name << '"';
        if (shim) {
            EXPECT_EQ(shim->plainName, c.plain);
            EXPECT_EQ(shim->placeholder, c.placeholder);
        }
    }
}

} // namespace
} // namespace XMP_PLUGIN
