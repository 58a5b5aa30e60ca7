/*
 * Tests the decoding of KLV packets, from the BER length field alone up to a reader walking whole
 * packets in memory and on disk. The reader tests follow the order the reader needs: nextKLV
 * parses a key and a length and leaves the source at the value, then skipValue moves to the next
 * packet. Input that ends between packets gives an empty result, while input that ends inside one
 * throws.
 */
#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/DataIO/Memory/MemoryDataSource.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/BerLength.hpp"
#include "sdk/mxf/KLV/Reader.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace MXF::SDK;
using Bytes = std::vector<std::uint8_t>;

// The eighth byte, the version, is 0x02 here. The reader test compares the key with a label that
// has 0x01 there and expects them to be equal.
const Bytes kFillKey = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x02,
                        0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One encoded length with its decoded value and the size of the whole field, the leading byte
// included.
struct BerCase {
    Bytes field;
    std::uint64_t value;
    std::uint8_t width;
};

// Below 0x80 the first byte is the length itself. From 0x81 to 0x88 its low bits give the number
// of bytes that follow, so 83 00 00 05 is the value 5 in a field of width 4.
TEST(BerLength, DecodesEveryLegalWidthIncludingNonMinimalForms)
{
    const BerCase cases[] = {
        {{0x00}, 0, 1},
        {{0x7f}, 127, 1},
        {{0x81, 0x80}, 128, 2},
        {{0x82, 0x01, 0x00}, 256, 3},
        {{0x83, 0x00, 0x00, 0x05}, 5, 4},
        {{0x84, 0x01, 0x02, 0x03, 0x04}, 0x01020304, 5},
        {{0x85, 0, 0, 0, 0, 9}, 9, 6},
        {{0x86, 0, 0, 0, 0, 1, 0}, 256, 7},
        {{0x87, 0, 0, 0, 0, 0, 0, 0x2a}, 42, 8},
        {{0x88, 0, 0, 0, 1, 0, 0, 0, 0}, std::uint64_t{1} << 32, 9},
    };
    for (const auto& c : cases) {
        auto ber = KLV::ParseBerLength(c.field);
        ASSERT_TRUE(ber) << c.value;
        EXPECT_EQ(ber->value, c.value);
        EXPECT_EQ(ber->width, c.width);
        // Round trip at the same width.
        Bytes out;
        // The width has to be passed in, because the value 5 alone would fit one byte and the
        // padded form would be lost.
        KLV::AppendBerLength(out, c.value, c.width);
        EXPECT_EQ(out, c.field);
    }
}

TEST(BerLength, RefusesIndefiniteOverlongAndOutOfRangeForms)
{
    const Bytes bad[] = {{0x80}, {0x89, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {0xff},
                         {0x88, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    for (const auto& field : bad)
        EXPECT_THROW(KLV::ParseBerLength(field), Exceptions::BaseException) << int(field[0]);
    // A field that is merely cut short gives an empty result instead of throwing: 0x83 announces
    // three bytes and only one is there.
    EXPECT_FALSE(KLV::ParseBerLength(Bytes{0x83, 0x00}));
    Bytes out;
    // One byte holds at most 127, and a field of width 4 has three value bytes, so its limit is
    // 2^24 - 1.
    EXPECT_THROW(KLV::AppendBerLength(out, 128, 1), Exceptions::BaseException);
    EXPECT_THROW(KLV::AppendBerLength(out, 1 << 24, 4), Exceptions::BaseException);
}

TEST(KLVReader, ReadsPacketsInOrderAndCountsThem)
{
    const Bytes data = Concat({kFillKey, {0x03, 1, 2, 3}, kFillKey, {0x83, 0, 0, 0}});
    DataIO::Memory::MemoryDataSource source(data);
    KLV::Reader reader(source);
    std::uint64_t counter = 0;
    auto first = reader.nextKLV(counter, 16384);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->key(), Types::UniversalLabel("06.0e.2b.34.01.01.01.01.03.01.02.10.01.00.00.00"))
        << "the version byte does not change what a key names";
    EXPECT_EQ(first->length(), 3u);
    // 16 key bytes, 1 length byte and 3 value bytes.
    EXPECT_EQ(first->klvLength(), 20u);
    EXPECT_EQ(first->value(), (Bytes{1, 2, 3}));
    EXPECT_EQ(source.absoluteOffset(), 17u) << "the source stays at the value";
    // Reading the value left the source at 17, so without this step the next key would be parsed
    // from the value bytes.
    reader.skipValue(*first);
    auto second = reader.nextKLV(counter, 16384);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->berLength(), 4);
    EXPECT_EQ(second->length(), 0u);
    reader.skipValue(*second);
    EXPECT_FALSE(reader.nextKLV(counter, 16384));
    // The call that met the end of the data did not count.
    EXPECT_EQ(counter, 2u);
}

// Each input must already throw from nextKLV, with no value asked for. A length therefore has to
// be checked against what the source still holds: the 0x05 case claims five bytes and has two.
TEST(KLVReader, DamagedPacketsThrowWithoutLargeAllocations)
{
    const Bytes cases[] = {
        Bytes(kFillKey.begin(), kFillKey.begin() + 10),                // key cut short
        kFillKey,                                                      // no length field
        Concat({kFillKey, {0x83, 0x00}}),                              // length field cut short
        Concat({kFillKey, {0x80, 0, 0}}),                              // indefinite length
        Concat({kFillKey, {0x89, 0, 0, 0, 0, 0, 0, 0, 0, 0}}),         // over-long length field
        Concat({kFillKey, {0x88, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}}), // length far past the end
        Concat({kFillKey, {0x05, 1, 2}}),                              // value cut short
        Bytes(20, 0xab),                                               // not KLV at all
    };
    for (const auto& data : cases) {
        DataIO::Memory::MemoryDataSource source(data);
        KLV::Reader reader(source);
        EXPECT_THROW(reader.nextKLV(), Exceptions::BaseException) << data.size();
    }
}

TEST(KLVReader, SkippingAHugeValueReadsNoneOfIt)
{
    mxfxmp::test::ScratchDir dir;
    const auto path = dir / "huge.klv";
    const std::uint64_t huge = std::uint64_t{2} << 30; // 2 GiB, sparse on disk
    {
        // The eight length bytes hold 0x80000000, which is 2 GiB. Key and length field take 16 + 9
        // = 25 bytes, the 25 used in the offsets below.
        Bytes head = Concat({kFillKey, {0x88, 0, 0, 0, 0, 0x80, 0, 0, 0}});
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    }
    // The stream above is closed by the end of its block before the file is extended. The second
    // packet is then appended after the gap, at 25 + huge.
    std::filesystem::resize_file(path, 25 + huge);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        Bytes tail = Concat({kFillKey, {0x00}});
        out.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
    }
    DataIO::File::FileDataSource source(path, -1);
    KLV::Reader reader(source);
    std::uint64_t counter = 0;
    auto essence = reader.nextKLV(counter, 16384);
    ASSERT_TRUE(essence);
    EXPECT_EQ(essence->length(), huge);
    EXPECT_FALSE(essence->valueLoaded());
    reader.skipValue(*essence);
    auto next = reader.nextKLV(counter, 16384);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->offset(), 25 + huge);
    // The two keys and length fields come to 42 bytes. The limit leaves room for buffered reading
    // but is far below the 2 GiB value.
    EXPECT_LT(source.bytesRead(), 256u * 1024) << "only keys and lengths were read";
}

} // namespace
