/*
 * Builds a valid MXF file in memory and derives from it a table of copies, each damaged in one way
 * or cut short. A small KLV walk of its own finds the packets, so the SDK under test has no part
 * in placing the damage. The fixture has to be built first, because that also fills the shared
 * layout from which the partition offsets are taken. Each mutation then works on a fresh copy of
 * the valid bytes, where the offsets found by the walk still hold.
 */
#include "tests/mxfsdk/DamagedFiles.hpp"

#include "tests/fixtures/FixtureWriter.hpp"

#include <algorithm>
#include <stdexcept>

namespace sdktest {

namespace {

using Bytes = std::vector<std::uint8_t>;

// A KLV found by a walk independent of the SDK under test.
struct Item {
    // All positions are absolute offsets into the file's bytes, and end() is where the next packet
    // starts.
    std::size_t offset;
    std::size_t lengthAt; // first byte of the length field
    std::size_t lengthWidth;
    std::size_t valueAt;
    std::size_t valueLength;
    std::size_t end() const { return valueAt + valueLength; }
};

// Reads one packet header at a position that must be the start of a key. The check asks for 17
// bytes, the key and the first length byte; a shorter rest throws.
Item ItemAt(const Bytes& b, std::size_t at)
{
    if (at + 17 > b.size())
        throw std::runtime_error("fixture walk ran off the file");
    Item item{at, at + 16, 1, 0, 0};
    const std::uint8_t first = b[at + 16];
    std::uint64_t length = first;
    // Below 0x80 the byte is the length itself. Otherwise its low seven bits count the length
    // bytes that follow: 83 00 07 d0 gives a width of 4 and a length of 2000.
    if (first & 0x80) {
        item.lengthWidth = 1 + (first & 0x7f);
        length = 0;
        for (std::size_t i = 1; i < item.lengthWidth; ++i)
            length = (length << 8) | b[at + 16 + i];
    }
    item.valueAt = at + 16 + item.lengthWidth;
    item.valueLength = static_cast<std::size_t>(length);
    return item;
}

// Follows the packets end to end, so the start must be a packet boundary. It stops at the first
// packet that would begin at or after the end position.
std::vector<Item> Walk(const Bytes& b, std::size_t from, std::size_t to)
{
    std::vector<Item> items;
    for (std::size_t at = from; at < to;) {
        items.push_back(ItemAt(b, at));
        at = items.back().end();
    }
    return items;
}

// Writes exactly the given width, dropping higher bits, so nothing behind the field moves. For a
// BER length, callers pass lengthAt + 1 and lengthWidth - 1 to keep the lead byte: 2000 in three
// bytes becomes 00 07 d0.
void StoreBE(Bytes& b, std::size_t at, std::size_t width, std::uint64_t v)
{
    for (std::size_t i = 0; i < width; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * (width - 1 - i)));
}

// 0x53 in this key byte marks a local set with two-byte tags and two-byte lengths, the form
// FindLocalItem reads. The primer has another value there and is left out.
bool IsSet(const Bytes& b, const Item& i) { return b[i.offset + 5] == 0x53; }
bool IsFill(const Bytes& b, const Item& i) { return b[i.offset + 11] == 0x10 && b[i.offset + 4] == 0x01; }

// The value offset of the first item with this tag in a set, or npos.
std::size_t FindLocalItem(const Bytes& b, const Item& set, std::uint16_t tag)
{
    // Each item is a two-byte tag, a two-byte length and the value, so an item of 16 bytes moves
    // the walk on by 20.
    for (std::size_t at = set.valueAt; at + 4 <= set.end();) {
        const std::uint16_t t = static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
        const std::size_t len = static_cast<std::size_t>((b[at + 2] << 8) | b[at + 3]);
        if (t == tag)
            return at + 4;
        at += 4 + len;
    }
    return std::string::npos;
}

// Picks the first match in file order and throws if there is none. The result refers into the
// caller's vector, which must outlive it and not grow.
const Item& SetWithKeyByte(const Bytes& b, const std::vector<Item>& sets, std::uint8_t byte14)
{
    for (const Item& s : sets)
        if (b[s.offset + 13] == 0x01 && b[s.offset + 14] == byte14 && b[s.offset + 9] == 0x01)
            return s;
    throw std::runtime_error("fixture lacks a set the damage needs");
}

// Filled by ValidFixture and read by DamagedFiles, which also keeps references to its partitions
// while the mutations run.
mxfxmp::fixtures::FixtureLayout g_layout;

} // namespace

Bytes ValidFixture()
{
    mxfxmp::fixtures::FixtureOptions options;
    options.partitions[0].fillAfterMetadata = 2000;
    options.partitions[1].frames = 2;
    const std::string file = mxfxmp::fixtures::buildFixture(options, &g_layout);
    return Bytes(file.begin(), file.end());
}

