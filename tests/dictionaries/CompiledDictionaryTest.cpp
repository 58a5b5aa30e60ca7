// The dictionaries the build produces: every item the AS-11 mapping, the segmentation
// rebuild and the structural reading rely on is defined, with the value type they expect.

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/MetaMetadata/Dictionary.hpp"
#include "sdk/mxf_binaryloader/BinaryLoader.hpp"
#include "sdk/mxf_binaryloader/BinaryWriter.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

namespace mm = MXF::SDK::MetaMetadata;
using mm::TypeKind;

namespace {

// Points at the build output, so the dictionaries must have been built before these tests run.
std::filesystem::path dictionaryFile(const char* name) { return mxfxmp::test::binaryDir() / "bin" / "Dictionaries" / name; }

const mm::Dictionary& as11Dictionary() {
    // Loaded on the first call and shared by the tests after that; being const, it can't be
    // changed by one test for the next. If the load throws, the static stays uninitialised and the
    // next call tries again, so every test that needs the file reports the problem itself.
    static const mm::Dictionary dict = [] {
        mm::Dictionary d;
        mm::Loading::BinaryLoader().load(dictionaryFile("mxf_file_as11.bin"), d);
        return d;
    }();
    return dict;
}

mm::UL ul(const std::string& text) {
    auto parsed = mm::parseUL(text);
    // Throws instead of returning an empty result, so a mistyped label shows up as an error in the
    // test and not as an item missing from the dictionary.
    if (!parsed) throw std::runtime_error("bad UL in test: " + text);
    return *parsed;
}

struct Expected {
    // Borrowed pointer: the string behind it must outlive the Expected entry.
    const char* label;
    TypeKind kind;
};

// The UK DPP items differ only in byte 14.
std::string ukdpp(int nn) {
    char buf[64];
    // The number is printed in hexadecimal: item 24 gets byte 18 and item 37 gets byte 25. The
    // finished label has 47 characters (16 pairs and 15 dots), which fits the buffer with its
    // terminator.
    std::snprintf(buf, sizeof buf, "06.0e.2b.34.01.01.01.01.0d.0c.01.01.01.01.%02x.00", nn);
    return buf;
}

// Looks the set up by key, then finds each item through that set, so an item defined elsewhere in
// the dictionary but not belonging to the set counts as missing. The ASSERT lines leave this
// helper at the first missing set or item, before a null pointer is used; the calling test still
// goes on with its next statement.
void expectItemsOf(const mm::Dictionary& dict, const char* setKey, const std::vector<Expected>& items) {
    const mm::SetDefinition* set = dict.findSet(ul(setKey));
    ASSERT_NE(set, nullptr) << setKey;
    EXPECT_TRUE(set->concrete) << set->name;
    for (const Expected& e : items) {
        const mm::PropertyDefinition* p = dict.findProperty(*set, ul(e.label));
        ASSERT_NE(p, nullptr) << e.label << " missing from " << set->name;
        EXPECT_EQ(dict.typeOf(*p).kind, e.kind) << p->name;
        // Tag 0 is how the dictionary marks an item without a static tag, so many items can share
        // it.
        EXPECT_EQ(p->localTag, 0) << p->name << ": AS-11 items have dynamic tags";
    }
}

} // namespace

TEST(CompiledDictionary, AS11CoreItemsHaveTheMappedTypes) {
    // Holds the first 15 bytes with a closing dot; the two digits from the table complete the
    // label.
    const char* base = "06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.01.01.";
    const std::pair<const char*, TypeKind> items[] = {
        {"01", TypeKind::UTF16String}, {"02", TypeKind::UTF16String}, {"03", TypeKind::UTF16String},
        {"04", TypeKind::UTF16String}, {"0a", TypeKind::VersionType}, {"05", TypeKind::UInt8},
        {"06", TypeKind::UTF16String}, {"07", TypeKind::Boolean},     {"08", TypeKind::UInt8},
        {"09", TypeKind::UTF16String},
    };
    std::vector<std::string> labels;
    std::vector<Expected> expected;
    // The labels are completed before any pointer into them is taken. Growing a vector of strings
    // can invalidate c_str() pointers taken earlier, so merging the two loops could leave the
    // expected entries dangling.
    for (const auto& [last, kind] : items) labels.push_back(std::string(base) + last);
    for (std::size_t i = 0; i < labels.size(); ++i) expected.push_back({labels[i].c_str(), items[i].second});
    expectItemsOf(as11Dictionary(), "06.0e.2b.34.02.53.01.01.0d.01.07.01.0b.01.01.00", expected);
}

