// How a changed object is cut into multipart parts, on the layouts a store meets: the store's own
// part rules (5 MiB to 5 GiB, every part but the last at least the minimum, at most 10,000 parts),
// the new object covered once in order, and no more uploaded than the rules force.

#include "remote/ObjectComposition.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace mxfxmp::remote;

namespace {

constexpr std::uint64_t KiB = 1024, MiB = 1024 * KiB, GiB = 1024 * MiB;

struct Change {
    std::uint64_t offset, length;
};

struct Layout {
    const char* name;
    std::uint64_t oldSize, newSize;
    std::vector<Change> runs;
    std::uint64_t uploaded; // the least the part rules allow for these runs
    std::size_t parts;
};

std::vector<ChangedRun> RunsOf(const Layout& layout)
{
    std::vector<ChangedRun> runs;
    for (const Change& r : layout.runs) runs.push_back({r.offset, std::vector<std::uint8_t>(r.length, 0xAB)});
    return runs;
}

std::string Describe(const std::vector<ComposedPart>& parts)
{
    std::string text;
    for (const ComposedPart& p : parts)
        text += (p.upload ? " up " : " copy ") + std::to_string(p.offset) + "+" + std::to_string(p.length);
    return text;
}

} // namespace

TEST(ComposeParts, EveryLayoutKeepsTheStoresPartRulesAndUploadsTheLeast)
{
    const std::uint64_t footer1 = 1 * GiB - 64 * KiB; // the footer of a 1 GiB delivery
    const Layout layouts[] = {
        // A header metadata rewrite in place: the partition pack and the metadata near the start.
        {"in place near the start", 1 * GiB, 1 * GiB, {{0, 120}, {8 * KiB, 3 * MiB}}, 5 * MiB, 2},
        // A relocation: every partition pack marked open, the footer rewritten and grown.
        {"relocation into the footer", 1 * GiB, 1 * GiB + 2 * MiB, {{0, 120}, {footer1, 64 * KiB + 2 * MiB}},
         5 * MiB + 2 * MiB + 64 * KiB, 3},
        // A copy of just over the largest part: two copies, each far above the minimum.
        {"a copied range of 5 GiB + 1", 5 * GiB + 1 + 10 * MiB, 5 * GiB + 1 + 10 * MiB,
         {{0, 120}, {5 * MiB + 5 * GiB + 1, 100}}, 10 * MiB, 4},
        {"12 GiB in place", 12 * GiB, 12 * GiB, {{0, 120}, {8 * KiB, 3 * MiB}}, 5 * MiB, 4},
        {"12 GiB relocation", 12 * GiB, 12 * GiB + 1 * MiB, {{0, 120}, {12 * GiB - 64 * KiB, 64 * KiB + 1 * MiB}},
         5 * MiB + 1 * MiB + 64 * KiB, 5},
        // A body partition pack far from both ends: its own 5 MiB part, copies on both sides.
        {"a body partition pack far away", 12 * GiB, 12 * GiB + 1 * MiB,
         {{0, 120}, {6 * GiB + 17, 120}, {12 * GiB - 64 * KiB, 64 * KiB + 1 * MiB}}, 5 * MiB + 5 * MiB + 1 * MiB + 64 * KiB, 7},
        // Two body partition packs 6 MiB apart: one upload across both beats two of 5 MiB.
        {"two body partition packs 6 MiB apart", 1 * GiB, 1 * GiB, {{0, 120}, {11 * MiB, 100}, {17 * MiB, 100}},
         5 * MiB + 6 * MiB + 100, 4},
        // Two changes closer than a part: one upload holds both and the gap between.
        {"two changes 2 MiB apart", 1 * GiB, 1 * GiB, {{0, 120}, {2 * MiB, 4 * MiB}}, 6 * MiB, 2},
        // A change in the last 5 MiB: the last part may be short, and it ends the object.
        {"a change at the very end", 1 * GiB, 1 * GiB, {{1 * GiB - 100, 100}}, 100, 2},
        // A change just past the first 5 MiB: the copy before it cannot be that short.
        {"a change 3 MiB in", 1 * GiB, 1 * GiB, {{3 * MiB, 100}}, 5 * MiB, 2},
        {"an object smaller than a part", 3 * MiB, 3 * MiB, {{0, 120}}, 3 * MiB, 1},
        // A shorter object: nothing past its new end is copied.
        {"a shorter object", 1 * GiB, 1 * GiB - 1 * MiB, {{0, 120}, {1 * GiB - 2 * MiB, 64 * KiB}}, 5 * MiB + 1 * MiB, 3},
    };
    constexpr std::uint64_t minimum = 5 * MiB, maximum = 5 * GiB;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::vector<ChangedRun> runs = RunsOf(layout);
        const std::vector<ComposedPart> parts = ComposeParts(runs, layout.oldSize, layout.newSize);
        SCOPED_TRACE(Describe(parts));
        ASSERT_FALSE(parts.empty());
        EXPECT_LE(parts.size(), 10000u);
        std::uint64_t at = 0, uploaded = 0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const ComposedPart& p = parts[i];
            EXPECT_EQ(p.offset, at) << "part " << i + 1 << " does not start where the one before ended";
            EXPECT_GT(p.length, 0u);
            if (i + 1 < parts.size()) {
                EXPECT_GE(p.length, minimum) << "part " << i + 1 << " is below the minimum";
            }
            EXPECT_LE(p.length, maximum) << "part " << i + 1;
            if (!p.upload) {
                EXPECT_LE(p.offset + p.length, layout.oldSize) << "a copy reaches past the old object";
            }
            if (p.upload) uploaded += p.length;
            at += p.length;
        }
        EXPECT_EQ(at, layout.newSize) << "the parts do not make the whole new object";
        for (const Change& r : layout.runs) {
            const bool inUpload = std::any_of(parts.begin(), parts.end(), [&](const ComposedPart& p) {
                return p.upload && p.offset <= r.offset && r.offset + r.length <= p.offset + p.length;
            });
            EXPECT_TRUE(inUpload) << "the change at " << r.offset << " is not uploaded whole";
        }
        EXPECT_EQ(uploaded, layout.uploaded);
        EXPECT_EQ(parts.size(), layout.parts);
    }
}

TEST(ComposeParts, RefusesWhatNoCompositionCanMake)
{
    // Bytes past the old end that no change writes, overlapping changes, more than 10,000 parts.
    const std::vector<ChangedRun> shortTail = {{0, std::vector<std::uint8_t>(10)}};
    EXPECT_THROW(ComposeParts(shortTail, 10 * MiB, 11 * MiB), std::invalid_argument);
    const std::vector<ChangedRun> overlapping = {{0, std::vector<std::uint8_t>(10)}, {5, std::vector<std::uint8_t>(10)}};
    EXPECT_THROW(ComposeParts(overlapping, 10 * MiB, 10 * MiB), std::invalid_argument);
    std::vector<ChangedRun> many;
    for (std::uint64_t i = 0; i < 5001; ++i) many.push_back({i * 20 * MiB + 10 * MiB, std::vector<std::uint8_t>(1)});
    EXPECT_THROW(ComposeParts(many, 5001 * 20 * MiB, 5001 * 20 * MiB), std::invalid_argument);
}
