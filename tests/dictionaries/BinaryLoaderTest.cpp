// The loader refuses every damaged, truncated or inconsistent dictionary file with
// Exceptions::BaseException, and a refused file adds nothing to the dictionary.

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/MetaMetadata/Dictionary.hpp"
#include "sdk/mxf_binaryloader/BinaryFormat.hpp"
#include "sdk/mxf_binaryloader/BinaryLoader.hpp"
#include "sdk/mxf_binaryloader/BinaryWriter.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace mm = MXF::SDK::MetaMetadata;
namespace fmt = mm::Loading::Format;
using MXF::SDK::Exceptions::BaseException;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Meant for the literals in these tests: a malformed label makes value() throw, so a typo ends the
// test instead of producing a wrong key.
mm::UL labelOf(const char* text) { return mm::parseUL(text).value(); }

// Two types, a parent and a child set, an item on each; the child's item is a reference.
Bytes smallDictionaryFile() {
    // The names matter to the tests below, which find fields by adding up record sizes. "UUID",
    // "Refs" and "Base" count as 4 bytes and "InstanceUID" as 11, so renaming any of them, or
    // reordering the definitions, moves the bytes that the damage cases overwrite.
    mm::Dictionary d;
    const auto uuid = d.addType({"UUID", mm::TypeKind::UUID, {}});
    const auto refs = d.addType({"Refs", mm::TypeKind::Array, mm::TypeKind::StrongRef});
    const auto base = d.addSet({labelOf("06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.01.00"), "Base", {}, false, {}});
    const auto leaf = d.addSet({labelOf("06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.0f.00"), "Leaf", base, true, {}});
    d.addProperty(base, {labelOf("06.0e.2b.34.01.01.01.01.01.01.15.02.00.00.00.00"), 0x3c0a, "InstanceUID", uuid, true, {}, 0});
    // The target can be given because refs is an array of strong references; the dictionary
    // refuses a target on an item whose type is no reference.
    d.addProperty(leaf, {labelOf("06.0e.2b.34.01.01.01.02.06.01.01.04.06.09.00.00"), 0x1001, "Components", refs, true,
                         d.set(base).key, 0});
    return mm::Loading::BinaryWriter::write(d);
}

// Reads a big-endian number: bytes 00 00 01 02 give 258. Widening to 32 bits before the shift
// keeps a top byte of 0x80 or more from overflowing a signed int. The caller must make sure that
// four bytes exist at the offset.
std::uint32_t get32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
// Inverse of get32: the shifts run 24, 16, 8, 0, so the highest byte is stored first.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Offset of the header of section `index` (0 types, 1 sets, 2 items) in a sound file.
std::size_t section(const Bytes& b, int index) {
    // Walks from the end of the file header and skips one section per step. The length at offset 8
    // of a section header counts the content without that header, so both are added. Here the
    // types take 7 + 7 = 14 bytes, and section 1 therefore starts 14 bytes plus one section header
    // after section 0. The lengths are read from the buffer itself, so this must run before an
    // earlier section's length is changed.
    std::size_t at = fmt::kHeaderSize;
    for (int i = 0; i < index; ++i) at += fmt::kSectionHeaderSize + get32(b, at + 8);
    return at;
}
std::size_t firstRecord(const Bytes& b, int index) { return section(b, index) + fmt::kSectionHeaderSize; }

// Makes the length field and checksum agree with the (tampered) content again, so the
// fault is found by the structural checks behind them.
void reseal(Bytes& b) {
    // The length goes in first because the checksum covers everything except the last four bytes,
    // the length field included. In the opposite order the new checksum would already be stale.
    put32(b, 12, static_cast<std::uint32_t>(b.size()));
    const std::uint32_t crc = fmt::crc32(std::span<const std::uint8_t>(b).first(b.size() - 4));
    put32(b, b.size() - 4, crc);
}

// Passes when the load throws BaseException with the expected text in its message and the counts
// stay at one type, no sets and no items. Checking the text shows that the intended check fired
// and not some other one. An exception of another type is not caught here and fails the calling
// test.
void expectRefused(const Bytes& bytes, const std::string& expectedText, const std::string& what) {
    // A dictionary with content of its own: a refused file must leave it as it was.
    mm::Dictionary d;
    // The name differs from those in the small file, so a refusal can't come from a clash with
    // this type.
    d.addType({"Existing", mm::TypeKind::UInt8, {}});
    try {
        mm::Loading::BinaryLoader().load(std::span<const std::uint8_t>(bytes), d);
        ADD_FAILURE() << what << ": accepted";
    } catch (const BaseException& e) {
        EXPECT_NE(std::string(e.what()).find(expectedText), std::string::npos) << what << ": " << e.what();
    }
    EXPECT_EQ(d.typeCount(), 1u) << what;
    EXPECT_EQ(d.setCount(), 0u) << what;
    EXPECT_EQ(d.propertyCount(), 0u) << what;
}

} // namespace

