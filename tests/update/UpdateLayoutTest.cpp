// Layout decisions of an update: fill sizing, the in-place rule and the rebuilt footer.
#include "update/FillItem.hpp"
#include "update/UpdateLayout.hpp"

#include <gtest/gtest.h>

namespace XMP_PLUGIN {
namespace {

TEST(FillItem, WidthKeepsThePreferredOneAndNarrowsOnlyToKeepAValue)
{
    struct Case { std::uint64_t length; std::uint8_t preferred; std::optional<std::uint8_t> width; };
    const Case cases[] = {
        {500, 4, 4},   {21, 4, 4},    {17, 4, 1},      // only 17 bytes leave no value
        {20, 4, 3},    {19, 4, 2},    {18, 4, 1},      // narrowed to keep one byte of value
        {16, 4, {}},   {0, 4, {}},    {144, 1, 1},     {145, 1, 2},  // short form holds 127
        {500, 0, 4},   // unknown width: the usual four bytes
        {(1ull << 32) + 100, 4, 6},   // too long for four bytes: widened
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FillBerWidthFor(c.length, c.preferred), c.width)
            << "length " << c.length << " preferred " << int(c.preferred);
        if (c.width) {
            EXPECT_TRUE(BerWidthCanHold(*c.width, c.length - 16 - *c.width));
            if (c.length > 17) {
                EXPECT_GT(c.length - 16 - *c.width, 0u) << c.length;
            }
        }
    }
}

TEST(InPlace, FitsWhileAtLeastEighteenBytesOfTheSpanRemain)
{
    struct Case { std::uint64_t oldSize, fill; std::uint8_t width; std::uint64_t newSize;
                  std::optional<FillSpec> result; };
    const Case cases[] = {
        {10000, 2000, 4, 11500, FillSpec{500, 4}},
        {10000, 2000, 4, 11982, FillSpec{18, 1}},  // span - 18: narrowed length field, one byte of value
        {10000, 2000, 4, 11980, FillSpec{20, 3}},
        {10000, 2000, 4, 11983, {}},                // span - 17
        {10000, 2000, 4, 13000, {}},
        {10000, 0, 4, 9990, {}},                    // no fill, 10 bytes smaller
        {10000, 0, 4, 9982, FillSpec{18, 1}},
        {10000, 2000, 0, 11000, FillSpec{1000, 4}}, // fill not measured
        {10000, 2000, 1, 11000, FillSpec{1000, 3}}, // neither short form nor one byte holds it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlanInPlace(c.oldSize, c.fill, c.width, c.newSize), c.result)
            << c.oldSize << "+" << c.fill << " -> " << c.newSize;
    }
}

std::uint64_t NoAlignment(std::uint32_t, std::uint64_t, std::uint64_t) { return 0; }

// Growth to the next multiple of the KAG, at least a fill item's overhead when not zero.
std::uint64_t KagAlignment(std::uint32_t kag, std::uint64_t count, std::uint64_t overhead)
{
    if (kag <= 1) return 0;
    std::uint64_t growth = (kag - count % kag) % kag;
    while (growth != 0 && growth < overhead) growth += kag;
    return growth;
}

FooterFacts Footer(std::uint64_t hbc, std::uint64_t ibc, std::uint64_t rip, std::uint32_t kag = 1)
{
    FooterFacts f;
    f.offset = 100000;
    f.packLength = 120;
    f.metadataOffset = f.offset + f.packLength;
    f.kagSize = kag;
    f.packBerWidth = 4;
    f.headerByteCount = hbc;
    f.indexOffset = f.metadataOffset + hbc;
    f.indexByteCount = ibc;
    f.fileSize = f.indexOffset + ibc + rip;
    return f;
}

TEST(FooterLayout, MetadataIndexAndRipFollowThePackInOrder)
{
    const auto footer = Footer(0, 512, 60);
    const auto r = PlanFooter(footer, 30000, 60, NoAlignment);
    ASSERT_TRUE(r.layout) << r.refusal;
    const auto& l = *r.layout;
    EXPECT_EQ(l.headerByteCount, 30000u);
    EXPECT_FALSE(l.fill);
    EXPECT_EQ(l.metadataOffset, 100120u);
    EXPECT_EQ(l.indexTargetOffset, 130120u); // the index is kept, after the new metadata
    EXPECT_EQ(l.ripOffset, 130632u);
    EXPECT_EQ(l.newFileSize, 130692u);
}

TEST(FooterLayout, OldMetadataAreaIsKeptSoNothingAfterItMoves)
{
    const auto footer = Footer(35000, 512, 60);
    const auto r = PlanFooter(footer, 30000, 60, NoAlignment);
    ASSERT_TRUE(r.layout) << r.refusal;
    EXPECT_EQ(r.layout->headerByteCount, 35000u);
    EXPECT_EQ(r.layout->fill, (FillSpec{5000, 4}));
    EXPECT_EQ(r.layout->indexTargetOffset, footer.indexOffset);
    EXPECT_EQ(r.layout->newFileSize, footer.fileSize);
}

TEST(FooterLayout, SlackTooSmallForAFillGrowsTheArea)
{
    for (std::uint64_t slack = 1; slack < 17; ++slack) {
        const auto r = PlanFooter(Footer(30000 + slack, 0, 0), 30000, 0, NoAlignment);
        ASSERT_TRUE(r.layout) << r.refusal;
        EXPECT_EQ(r.layout->headerByteCount, 30018u) << slack;
        EXPECT_EQ(r.layout->fill, (FillSpec{18, 1})) << slack;
    }
    const auto r = PlanFooter(Footer(30019, 0, 0), 30000, 0, NoAlignment);
    ASSERT_TRUE(r.layout);
    EXPECT_EQ(r.layout->fill, (FillSpec{19, 2}));
}

TEST(FooterLayout, LargerKagAlignsTheByteCount)
{
    const auto r = PlanFooter(Footer(0, 0, 60, 512), 30000, 60, KagAlignment);
    ASSERT_TRUE(r.layout) << r.refusal;
    EXPECT_EQ(r.layout->headerByteCount % 512, 0u);
    EXPECT_GE(r.layout->headerByteCount, 30000u + 17u);
    EXPECT_EQ(r.layout->fill->wholeLength, r.layout->headerByteCount - 30000);
    // Exactly on a KAG boundary: no fill at all.
    const auto exact = PlanFooter(Footer(0, 0, 60, 512), 512 * 60, 60, KagAlignment);
    ASSERT_TRUE(exact.layout);
    EXPECT_EQ(exact.layout->headerByteCount, 512u * 60);
    EXPECT_FALSE(exact.layout->fill);
}

TEST(FooterLayout, ByteCountsPastTheEndOfTheFileAreRefused)
{
    auto footer = Footer(1000, 512, 60);
    footer.fileSize -= 600; // the index would run past the end
    const auto r = PlanFooter(footer, 30000, 60, NoAlignment);
    EXPECT_FALSE(r.layout);
    EXPECT_FALSE(r.refusal.empty());
    footer = Footer(1000, 512, 60);
    footer.headerByteCount = ~std::uint64_t{0};
    EXPECT_FALSE(PlanFooter(footer, 30000, 60, NoAlignment).layout);
    footer = Footer(1000, 512, 60);
    footer.indexOffset -= 1; // index inside the header metadata
    EXPECT_FALSE(PlanFooter(footer, 30000, 60, NoAlignment).layout);
}

} // namespace
} // namespace XMP_PLUGIN