TEST(CompiledDictionary, UKDPPItemsHaveTheMappedTypes) {
    // Indexed by byte 14 of the item label (1..37), in the property map's kinds.
    const TypeKind T = TypeKind::UTF16String, B = TypeKind::Boolean, U8 = TypeKind::UInt8,
                   U16 = TypeKind::UInt16, P = TypeKind::Position;
    // The array index is the item number minus one: kinds[23], the Position with its own remark,
    // belongs to item 24, whose label has 18 in byte 14. An entry added or removed in the middle
    // shifts the kinds that follow it.
    const TypeKind kinds[] = {
        T, T, T, U16, T, T, T, T, TypeKind::Rational, B, U8, B, U8, T, T, T, T, T, U8, T,
        P, P, U16,
        P, // total programme duration: Position, so a file's value reaches the packet
        B, U8, B, U8, T, U8, U8, TypeKind::Timestamp, B, B, T, T, T,
    };
    // Ties the table to the loops below, which run to 37. A shorter table would be read past its
    // end, a longer one would leave entries untested.
    static_assert(std::size(kinds) == 37);
    std::vector<std::string> labels;
    // Filled completely before the c_str() pointers are taken, for the same reason as in the AS-11
    // core test.
    for (int nn = 1; nn <= 37; ++nn) labels.push_back(ukdpp(nn));
    std::vector<Expected> expected;
    // labels[i] was made from number i + 1, so both arrays are in step at the same index.
    for (int i = 0; i < 37; ++i) expected.push_back({labels[i].c_str(), kinds[i]});
    expectItemsOf(as11Dictionary(), "06.0e.2b.34.02.53.01.01.0d.0c.01.01.01.01.00.00", expected);
}

