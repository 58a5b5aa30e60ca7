/*
 * Compares one packet with one file's expected list in both directions. Each expected value goes
 * through a visitor that picks the comparison by the value's type, and its path is collected; the
 * collected names must then equal the names found in the packet. The checks are EXPECTs, so one
 * run reports every mismatch.
 */
#include "tests/read/InteropChecks.hpp"

#include "tests/read/ReadSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace mxfxmp::test {

namespace {

struct ValueCheck {
    const SXMPMeta& meta;
    const char* path;

    void operator()(const std::string& text) const { EXPECT_EQ(Text(meta, path), text) << path; }
    void operator()(bool flag) const
    {
        // Starts as the opposite of the expected flag, so a read that stores nothing cannot match
        // by chance.
        bool value = !flag;
        EXPECT_TRUE(meta.ReadBool(NamespaceOf(path), path, &value)) << path;
        EXPECT_EQ(value, flag) << path;
    }
    void operator()(std::int64_t number) const
    {
        XMP_Int64 value = 0;
        EXPECT_TRUE(meta.ReadInt64(NamespaceOf(path), path, &value)) << path;
        EXPECT_EQ(value, number) << path;
    }
    // Compared as text, so a year written as a full date, such as 2019-01-01, fails.
    void operator()(YearOnly year) const { EXPECT_EQ(Text(meta, path), std::to_string(year.year)) << path; }
    void operator()(DateOnly date) const
    {
        XMPDateValue value{};
        EXPECT_TRUE(meta.ReadDate(NamespaceOf(path), path, &value)) << path;
        EXPECT_EQ(value.year, date.year) << path;
        EXPECT_EQ(value.month, date.month) << path;
        EXPECT_EQ(value.day, date.day) << path;
        // A date alone must not gain a time of day on its way into the packet.
        EXPECT_FALSE(value.hasTime) << path;
    }
    void operator()(const TextItems& items) const { EXPECT_EQ(Items(meta, path), items) << path; }
};

} // namespace

void ExpectInteropPacket(const SXMPMeta& meta, const InteropFile& file)
{
    EXPECT_EQ(Text(meta, "dc:identifier"), file.identifier);
    std::vector<std::string> expectedNames;
    for (const ExpectedProperty& property : file.as11) {
        std::visit(ValueCheck{meta, property.path}, property.value);
        expectedNames.push_back(property.path);
    }
    // Vector equality depends on order, while the table follows its own. A missing, extra or
    // twice-listed property fails the comparison.
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(AS11PropertyNames(meta), expectedNames);
}

} // namespace mxfxmp::test
