/*
 * Exercises the in-memory dictionary directly, without a file or a source text. A small fixture
 * registers types, then sets from the root down, then items, because a definition may refer just
 * to types and parents that already exist. The tests look definitions up by label, name or tag,
 * follow inheritance in both directions, and feed in definitions that break one rule at a time. A
 * refused definition must throw BaseException and leave the dictionary as it was. The dotted text
 * form of labels, which the tests use for their keys, is checked at the end.
 */
#include "sdk/mxf/MetaMetadata/Dictionary.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace mm = MXF::SDK::MetaMetadata;
using MXF::SDK::Exceptions::BaseException;

namespace {

mm::UL ul(const char* text) {
    auto parsed = mm::parseUL(text);
    // EXPECT and not ASSERT, as ASSERT can't be used in a function that returns a value. The
    // failure is recorded and a default label lets the helper return.
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(mm::UL{});
}

// A tiny class tree: InterchangeObject <- StructuralComponent <- Filler.
struct SmallDictionary {
    mm::Dictionary dict;
    // Ids returned by the add calls; they have meaning for this dict alone.
    mm::TypeId uuid, length, refs;
    mm::SetId root, component, filler;
    SmallDictionary() {
        uuid = dict.addType({"UUID", mm::TypeKind::UUID, {}});
        length = dict.addType({"Length", mm::TypeKind::Length, {}});
        // No item uses this type at first. The rejection test needs it at the end, for an item
        // that may name a target.
        refs = dict.addType({"StrongReferenceArray", mm::TypeKind::Array, mm::TypeKind::StrongRef});
        root = dict.addSet({ul("06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.01.00"), "InterchangeObject", {}, false, {}});
        component = dict.addSet({ul("06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.02.00"), "StructuralComponent", root, false, {}});
        filler = dict.addSet({ul("06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.09.00"), "Filler", component, true, {}});
        dict.addProperty(root, {ul("06.0e.2b.34.01.01.01.01.01.01.15.02.00.00.00.00"), 0x3c0a, "InstanceUID", uuid, true, {}, 0});
        // Stored with 02 in byte 7, so that a lookup with 01 in that place can show that the byte
        // is ignored.
        dict.addProperty(component, {ul("06.0e.2b.34.01.01.01.02.07.02.02.01.01.03.00.00"), 0x0202, "Duration", length, false, {}, 0});
    }
};

} // namespace

TEST(Dictionary, EmptyDictionaryFindsNothing) {
    mm::Dictionary dict;
    EXPECT_TRUE(dict.empty());
    EXPECT_EQ(dict.findSet(ul("06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.2f.00")), nullptr);
    EXPECT_EQ(dict.findProperty(ul("06.0e.2b.34.01.01.01.02.07.02.02.01.01.03.00.00")), nullptr);
    EXPECT_EQ(dict.findPropertyByTag(0x3c0a), nullptr);
    // The find functions answer with null for something unknown, but access by id throws: an id
    // has to come from an earlier add call.
    EXPECT_THROW(dict.type(0), BaseException);
}

TEST(Dictionary, SetsInheritItemsRootFirstAndLookupsIgnoreTheVersionByte) {
    SmallDictionary s;
    // Files write byte 7 as they please: 0x01 here, 0x02 in the dictionary for Duration.
    const mm::SetDefinition* filler = s.dict.findSet(ul("06.0e.2b.34.02.53.01.05.0d.01.01.01.01.01.09.00"));
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(filler->name, "Filler");
    const auto items = s.dict.properties(*filler);
    // Filler has no items of its own; the two come from the root and from the component between
    // them.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->name, "InstanceUID");
    EXPECT_EQ(items[1]->name, "Duration");

    const mm::UL duration = ul("06.0e.2b.34.01.01.01.01.07.02.02.01.01.03.00.00");
    EXPECT_NE(s.dict.findProperty(*filler, duration), nullptr);
    EXPECT_EQ(s.dict.findProperty(s.dict.set(s.root), duration), nullptr) << "not inherited upwards";
    EXPECT_EQ(s.dict.typeOf(*s.dict.findPropertyByTag(0x0202)).kind, mm::TypeKind::Length);
    EXPECT_TRUE(s.dict.isKindOf(*filler, s.dict.set(s.component).key));
    // The relation runs from child to ancestor: Filler is a StructuralComponent, but not the other
    // way round.
    EXPECT_FALSE(s.dict.isKindOf(s.dict.set(s.component), filler->key));
    // Other bytes still count.
    EXPECT_EQ(s.dict.findSet(ul("06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.0a.00")), nullptr);
}