TEST(CompiledDictionary, SegmentationAndStructuralItemsUsedByTheHandler) {
    const mm::Dictionary& dict = as11Dictionary();
    expectItemsOf(dict, "06.0e.2b.34.02.53.01.01.0d.01.07.01.0b.02.01.00",
                  {{"06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.02.01.01", TypeKind::UInt16},
                   {"06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.02.01.02", TypeKind::UInt16}});

    struct Item {
        const char* set;
        const char* label;
        std::uint16_t tag;
        TypeKind kind;
        // For Batch and Array this is the kind of the elements. For the other kinds in the table
        // it repeats the kind itself, which is what the dictionary is expected to report for a
        // type without elements.
        TypeKind element;
    };
    const char* dmSegment = "06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.41.00";
    const char* filler = "06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.09.00";
    // These items have static tags, unlike those expectItemsOf accepts, which is why they get a
    // table and a loop of their own. The same label may appear under several sets: the duration
    // with tag 0202 is reached through both the segment and the filler, since the lookup includes
    // inherited items.
    const Item items[] = {
        // Segments and fillers: inherited duration and data definition, the framework link.
        {dmSegment, "06.0e.2b.34.01.01.01.02.07.02.02.01.01.03.00.00", 0x0202, TypeKind::Length, TypeKind::Length},
        {dmSegment, "06.0e.2b.34.01.01.01.02.04.07.01.00.00.00.00.00", 0x0201, TypeKind::UniversalLabel, TypeKind::UniversalLabel},
        {dmSegment, "06.0e.2b.34.01.01.01.05.06.01.01.04.02.0c.00.00", 0x6101, TypeKind::StrongRef, TypeKind::StrongRef},
        {dmSegment, "06.0e.2b.34.01.01.01.01.01.01.15.02.00.00.00.00", 0x3c0a, TypeKind::UUID, TypeKind::UUID},
        {filler, "06.0e.2b.34.01.01.01.02.07.02.02.01.01.03.00.00", 0x0202, TypeKind::Length, TypeKind::Length},
        // Sequence components, track names, package UID, preface version, active format.
        {"06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.0f.00", "06.0e.2b.34.01.01.01.02.06.01.01.04.06.09.00.00", 0x1001, TypeKind::Array, TypeKind::StrongRef},
        {"06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.3b.00", "06.0e.2b.34.01.01.01.02.01.07.01.02.01.00.00.00", 0x4802, TypeKind::UTF16String, TypeKind::UTF16String},
        {"06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.3a.00", "06.0e.2b.34.01.01.01.02.06.01.01.04.02.04.00.00", 0x4803, TypeKind::StrongRef, TypeKind::StrongRef},
        {"06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.36.00", "06.0e.2b.34.01.01.01.01.01.01.15.10.00.00.00.00", 0x4401, TypeKind::UMID32, TypeKind::UMID32},
        {"06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.36.00", "06.0e.2b.34.01.01.01.02.06.01.01.04.06.05.00.00", 0x4403, TypeKind::Array, TypeKind::StrongRef},
        {"06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.2f.00", "06.0e.2b.34.01.01.01.02.03.01.02.01.05.00.00.00", 0x3b05, TypeKind::VersionType, TypeKind::VersionType},
        {"06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.2f.00", "06.0e.2b.34.01.01.01.05.01.02.02.10.02.02.00.00", 0x3b0b, TypeKind::Batch, TypeKind::UniversalLabel},
        {"06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.18.00", "06.0e.2b.34.01.01.01.02.06.01.01.04.05.01.00.00", 0x1901, TypeKind::Batch, TypeKind::StrongRef},
        {"06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.28.00", "06.0e.2b.34.01.01.01.05.04.01.03.02.09.00.00.00", 0x3218, TypeKind::UInt8, TypeKind::UInt8},
        {"06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.51.00", "06.0e.2b.34.01.01.01.05.04.01.03.02.09.00.00.00", 0x3218, TypeKind::UInt8, TypeKind::UInt8},
        {"06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.51.00", "06.0e.2b.34.01.01.01.01.04.01.01.01.01.00.00.00", 0x320e, TypeKind::Rational, TypeKind::Rational},
    };
    for (const Item& item : items) {
        const mm::SetDefinition* set = dict.findSet(ul(item.set));
        // Ends the test at the first missing set, because the lines below dereference the pointer.
        ASSERT_NE(set, nullptr) << item.set;
        const mm::PropertyDefinition* p = dict.findProperty(*set, ul(item.label));
        ASSERT_NE(p, nullptr) << item.label << " missing from " << set->name;
        EXPECT_EQ(p->localTag, item.tag) << p->name;
        EXPECT_EQ(dict.typeOf(*p).kind, item.kind) << p->name;
        EXPECT_EQ(dict.typeOf(*p).elementKind, item.element) << p->name;
    }
    // The three frameworks are DM frameworks, which a DM segment's link may point at.
    const mm::UL dmFramework = ul("06.0e.2b.34.02.53.01.01.0d.01.04.01.00.00.00.00");
    for (const char* key : {"06.0e.2b.34.02.53.01.01.0d.01.07.01.0b.01.01.00", "06.0e.2b.34.02.53.01.01.0d.01.07.01.0b.02.01.00",
                            "06.0e.2b.34.02.53.01.01.0d.0c.01.01.01.01.00.00"})
    {
        // isKindOf follows the parent links, so it holds for a framework derived from the DM
        // framework and not just for that set itself.
        EXPECT_TRUE(dict.isKindOf(*dict.findSet(ul(key)), dmFramework)) << key;
    }
    // The link names the common ancestor and none of the three frameworks, so the derivation
    // checked above is what makes them valid targets.
    EXPECT_EQ(*dict.findProperty(ul("06.0e.2b.34.01.01.01.05.06.01.01.04.02.0c.00.00"))->referenceTarget, dmFramework);
}