TEST(BinaryLoader, LoadsTheWrittenFileIntoAnEmptyDictionary) {
    mm::Dictionary d;
    // The temporary file bytes live until the end of this statement, which is long enough for the
    // span to stay valid during the load.
    mm::Loading::BinaryLoader().load(std::span<const std::uint8_t>(smallDictionaryFile()), d);
    ASSERT_EQ(d.setCount(), 2u);
    const mm::SetDefinition* leaf = d.findSetByName("Leaf");
    ASSERT_NE(leaf, nullptr);
    // One item is inherited from Base and one is Leaf's own, so this also shows that the parent
    // link survived the file.
    ASSERT_EQ(d.properties(*leaf).size(), 2u);
    EXPECT_TRUE(d.findSetByName("Base")->concrete == false);
    const mm::PropertyDefinition* components = d.findPropertyByTag(0x1001);
    ASSERT_NE(components, nullptr);
    EXPECT_TRUE(components->required);
    EXPECT_EQ(d.typeOf(*components).elementKind, mm::TypeKind::StrongRef);
    EXPECT_EQ(components->referenceTarget, d.findSetByName("Base")->key);
}

TEST(BinaryLoader, RefusesTheFileCutAtAnyLength) {
    const Bytes good = smallDictionaryFile();
    // Starts at 0, the empty file, and stops one byte short of the full size. Length field and
    // checksum are left as they were.
    for (std::size_t n = 0; n < good.size(); ++n) {
        expectRefused(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), "dictionary file",
                      "cut to " + std::to_string(n) + " bytes");
    }
}

TEST(BinaryLoader, RefusesAFileCutAtASectionEvenWithMatchingLengthAndChecksum) {
    const Bytes good = smallDictionaryFile();
    // The cuts fall after the header, after the types, after the sets, inside the item section's
    // header, and one byte before the end of the last record.
    const std::size_t cuts[] = {fmt::kHeaderSize, section(good, 1), section(good, 2), section(good, 2) + 6,
                                good.size() - fmt::kTrailerSize - 1};
    for (std::size_t cut : cuts) {
        Bytes b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        // Makes room for a new trailer, which reseal then fills; without it the checksum would
        // overwrite the last four bytes of content.
        b.resize(b.size() + fmt::kTrailerSize);
        reseal(b);
        expectRefused(b, "section", "cut at " + std::to_string(cut));
    }
}