TEST(Dictionary, RejectsInconsistentDefinitions) {
    SmallDictionary s;
    // Neither label occurs in the fixture, so a case that uses one fails because of the mistake it
    // names and not because of a duplicate.
    const mm::UL freshKey = ul("06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.7e.00");
    const mm::UL freshItem = ul("06.0e.2b.34.01.01.01.01.0e.7f.01.01.01.01.01.01");
    struct Case {
        const char* what;
        std::function<void(mm::Dictionary&)> add;
    };
    // The clashes on Filler repeat a label and a tag that InterchangeObject defines, so uniqueness
    // reaches beyond the set the item is added to. Tag 0x3c0a clashes because it is static, while
    // tag 0 in the other rows stands for a dynamic tag and can be repeated. Ids 42 and 99 lie
    // beyond the few that the fixture hands out.
    const Case cases[] = {
        {"type name twice", [&](auto& d) { d.addType({"UUID", mm::TypeKind::UUID, {}}); }},
        {"batch of variable elements", [&](auto& d) { d.addType({"Bad", mm::TypeKind::Batch, mm::TypeKind::UTF16String}); }},
        {"kind out of range", [&](auto& d) { d.addType({"Bad", static_cast<mm::TypeKind>(200), {}}); }},
        {"set name twice", [&](auto& d) { d.addSet({freshKey, "Filler", {}, true, {}}); }},
        {"set key twice, other version byte", [&](auto& d) { d.addSet({ul("06.0e.2b.34.02.53.01.7f.0d.01.01.01.01.01.09.00"), "Other", {}, true, {}}); }},
        {"parent not yet defined", [&](auto& d) { d.addSet({freshKey, "Orphan", mm::SetId{99}, true, {}}); }},
        {"item label twice", [&](auto& d) { d.addProperty(s.filler, {ul("06.0e.2b.34.01.01.01.01.01.01.15.02.00.00.00.00"), 0, "Again", s.uuid, false, {}, 0}); }},
        {"static tag twice", [&](auto& d) { d.addProperty(s.filler, {freshItem, 0x3c0a, "Clash", s.uuid, false, {}, 0}); }},
        {"static tag in dynamic range", [&](auto& d) { d.addProperty(s.filler, {freshItem, 0x8001, "Dyn", s.uuid, false, {}, 0}); }},
        {"undefined type", [&](auto& d) { d.addProperty(s.filler, {freshItem, 0, "NoType", 42, false, {}, 0}); }},
        {"undefined owner", [&](auto& d) { d.addProperty(42, {freshItem, 0, "NoOwner", s.uuid, false, {}, 0}); }},
        {"target on a non-reference", [&](auto& d) { d.addProperty(s.filler, {freshItem, 0, "T", s.length, false, freshKey, 0}); }},
    };
    for (const Case& c : cases) {
        // The cases share one dictionary, so a definition accepted by mistake also shows in the
        // counts below.
        EXPECT_THROW(c.add(s.dict), BaseException) << c.what;
    }
    // A failed add leaves nothing behind.
    EXPECT_EQ(s.dict.setCount(), 3u);
    // The failed items were aimed at Filler and at an unknown owner; the two that remain are the
    // fixture's own.
    EXPECT_EQ(s.dict.propertyCount(), 2u);
    // The label must not stay registered after the failures, or the valid item added next would be
    // refused as a duplicate. That item's target, freshKey, belongs to no set here, so addProperty
    // accepts a target that isn't defined yet.
    EXPECT_EQ(s.dict.findProperty(freshItem), nullptr);
    // A reference item may name its target.
    EXPECT_NO_THROW(s.dict.addProperty(s.filler, {freshItem, 0, "Refs", s.refs, false, freshKey, 0}));
}

TEST(Dictionary, ParsesAndFormatsDottedLabels) {
    const char* text = "06.0e.2b.34.01.01.01.01.0d.0c.01.01.01.01.18.00";
    // Parsing and formatting must give back the same text, including leading zeros and lower-case
    // digits.
    EXPECT_EQ(mm::formatUL(ul(text)), text);
    // Covers an empty text, too few bytes, a digit that isn't hexadecimal, wrong separators and a
    // trailing dot. The third and fourth have the right length of 47 characters, so checking the
    // length alone would let them through.
    for (const char* bad : {"", "06.0e.2b.34", "06.0e.2b.34.01.01.01.01.0d.0c.01.01.01.01.18.0g",
                            "06-0e-2b-34-01-01-01-01-0d-0c-01-01-01-01-18-00",
                            "06.0e.2b.34.01.01.01.01.0d.0c.01.01.01.01.18.00.", }) {
        EXPECT_FALSE(mm::parseUL(bad).has_value()) << bad;
    }
}