TEST(CompiledDictionary, StructuralFileHasTheStructureButNoAS11Sets) {
    mm::Dictionary mxf;
    mm::Loading::BinaryLoader().load(dictionaryFile("mxf_file.bin"), mxf);
    const mm::Dictionary& as11 = as11Dictionary();
    EXPECT_NE(mxf.findSet(ul("06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.2f.00")), nullptr);
    // Two of the framework keys that the AS-11 dictionary must have are looked up here and must be
    // absent.
    EXPECT_EQ(mxf.findSet(ul("06.0e.2b.34.02.53.01.01.0d.01.07.01.0b.01.01.00")), nullptr);
    EXPECT_EQ(mxf.findSet(ul("06.0e.2b.34.02.53.01.01.0d.0c.01.01.01.01.00.00")), nullptr);
    // The AS-11 file is complete: everything of the structural one, and more.
    EXPECT_GT(as11.setCount(), mxf.setCount());
    // Set ids are the consecutive numbers from 0 to setCount() - 1. They belong to one dictionary,
    // so the counterpart is looked up by key and not by id.
    for (mm::SetId id = 0; id < mxf.setCount(); ++id) {
        const mm::SetDefinition* same = as11.findSet(mxf.set(id).key);
        ASSERT_NE(same, nullptr) << mxf.set(id).name;
        // Compares the number of items, inherited ones included, so an item lost from a parent
        // shows up on its children too. Labels and types are not compared here.
        EXPECT_EQ(as11.properties(*same).size(), mxf.properties(mxf.set(id)).size()) << same->name;
    }
}

TEST(CompiledDictionary, WritingALoadedDictionaryReproducesTheFile) {
    for (const char* name : {"mxf_file.bin", "mxf_file_as11.bin"}) {
        // Read as raw bytes before the load, so the comparison below is between file contents and
        // not between two dictionaries. It holds as long as loading keeps the order of the
        // definitions and the writer adds nothing that varies between runs.
        const std::string bytes = mxfxmp::test::readFile(dictionaryFile(name));
        mm::Dictionary d;
        mm::Loading::BinaryLoader().load(dictionaryFile(name), d);
        const auto written = mm::Loading::BinaryWriter::write(d);
        EXPECT_EQ(std::string(written.begin(), written.end()), bytes) << name;
    }
}

// Every item label in the primer packs of files written by an independent tool, and
// every set key they use, is known to the AS-11 dictionary.
TEST(CompiledDictionaryInterop, KnowsEveryItemAndSetOfTheInteropFiles) {
    MXFXMP_REQUIRE_INTEROP();
    // Matches a whole line made of a two-byte local tag, a colon and a label. The captured group
    // is 15 pairs with dots plus a last pair, which is the dotted form parseUL reads.
    const std::regex primerEntry(R"(^  [0-9a-f]{2}\.[0-9a-f]{2}     :    ((?:[0-9a-f]{2}\.){15}[0-9a-f]{2})$)");
    const std::regex setKey(R"(^((?:[0-9a-f]{2}\.){15}[0-9a-f]{2}), L = )");
    // Sets, because the same labels recur from file to file and one lookup for each is enough.
    std::set<std::string> labels, keys;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mxfxmp::test::interopDir())) {
        // Tests for the 12-character ending ".setdump.txt". The length check must come first: for
        // an 11-character path, size() - 12 wraps round to the value rfind returns for "not
        // found", and the path would be taken for a match.
        if (entry.path().string().size() < 13 || entry.path().string().rfind(".setdump.txt") != entry.path().string().size() - 12)
            continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (std::regex_match(line, m, primerEntry)) labels.insert(m[1]);
            else if (std::regex_search(line, m, setKey) && line.compare(12, 3, "53.") == 0) keys.insert(m[1]);
        }
    }
    // Without these two checks an empty folder, or a dump format the primer pattern no longer
    // fits, would leave no labels to look up and the label loop would pass without testing
    // anything.
    ASSERT_GT(files, 0u);
    ASSERT_GT(labels.size(), 50u);
    const mm::Dictionary& dict = as11Dictionary();
    for (const std::string& label : labels) {
        // Searches the whole dictionary and not one set, as a primer entry doesn't say which set
        // its item belongs to.
        EXPECT_NE(dict.findProperty(ul(label)), nullptr) << label;
    }
    const mm::UL indexSegment = ul("06.0e.2b.34.02.53.01.01.0d.01.02.01.01.10.01.00"); // not header metadata
    for (const std::string& key : keys) {
        if (!mm::sameLabel(ul(key), indexSegment)) {
            EXPECT_NE(dict.findSet(ul(key)), nullptr) << key;
        }
    }
}
