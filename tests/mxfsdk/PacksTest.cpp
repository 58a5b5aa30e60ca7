/*
 * Checks the partition pack, random index pack and fill item code against exact byte counts and
 * offsets. Packs are serialised to bytes, read back through a memory source and a KLV reader or
 * handed straight to Parse, then compared with what went in. Damaged copies of the same bytes must
 * throw. The fill tests run writeFillKLV into a memory sink and check how far alignBytes says data
 * must grow to reach the next grid line.
 */
#include "sdk/mxf/DataIO/Memory/MemoryDataSink.hpp"
#include "sdk/mxf/DataIO/Memory/MemoryDataSource.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/Reader.hpp"
#include "sdk/mxf/Packs/PartitionPack.hpp"
#include "sdk/mxf/Packs/RandomIndexPack.hpp"
#include "sdk/mxf/Utils/Fill.hpp"

#include <gtest/gtest.h>

namespace {

using namespace MXF::SDK;
using Bytes = std::vector<std::uint8_t>;

// UniversalLabel equality ignores the eighth byte of a label, so comparing labels alone does not
// prove that every byte survived.
const Types::UniversalLabel kOP1a("06.0e.2b.34.04.01.01.01.0d.01.02.01.01.01.09.00");

// Builds the closed, complete footer pack shared by the partition tests. Two 16-byte labels go
// into the batch, which is where the 32 variable bytes of the expected size come from.
Packs::PartitionPack FooterPack()
{
    Types::Batch containers(16);
    containers.add(kOP1a.bytes());
    containers.add(Types::UniversalLabel("06.0e.2b.34.04.01.01.0a.0d.01.03.01.02.10.60.01").bytes());
    Packs::PartitionPack pack(Packs::buildPartitionPackKey(Packs::kFooterPartition, Packs::kClosedComplete), 512,
                              955904, 0, kOP1a, containers);
    pack.setPreviousPartition(84972);
    pack.setFooterPartition(955904);
    pack.setHeaderByteCount(16680);
    pack.setIndexSID(1);
    return pack;
}

TEST(PartitionPack, SerialisesAndParsesEveryField)
{
    const Packs::PartitionPack pack = FooterPack();
    const Bytes wire = pack.serialize();
    // A 16-byte key, a 4-byte length field, 88 fixed value bytes (the 8-byte batch header
    // included) and two 16-byte labels make 140.
    ASSERT_EQ(wire.size(), 16u + 4 + 88 + 32);
    // Bytes 13 and 14 of the key carry the partition kind and status, so a footer that is closed
    // and complete shows 4 and 4.
    EXPECT_EQ(wire[13], 4);
    EXPECT_EQ(wire[14], 4);
    EXPECT_EQ(pack.serializedSize(), wire.size());

    DataIO::Memory::MemoryDataSource source(wire);
    KLV::Reader reader(source);
    auto klv = reader.nextKLV();
    const auto parsed = Packs::PartitionPack::Parse(klv->key(), klv->value(), klv->berLength());
    EXPECT_TRUE(parsed.isFooter() && parsed.isClosed() && parsed.isComplete());
    EXPECT_EQ(parsed.kagSize(), 512u);
    EXPECT_EQ(parsed.thisPartition(), 955904u);
    EXPECT_EQ(parsed.previousPartition(), 84972u);
    EXPECT_EQ(parsed.footerPartition(), 955904u);
    EXPECT_EQ(parsed.headerByteCount(), 16680u);
    EXPECT_EQ(parsed.indexSID(), 1u);
    EXPECT_EQ(parsed.operationalPattern(), kOP1a);
    EXPECT_EQ(parsed.essenceContainers().count(), 2u);
    // Comparing whole byte strings also covers what the getters above leave out, such as the
    // eighth byte of each label.
    EXPECT_EQ(parsed.serialize(), wire);

    // An emptied batch makes the pack 16 bytes shorter per label.
    Packs::PartitionPack shorter = parsed;
    shorter.setEssenceContainers(Types::Batch(16));
    // The size is worked out from the current batch, not remembered from parsing: 140 - 32 = 108.
    EXPECT_EQ(shorter.serializedSize(), wire.size() - 32);
}

TEST(PartitionPack, RejectsShortValuesAndBatchesThatLie)
{
    const Bytes wire = FooterPack().serialize();
    const Types::UniversalLabel key = Types::UniversalLabel::FromBytes(wire);
    // Skips the 16-byte key and 4-byte length field. The span points into wire, which must outlive
    // it.
    const std::span<const std::uint8_t> value(wire.data() + 20, wire.size() - 20);
    // One byte less than the fixed part, so the batch header itself is cut short.
    EXPECT_THROW(Packs::PartitionPack::Parse(key, value.first(87), 4), Exceptions::BaseException);
    Bytes lying(value.begin(), value.end());
    // The batch header fills value bytes 80 to 87, count first and element size second, both
    // big-endian. Bytes 83 and 87 are therefore the low bytes of the two numbers.
    lying[83] = 9; // nine labels announced, two present
    EXPECT_THROW(Packs::PartitionPack::Parse(key, lying, 4), Exceptions::BaseException);
    lying = Bytes(value.begin(), value.end());
    lying[87] = 15; // element size 15
    EXPECT_THROW(Packs::PartitionPack::Parse(key, lying, 4), Exceptions::BaseException);
    Bytes padded(value.begin(), value.end());
    padded.resize(padded.size() + 5);
    EXPECT_NO_THROW(Packs::PartitionPack::Parse(key, padded, 4)) << "surplus bytes are tolerated";
    // Byte 13 of this key is 05, where the footer's key has 04. A key that names no partition pack
    // is refused even though the value is well formed.
    EXPECT_THROW(Packs::PartitionPack::Parse(Types::UniversalLabel("06.0e.2b.34.02.05.01.01.0d.01.02.01.01.05.01.00"),
                                             value, 4),
                 Exceptions::BaseException);
}

TEST(RandomIndexPack, SerialisesWithItsWholeLengthLast)
{
    Packs::RandomIndexPack rip;
    rip.add(0, 0);
    rip.add(0, 84972);
    rip.add(2, 85270);
    rip.add(0, 3637258);
    const Bytes wire = rip.serialize();
    // Each entry takes 12 bytes, a 4-byte SID and an 8-byte offset: 16 + 4 + 4 * 12 + 4 = 72, or
    // 0x48.
    ASSERT_EQ(wire.size(), 72u);
    EXPECT_EQ(rip.serializedSize(), 72u);
    EXPECT_EQ((Bytes(wire.end() - 4, wire.end())), (Bytes{0, 0, 0, 0x48}));
    // Parse sees the 52 value bytes only. The length width of 4 is passed along because the stored
    // total also counts key and length field: 16 + 4 + 52 = 72.
    const auto parsed = Packs::RandomIndexPack::Parse(std::span<const std::uint8_t>(wire).subspan(20), 4);
    EXPECT_EQ(parsed.entries(), rip.entries());
    Bytes broken = wire;
    broken.back() = 0x47;
    EXPECT_THROW(Packs::RandomIndexPack::Parse(std::span<const std::uint8_t>(broken).subspan(20), 4),
                 Exceptions::BaseException);
}

// A fill item is a 16-byte key, a length field and padding, 17 bytes at the least. The asked width
// is a wish: it shrinks when the item is too small for it and grows when it cannot express the
// padding length.
TEST(Fill, WritesExactlyTheWholeLengthWithTheWidthThatFits)
{
    struct Case {
        std::uint64_t whole;
        std::uint8_t askedWidth;
        std::uint8_t width;
    };
    // With 17 bytes only a 1-byte length fits. For 145, width 1 would leave 128 bytes of padding,
    // above its limit of 127, so width 2 is used with 127. For 70000, width 3 ends at 65535, so 4
    // is needed.
    const Case cases[] = {{17, 4, 1}, {18, 4, 2}, {19, 4, 3}, {20, 4, 4}, {25, 9, 9}, {25, 4, 4},
                          {500, 4, 4}, {143, 1, 1}, {145, 1, 2}, {70000, 2, 4}, {24, 8, 8}};
    for (const auto& c : cases) {
        DataIO::Memory::MemoryDataSink sink;
        Utils::writeFillKLV(sink, c.whole, c.askedWidth);
        ASSERT_EQ(sink.bytes().size(), c.whole) << c.whole;
        DataIO::Memory::MemoryDataSource source(sink.bytes());
        KLV::Reader reader(source);
        auto klv = reader.nextKLV();
        EXPECT_TRUE(Utils::IsFillKey(klv->key()));
        EXPECT_EQ(klv->berLength(), c.width) << c.whole;
        EXPECT_EQ(klv->klvLength(), c.whole);
    }
    DataIO::Memory::MemoryDataSink sink;
    // A whole length of 0 means no fill is wanted: nothing is written and nothing thrown, unlike 1
    // to 16, which no item can have.
    Utils::writeFillKLV(sink, 0, 4);
    EXPECT_TRUE(sink.bytes().empty());
    for (std::uint64_t small : {1, 16})
        EXPECT_THROW(Utils::writeFillKLV(sink, small, 4), Exceptions::BaseException);
    EXPECT_TRUE(sink.bytes().empty()) << "nothing is written for an impossible fill";
    EXPECT_TRUE(Utils::IsFillKey(Types::UniversalLabel("06.0e.2b.34.01.01.01.01.03.01.02.10.01.00.00.00")));
}

// The growth is either 0 or at least the 20 bytes asked for. Size 500 on a grid of 512 is 12
// short, too few for a fill item, so another 512 is added to give 524; size 492 is exactly 20
// short and needs no extra step.
TEST(Fill, AlignmentGrowthLeavesRoomForAFillItem)
{
    struct Case {
        std::uint32_t kag;
        std::uint64_t size;
        std::uint64_t growth;
    };
    const Case cases[] = {{1, 30000, 0}, {0, 5, 0}, {512, 1024, 0}, {512, 1000, 24}, {512, 500, 524},
                          {512, 492, 20}, {256, 250, 262}};
    for (const auto& c : cases)
        EXPECT_EQ(Utils::alignBytes(c.kag, c.size, 20), c.growth) << c.kag << " " << c.size;
}

} // namespace