// Throws std::runtime_error if the fixture lacks something a mutation relies on, so that a changed
// fixture does not quietly weaken a case.
std::vector<DamagedFile> DamagedFiles(bool everyByte)
{
    const Bytes valid = ValidFixture();
    const auto& header = g_layout.partitions.at(0);
    const auto& footer = g_layout.partitions.back();
    const std::size_t metadataStart = static_cast<std::size_t>(header.metadataSets.offset);
    const std::size_t metadataEnd = static_cast<std::size_t>(header.headerMetadata.end());
    const std::vector<Item> items = Walk(valid, metadataStart, metadataEnd);
    std::vector<Item> sets;
    for (const Item& i : items)
        if (IsSet(valid, i))
            sets.push_back(i);
    // Some cases use the sets at index 1 and 2 besides the first and the last; with four or more,
    // these are all different sets.
    if (sets.size() < 4)
        throw std::runtime_error("fixture has too few sets");
    const Item& primer = items.front();
    const Item& firstSet = sets.front();
    const Item& lastSet = sets.back();

    std::vector<DamagedFile> cases;
    // The mutation runs at once on its own copy, so cases cannot affect each other and capturing
    // locals by reference is fine.
    auto add = [&](std::string name, bool mustFail, auto&& mutate) {
        Bytes b = valid;
        mutate(b);
        cases.push_back({std::move(name), std::move(b), mustFail});
    };

    add("primer key replaced", true, [&](Bytes& b) { b[primer.offset + 13] = 0x7f; });
    // The primer's value starts with a 4-byte entry count and a 4-byte entry size. A reader that
    // reserved memory from this count before checking it would ask for gigabytes.
    add("primer count past its length", true, [&](Bytes& b) { StoreBE(b, primer.valueAt, 4, 0x0fffffff); });
    // A primer entry is a 2-byte tag and a 16-byte label, 18 bytes, so 17 cannot hold one.
    add("primer entries of 17 bytes", true, [&](Bytes& b) { StoreBE(b, primer.valueAt + 4, 4, 17); });
    add("primer BER one byte long", true,
        [&](Bytes& b) { StoreBE(b, primer.lengthAt + 1, primer.lengthWidth - 1, primer.valueLength + 1); });
    add("header partition pack BER past the file", true, [&](Bytes& b) {
        const Item pack = ItemAt(b, static_cast<std::size_t>(header.pack.offset));
        StoreBE(b, pack.lengthAt + 1, pack.lengthWidth - 1, b.size());
    });
    add("header partition pack cut to 80 bytes", true, [&](Bytes& b) {
        const Item pack = ItemAt(b, static_cast<std::size_t>(header.pack.offset));
        // The pack's fixed part is 88 bytes. At 80 it ends just before the count and item size of
        // the essence container list.
        StoreBE(b, pack.lengthAt + 1, pack.lengthWidth - 1, 80);
    });
    add("set BER one byte long", true,
        [&](Bytes& b) { StoreBE(b, firstSet.lengthAt + 1, firstSet.lengthWidth - 1, firstSet.valueLength + 1); });
    add("set BER one byte short", true,
        [&](Bytes& b) { StoreBE(b, firstSet.lengthAt + 1, firstSet.lengthWidth - 1, firstSet.valueLength - 1); });
    add("set BER indefinite (0x80)", true, [&](Bytes& b) { b[firstSet.lengthAt] = 0x80; });
    // 0x89 announces nine length bytes, one more than a 64-bit integer holds.
    add("set BER of 9 length bytes", true, [&](Bytes& b) { b[firstSet.lengthAt] = 0x89; });
    add("set larger than the partition", true, [&](Bytes& b) {
        StoreBE(b, lastSet.lengthAt + 1, lastSet.lengthWidth - 1, header.headerByteCount * 2);
    });
    add("set of length 0", true, [&](Bytes& b) {
        // The set's length becomes 0 and a fill item covers what its items took, so everything
        // else stays where it was.
        const std::size_t width = firstSet.lengthWidth;
        StoreBE(b, firstSet.lengthAt + 1, width - 1, 0);
        const std::size_t fillAt = firstSet.valueAt;
        const std::size_t fillWhole = firstSet.valueLength;
        static const std::uint8_t kFill[16] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x02,
                                               0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};
        std::copy(kFill, kFill + 16, b.begin() + static_cast<std::ptrdiff_t>(fillAt));
        b[fillAt + 16] = 0x83;
        // The fill's own key and length take 20 bytes, so a set value of 100 bytes becomes a fill
        // with an 80-byte value and the next packet stays in place.
        StoreBE(b, fillAt + 17, 3, fillWhole - 20);
    });
    // Skips the first item's two-byte tag to reach its length, which then claims 65535 bytes.
    add("item length past its set", true, [&](Bytes& b) { StoreBE(b, firstSet.valueAt + 2, 2, 0xffff); });
    add("duplicate InstanceUID", true, [&](Bytes& b) {
        const std::size_t a = FindLocalItem(b, sets[1], 0x3c0a);
        const std::size_t c = FindLocalItem(b, sets[2], 0x3c0a);
        if (a == std::string::npos || c == std::string::npos)
            throw std::runtime_error("fixture sets without InstanceUID");
        std::copy(b.begin() + static_cast<std::ptrdiff_t>(a), b.begin() + static_cast<std::ptrdiff_t>(a + 16),
                  b.begin() + static_cast<std::ptrdiff_t>(c));
    });
    add("strong references in a cycle", true, [&](Bytes& b) {
        // A timeline track owns its sequence; the sequence is made to own the track.
        const Item& track = SetWithKeyByte(b, sets, 0x3b);
        const Item& sequence = SetWithKeyByte(b, sets, 0x0f);
        const std::size_t trackUID = FindLocalItem(b, track, 0x3c0a);
        // The component list opens with a 4-byte count and a 4-byte item size, which is why the
        // first reference is written 8 bytes further on.
        const std::size_t components = FindLocalItem(b, sequence, 0x1001);
        if (trackUID == std::string::npos || components == std::string::npos)
            throw std::runtime_error("fixture track or sequence without the items the cycle needs");
        // The first component of whichever sequence came first now points at the first track.
        std::copy(b.begin() + static_cast<std::ptrdiff_t>(trackUID),
                  b.begin() + static_cast<std::ptrdiff_t>(trackUID + 16),
                  b.begin() + static_cast<std::ptrdiff_t>(components + 8));
        // And that track's sequence link points at that sequence.
        const std::size_t link = FindLocalItem(b, track, 0x4803);
        const std::size_t sequenceUID = FindLocalItem(b, sequence, 0x3c0a);
        std::copy(b.begin() + static_cast<std::ptrdiff_t>(sequenceUID),
                  b.begin() + static_cast<std::ptrdiff_t>(sequenceUID + 16),
                  b.begin() + static_cast<std::ptrdiff_t>(link));
    });
    add("header byte count past the end of the file", true, [&](Bytes& b) {
        StoreBE(b, header.pack.offset + 16 + 4 + 32, 8, b.size());
    });
    add("footer names itself as previous partition", true, [&](Bytes& b) {
        // 20 bytes of key and length, then 16 of versions, KAG and own offset, lead to the
        // previous partition field.
        StoreBE(b, static_cast<std::size_t>(footer.pack.offset) + 20 + 16, 8, footer.offset);
    });
    add("body names a later partition as previous", true, [&](Bytes& b) {
        const auto& body = g_layout.partitions.at(1);
        StoreBE(b, static_cast<std::size_t>(body.pack.offset) + 20 + 16, 8, footer.offset);
    });
    add("random index pack lists an offset past the end", false, [&](Bytes& b) {
        // Past key and length, the first entry begins with a 4-byte stream ID, and its 8-byte
        // offset follows.
        StoreBE(b, static_cast<std::size_t>(g_layout.rip.offset) + 20 + 4, 8, std::uint64_t{1} << 40);
    });
    add("footer offset in the header pack past the end, no RIP", false, [&](Bytes& b) {
        StoreBE(b, header.pack.offset + 20 + 24, 8, std::uint64_t{1} << 40);
        b.resize(static_cast<std::size_t>(g_layout.rip.offset));
    });

    // Cuts: inside the header metadata every cut, at any byte, leaves the header byte count
    // past the end of the file.
    std::vector<std::size_t> cuts;
    if (everyByte) {
        for (std::size_t at = metadataStart + 1; at < metadataEnd; ++at)
            cuts.push_back(at);
    } else {
        for (const Item& i : items)
            for (std::size_t at : {i.offset + 1, i.offset + 17, i.end() - 1})
                cuts.push_back(at);
    }
    for (std::size_t at : cuts)
        cases.push_back({"cut at " + std::to_string(at), Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(at)), true});
    // Cuts before the header metadata (in the pack) and after it leave files that may or may
    // not still read; they must not crash.
    std::vector<std::size_t> cleanCuts = {static_cast<std::size_t>(g_layout.partitions[1].essence.offset + 5),
                                           static_cast<std::size_t>(footer.offset + 30), valid.size() - 1};
    // The first of these cuts is at 0 and yields an empty file.
    for (std::size_t at = 0; at < metadataStart; at += everyByte ? 3 : 41)
        cleanCuts.push_back(at);
    for (std::size_t at : cleanCuts)
        cases.push_back({"cut at " + std::to_string(at), Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(at)), false});
    (void)IsFill;
    return cases;
}

} // namespace sdktest
