// Checking and applying an update's writes, with failures injected at every write.
#include "update/WritePlan.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace XMP_PLUGIN {
namespace {

// An in-memory file that fails the k-th write (counting from 1) when asked to.
class MemoryTarget : public PatchTarget {
public:
    // Writes are counted from 1, so the default failAt of 0 never matches and no write fails.
    explicit MemoryTarget(std::vector<std::uint8_t> bytes, int failAt = 0)
        : file(std::move(bytes)), failAt_(failAt) {}
    void seek(std::uint64_t offset) override { pos_ = offset; }
    void write(std::span<const std::uint8_t> bytes) override
    {
        // The throw comes before any byte is stored, so a failing write leaves the file as the
        // earlier writes left it.
        if (++writes_ == failAt_) throw std::runtime_error("disk full");
        // A write past the end grows the file, and any gap is filled with zeros.
        if (pos_ + bytes.size() > file.size()) file.resize(pos_ + bytes.size());
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ += bytes.size();
    }
    void truncate(std::uint64_t size) override { file.resize(size); }
    void flush() override { ++flushes; }
    std::vector<std::uint8_t> file;
    int flushes = 0;
private:
    std::uint64_t pos_ = 0;
    int writes_ = 0;
    int failAt_;
};

// The first and third patches both start at offset 2, so the result depends on the order: applied
// as listed, bytes 2 and 3 end as C1 A2.
WritePlan ThreePatches()
{
    WritePlan plan;
    plan.patches.push_back({2, {0xA1, 0xA2}, "first"});
    plan.patches.push_back({6, {0xB1}, "second"});
    plan.patches.push_back({2, {0xC1}, "third"}); // overwrites part of the first
    return plan;
}

TEST(WritePlan, PatchesOutsideTheWritableRangesAreRefused)
{
    // Each range is an offset and a length: bytes 2 to 3, and byte 6 alone. The straddling patch
    // below covers bytes 3 and 4, so only its first byte is allowed.
    const WritableRange ranges[] = {{2, 2}, {6, 1}};
    EXPECT_EQ(CheckWritePlan(ThreePatches(), ranges), "");
    auto plan = ThreePatches();
    plan.patches.push_back({3, {1, 2}, "straddles"});
    EXPECT_NE(CheckWritePlan(plan, ranges).find("straddles"), std::string::npos);
    plan = ThreePatches();
    // Offset plus length wraps to 0 here, so a plain comparison of end positions would let this
    // patch through.
    plan.patches.push_back({~std::uint64_t{0}, {1}, "wraps"});
    EXPECT_NE(CheckWritePlan(plan, ranges).find("wraps"), std::string::npos);
    plan = ThreePatches();
    // All patches are within the ranges, but a cut at 4 would remove byte 6, which the second
    // patch writes.
    plan.truncateTo = 4;
    EXPECT_NE(CheckWritePlan(plan, ranges).find("second"), std::string::npos);
}

TEST(WritePlan, AppliesInOrderTruncatesAndFlushes)
{
    MemoryTarget target(std::vector<std::uint8_t>(10, 0));
    auto plan = ThreePatches();
    plan.truncateTo = 8;
    ApplyWritePlan(plan, target);
    EXPECT_EQ(target.file, (std::vector<std::uint8_t>{0, 0, 0xC1, 0xA2, 0, 0, 0xB1, 0}));
    EXPECT_EQ(target.flushes, 1);
    // 2 + 1 + 1: the overwritten byte counts twice.
    EXPECT_EQ(plan.bytesWritten(), 4u);
}

TEST(WritePlan, FailureAtAnyWriteKeepsEarlierWritesAndStops)
{
    const std::vector<std::uint8_t> before(10, 0);
    for (int k = 1; k <= 3; ++k) {
        MemoryTarget target(before, k);
        EXPECT_THROW(ApplyWritePlan(ThreePatches(), target), std::runtime_error) << k;
        EXPECT_EQ(target.flushes, 0) << k;
        // With k = 2 only the first patch is in the file; with k = 3 byte 6 is set as well.
        EXPECT_EQ(target.file[2] != 0, k > 1) << k;
        EXPECT_EQ(target.file[6] != 0, k > 2) << k;
    }
}

} // namespace
} // namespace XMP_PLUGIN