TEST(BinaryLoader, RefusesDamagedOrInconsistentFiles) {
    const Bytes good = smallDictionaryFile();
    // The sums follow the record layouts. A set is key 16, parent 4, flags 1, name length 1, then
    // the name, so "Base" takes 26 bytes. An item is label 16, set 4, type 4, tag 2, flags 1, name
    // length 1, then the name, so "InstanceUID" takes 39. A change of the file format must be
    // carried over here.
    const std::size_t type0 = firstRecord(good, 0), set0 = firstRecord(good, 1), set1 = set0 + 16 + 4 + 1 + 1 + 4,
                      item0 = firstRecord(good, 2), item1 = item0 + 16 + 4 + 4 + 2 + 1 + 1 + 11;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        // False leaves length and checksum stale, for the rows that test those two outer checks
        // themselves.
        bool resealed;
        const char* message;
    };
    // Two rows look alike but hit different checks. Three sets can't fit into 2 * 26 = 52 bytes,
    // as the fixed fields alone need 3 * 22 = 66, so the count is refused up front. Three types
    // need at least 3 * 3 = 9 of 14 bytes, so that count passes and reading the third record
    // fails.
    const Case cases[] = {
        {"wrong magic", [](Bytes& b) { b[0] = 'X'; }, true, "magic"},
        {"newer format version", [](Bytes& b) { b[9] = 2; }, true, "version 2"},
        {"flipped byte, checksum not updated", [&](Bytes& b) { b[set0 + 3] ^= 0x40; }, false, "checksum"},
        {"file grown by one byte", [](Bytes& b) { b.insert(b.end() - 4, 0); }, false, "length field"},
        {"section count", [](Bytes& b) { b[11] = 4; }, true, "section count"},
        {"sections out of order", [&](Bytes& b) { put32(b, section(b, 0), fmt::kSetSection); }, true, "out of order"},
        {"type count past the end", [&](Bytes& b) { put32(b, section(b, 0) + 4, 0xFFFFFFFFu); }, true, "counts more"},
        {"set count past the end", [&](Bytes& b) { put32(b, section(b, 1) + 4, 3); }, true, "counts more"},
        {"one type more than written", [&](Bytes& b) { put32(b, section(b, 0) + 4, 3); }, true, "ends early"},
        {"item section longer than the file", [&](Bytes& b) { put32(b, section(b, 2) + 8, 0x7FFFFFFFu); }, true, "past the end"},
        {"a byte after the last record", [&](Bytes& b) {
             // Raising the section length puts the extra byte inside the item section, behind its
             // last record. The next row inserts the same byte without this step, which leaves it
             // between the section and the trailer.
             put32(b, section(b, 2) + 8, get32(b, section(b, 2) + 8) + 1);
             b.insert(b.end() - 4, 0);
         }, true, "after its last record"},
        {"a byte after the last section", [](Bytes& b) { b.insert(b.end() - 4, 0); }, true, "between the last section"},
        {"unknown type kind", [&](Bytes& b) { b[type0] = 0; }, true, "unknown kind"},
        {"batch of variable-size elements", [&](Bytes& b) { b[type0 + 7 + 1] = static_cast<std::uint8_t>(mm::TypeKind::UTF16String); }, true, "fixed-size element"},
        {"empty name", [&](Bytes& b) { b[type0 + 2] = 0; }, true, "empty name"},
        {"name with a control character", [&](Bytes& b) { b[type0 + 3] = 0x07; }, true, "printable"},
        {"parent defined after its child", [&](Bytes& b) { put32(b, set0 + 16, 1); }, true, "parent"},
        {"unknown set flag", [&](Bytes& b) { b[set0 + 20] = 0x80; }, true, "unknown flags"},
        {"duplicate set key", [&](Bytes& b) { std::copy(b.begin() + set0, b.begin() + set0 + 16, b.begin() + set1); }, true, "defined twice"},
        {"item of a set that does not exist", [&](Bytes& b) { put32(b, item0 + 16, 2); }, true, "set that does not exist"},
        {"item of a type that does not exist", [&](Bytes& b) { put32(b, item0 + 20, 7); }, true, "type that does not exist"},
        {"unknown item flag", [&](Bytes& b) { b[item0 + 26] |= 0x10; }, true, "unknown flags"},
        {"reference to a set that is not defined", [&](Bytes& b) { b[item1 + 27 + 14] = 0x77; }, true, "refers to a set"},
        {"static tag in the dynamic range", [&](Bytes& b) { b[item0 + 24] = 0x80; }, true, "dynamic-range"},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one kind of damage from hiding the next.
        Bytes b = good;
        c.damage(b);
        if (c.resealed) reseal(b);
        expectRefused(b, c.message, c.what);
    }
}

TEST(BinaryLoader, AFileIsAddedWholeOrNotAtAll) {
    const Bytes file = smallDictionaryFile();
    mm::Dictionary d;
    mm::Loading::BinaryLoader loader;
    loader.load(std::span<const std::uint8_t>(file), d);
    // The same definitions a second time clash; the first load stays intact.
    EXPECT_THROW(loader.load(std::span<const std::uint8_t>(file), d), BaseException);
    // Still the counts of a single load, so nothing of the second attempt was kept.
    EXPECT_EQ(d.typeCount(), 2u);
    EXPECT_EQ(d.setCount(), 2u);
    EXPECT_EQ(d.propertyCount(), 2u);
}

TEST(BinaryLoader, RefusesMissingAndUnreadablePaths) {
    mxfxmp::test::ScratchDir dir;
    mm::Dictionary d;
    mm::Loading::BinaryLoader loader;
    EXPECT_THROW(loader.load(dir / "absent.bin", d), BaseException);
    EXPECT_THROW(loader.load(dir.path(), d), BaseException) << "a folder is no dictionary";
    mxfxmp::test::writeFile(dir / "empty.bin", "");
    EXPECT_THROW(loader.load(dir / "empty.bin", d), BaseException);
    // The same dictionary went through the three failed loads, so one check covers them together.
    EXPECT_TRUE(d.empty());
}
