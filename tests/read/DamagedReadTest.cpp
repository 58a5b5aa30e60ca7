// Damaged MXF files never fail a read: the handler answers with the packet it could make
// (at most the identifier) and no AS-11 values, and nothing crashes. Damage the reader can
// route around (a random index pack that lies) gives all the values; none gives a part of them.

#include "mxf/MXF_MetaHandler.hpp"
#include "tests/mxfsdk/DamagedFiles.hpp"
#include "tests/read/ReadSupport.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

namespace XMP_PLUGIN {
namespace {

namespace fx = mxfxmp::fixtures;
using mxfxmp::test::AS11PropertyNames;
using mxfxmp::test::ScratchDir;

// Searching for the key as a std::string built from an iterator pair keeps its zero bytes, which a
// C string would end at. The result is the offset of the key's first byte at its first occurrence,
// so callers reach the length field at +16 and the value at +20.
std::size_t Find(const std::string& bytes, std::initializer_list<std::uint8_t> key)
{
    const std::string needle(key.begin(), key.end());
    const std::size_t at = bytes.find(needle);
    EXPECT_NE(at, std::string::npos);
    return at;
}

const std::initializer_list<std::uint8_t> kUKDPPSetKey{0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                                        0x0d, 0x0c, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00};
const std::initializer_list<std::uint8_t> kPrimerKey{0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01,
                                                     0x0d, 0x01, 0x02, 0x01, 0x01, 0x05, 0x01, 0x00};

// One way of spoiling a fixture. The lambdas in the table capture nothing, so they convert to the
// plain function pointer; each gets its own copy of the bytes, which leaves the intact fixture
// unchanged for the next entry.
struct Damage {
    const char* what;
    std::string (*apply)(std::string bytes, const fx::FixtureLayout& layout);
    // Left false, the test expects no AS-11 property at all; true expects the full 48.
    bool recoverable = false;
};

const Damage kDamages[] = {
    {"truncated inside the header metadata",
     [](std::string b, const fx::FixtureLayout& l) {
         // Half the length past the start of the sets lands in the middle of the metadata, after
         // some sets and before others.
         return b.substr(0, l.partitions[0].metadataSets.offset + l.partitions[0].metadataSets.length / 2);
     }},
    {"truncated in the essence",
     [](std::string b, const fx::FixtureLayout& l) { return b.substr(0, l.partitions[1].essence.offset + 10); }},
    {"truncated inside the footer pack",
     [](std::string b, const fx::FixtureLayout& l) { return b.substr(0, l.partitions.back().offset + 30); }},
    {"framework set longer than its header metadata",
     [](std::string b, const fx::FixtureLayout&) {
         const std::size_t at = Find(b, kUKDPPSetKey);
         // 0x83 announces three length bytes, so the set claims 0x7fffff = 8388607 bytes. The
         // field keeps its four bytes and nothing after it moves.
         b[at + 16] = '\x83', b[at + 17] = '\x7f', b[at + 18] = '\xff', b[at + 19] = '\xff';
         return b;
     }},
    {"framework set with a length of zero",
     [](std::string b, const fx::FixtureLayout&) {
         const std::size_t at = Find(b, kUKDPPSetKey);
         // The set now ends where its items begin, so the old items lie where the next key is
         // expected.
         b[at + 16] = '\x83', b[at + 17] = '\0', b[at + 18] = '\0', b[at + 19] = '\0';
         return b;
     }},
    {"BER length of 9 bytes and more",
     [](std::string b, const fx::FixtureLayout&) {
         // 0x89 announces nine length bytes, more than a 64-bit number holds.
         b[Find(b, kUKDPPSetKey) + 16] = '\x89';
         return b;
     }},
    {"primer pack key damaged",
     [](std::string b, const fx::FixtureLayout&) {
         // Byte 13 of the key changes from 0x05 to 0x7e; the pack's length and contents stay as
         // they were.
         b[Find(b, kPrimerKey) + 13] = '\x7e';
         return b;
     }},
    {"primer pack claims a million entries",
     [](std::string b, const fx::FixtureLayout&) {
         // Key (16) and length (4) come first, so +20 is the big-endian entry count: 0x000f4240 =
         // 1000000.
         const std::size_t at = Find(b, kPrimerKey) + 20;
         b[at] = '\0', b[at + 1] = '\x0f', b[at + 2] = '\x42', b[at + 3] = '\x40';
         return b;
     }},
    {"header byte count past the end of the file",
     [](std::string b, const fx::FixtureLayout& l) {
         const std::size_t field = l.partitions[0].offset + 20 + 32; // HeaderByteCount, 4-byte BER
         // Eight bytes of 0x7f make a huge count that is still positive when read as a signed
         // 64-bit number.
         for (int i = 0; i < 8; ++i)
             b[field + i] = '\x7f';
         return b;
     }},
    {"footer offset in the random index pack past the end",
     [](std::string b, const fx::FixtureLayout& l) {
         // Each entry is 12 bytes, a 4-byte stream ID and an 8-byte offset: 20 + 24 + 4 = 48 bytes
         // from the start of the pack.
         const std::size_t entry = l.rip.offset + 20 + 12 * 2 + 4; // third entry's offset
         for (int i = 0; i < 8; ++i)
             b[entry + i] = '\x7f';
         return b;
     },
     true},
    {"footer pack pointing back at itself",
     [](std::string b, const fx::FixtureLayout& l) {
         const std::size_t previous = l.partitions.back().offset + 20 + 16; // PreviousPartition
         const std::uint64_t self = l.partitions.back().offset;
         // Written big-endian, highest byte first: i = 0 shifts by 56, i = 7 by 0. A reader that
         // follows the backward links without a check would stay on this partition for ever.
         for (int i = 0; i < 8; ++i)
             b[previous + i] = static_cast<char>(self >> (56 - 8 * i));
         return b;
     }},
};

TEST(DamagedRead, EveryDamagedFileGivesAPacketWithoutAS11Values)
{
    mxfxmp::test::UseBuiltDictionaries();
    fx::FixtureLayout layout;
    const std::string intact = fx::buildFixture(fx::FixtureOptions{}, &layout);
    // The damages index partitions[1] and the third index pack entry, so another layout must stop
    // the test here.
    ASSERT_EQ(layout.partitions.size(), 3u);
    ScratchDir dir;
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        const auto media = dir / "clip.mxf";
        mxfxmp::test::writeFile(media, damage.apply(intact, layout));
        MXF_MetaHandler handler(media.string(), 0, 0, 0);
        std::string packet;
        ASSERT_NO_THROW(handler.ReadPacket(nullptr, packet));
        SXMPMeta meta;
        ASSERT_NO_THROW(meta.ParsePacket(packet));
        const std::size_t imported = AS11PropertyNames(meta).size();
        EXPECT_EQ(imported, damage.recoverable ? 48u : 0u);
    }
}

// The SDK's own table of damaged files, through the whole read: never an exception, and the
// AS-11 values all there or none of them. The SDK's tests try the file cut at every byte; here
// every seventh cut is enough to cross each item and set boundary of the read path.
TEST(DamagedRead, TheSDKsDamagedFilesTable)
{
    mxfxmp::test::UseBuiltDictionaries();
    ScratchDir dir;
    const auto media = dir / "clip.mxf";
    const auto valid = sdktest::ValidFixture();
    mxfxmp::test::writeFile(media, std::string(valid.begin(), valid.end()));
    std::size_t complete = 0;
    {
        MXF_MetaHandler handler(media.string(), 0, 0, 0);
        std::string packet;
        handler.ReadPacket(nullptr, packet);
        SXMPMeta meta;
        meta.ParsePacket(packet);
        complete = AS11PropertyNames(meta).size();
        // Guards the comparison below: were the intact file to give nothing, "all or none" would
        // hold trivially.
        ASSERT_GT(complete, 40u);
    }
    std::size_t cut = 0;
    for (const auto& damaged : sdktest::DamagedFiles()) {
        // The && evaluates cut++ just for names that begin with "cut at ", so cuts 0, 7, 14 and so
        // on run, and entries of other kinds are neither counted nor skipped.
        if (damaged.name.rfind("cut at ", 0) == 0 && cut++ % 7 != 0)
            continue;
        SCOPED_TRACE(damaged.name);
        mxfxmp::test::writeFile(media, std::string(damaged.bytes.begin(), damaged.bytes.end()));
        MXF_MetaHandler handler(media.string(), 0, 0, 0);
        std::string packet;
        ASSERT_NO_THROW(handler.ReadPacket(nullptr, packet));
        SXMPMeta meta;
        ASSERT_NO_THROW(meta.ParsePacket(packet));
        const std::size_t imported = AS11PropertyNames(meta).size();
        if (damaged.mustFail)
            EXPECT_EQ(imported, 0u);
        else
            EXPECT_TRUE(imported == 0 || imported == complete) << imported;
    }
}

} // namespace
} // namespace XMP_PLUGIN
