// The byte patterns of the format check and the date check, and the identifier text rule.

#include "mxf/MXFFilePatterns.hpp"
#include "mxf/MaterialIdentifierText.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace XMP_PLUGIN {
namespace {

TEST(MXFFilePatterns, HeaderKeyOfAnyStatusMatches)
{
    auto key = kHeaderPartitionKeyPattern;
    for (std::uint8_t status : {0x01, 0x02, 0x03, 0x04, 0x7F, 0xFF}) {
        key[14] = status;
        EXPECT_TRUE(MatchesHeaderPartitionKey(key)) << int(status);
    }
    key[14] = 0x04;
    key[15] = 0x01; // byte 15 must be 00
    EXPECT_FALSE(MatchesHeaderPartitionKey(key));
    key = kHeaderPartitionKeyPattern;
    key[13] = 0x04; // a footer key is not a header key
    EXPECT_FALSE(MatchesHeaderPartitionKey(key));
}

TEST(MXFFilePatterns, FooterKeyFoundAnywhereInTheWindowIncludingTheEdges)
{
    const std::size_t keySize = kClosedCompleteFooterKeyPrefix.size();
    std::vector<std::uint8_t> window(kFooterSearchWindow, 0x06); // many false starts
    EXPECT_FALSE(FindLastFooterKey(window));
    for (std::size_t at : {std::size_t{0}, std::size_t{1000}, kFooterSearchWindow - keySize}) {
        std::vector<std::uint8_t> w(kFooterSearchWindow, 0x00);
        std::copy(kClosedCompleteFooterKeyPrefix.begin(), kClosedCompleteFooterKeyPrefix.end(), w.begin() + at);
        EXPECT_EQ(FindLastFooterKey(w), at);
    }
    // A key cut off by the window's end is not a key.
    std::vector<std::uint8_t> cut(kFooterSearchWindow, 0x00);
    std::copy(kClosedCompleteFooterKeyPrefix.begin(), kClosedCompleteFooterKeyPrefix.end() - 1,
              cut.end() - (keySize - 1));
    EXPECT_FALSE(FindLastFooterKey(cut));
    // An open footer (status byte 02) does not count.
    std::vector<std::uint8_t> open(kFooterSearchWindow, 0x00);
    std::copy(kClosedCompleteFooterKeyPrefix.begin(), kClosedCompleteFooterKeyPrefix.end(), open.begin() + 10);
    open[10 + 14] = 0x02;
    EXPECT_FALSE(FindLastFooterKey(open));
    EXPECT_FALSE(FindLastFooterKey(std::span<const std::uint8_t>()));
}

TEST(MaterialIdentifierText, InstanceByteZeroedOnlyInFullLengthText)
{
    const std::string umid = "06.0a.2b.34.01.01.01.05.01.01.0d.20.13.a1.b2.c3."
                             "de.ad.be.ef.00.11.22.33.44.55.66.77.88.99.aa.bb";
    const std::string id = MaterialIdentifierFromUMIDText(umid);
    ASSERT_EQ(id.size(), 64u);
    EXPECT_EQ(id, "060A2B340101010501010D201300B2C3DEADBEEF00112233445566778899AABB");
    EXPECT_EQ(id.substr(26, 6), "00B2C3");

    const std::string original = "06.0a.2b.34.01.01.01.05.01.01.0d.20.13.00.00.00."
                                 "de.ad.be.ef.00.11.22.33.44.55.66.77.88.99.aa.bb";
    EXPECT_EQ(MaterialIdentifierFromUMIDText(original),
              "060A2B340101010501010D2013000000DEADBEEF00112233445566778899AABB");

    // Any other length is only upper-cased.
    EXPECT_EQ(MaterialIdentifierFromUMIDText("ab.cd.ef"), "ABCDEF");
    EXPECT_EQ(MaterialIdentifierFromUMIDText(""), "");
}

} // namespace
} // namespace XMP_PLUGIN
