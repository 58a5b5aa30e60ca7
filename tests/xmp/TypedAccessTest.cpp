// Typed reads and writes, arrays, removal and the options the plug-in passes.

#include "sdk/xmp/SXMPMeta.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <thread>
#include <limits>

namespace {

using xmp_ns::kAS11Core;
using xmp_ns::kAS11UKDPP;
using xmp_ns::kDC;

// Each value is checked twice: as text, which fixes the spelling that other XMP readers will see,
// and through the typed reader, which must undo that spelling.
TEST(XMPTypedAccess, WrittenValuesReadBackInTheirTextForms)
{
    SXMPMeta meta;
    meta.WriteBool(kAS11Core, "as11c:closedCaptionsPresent", true);
    meta.WriteInt32(kAS11Core, "as11c:audioTrackLayout", -17);
    // The smallest 64-bit value has no positive counterpart, so a conversion that formats or
    // parses the magnitude as a signed number would overflow here.
    meta.WriteInt64(kAS11UKDPP, "as11u:programmeDuration", std::numeric_limits<std::int64_t>::min());
    meta.WriteText(kAS11Core, "as11c:seriesTitle", "Fish & <Chips>");

    std::string text;
    ASSERT_TRUE(meta.ReadText(kAS11Core, "as11c:closedCaptionsPresent", &text));
    EXPECT_EQ(text, "True");
    ASSERT_TRUE(meta.ReadText(kAS11Core, "as11c:audioTrackLayout", &text));
    EXPECT_EQ(text, "-17");
    ASSERT_TRUE(meta.ReadText(kAS11UKDPP, "as11u:programmeDuration", &text));
    EXPECT_EQ(text, "-9223372036854775808");

    // The starting values differ from the expected ones, so a reader that returned true without
    // storing anything would be caught.
    bool b = false;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    EXPECT_TRUE(meta.ReadBool(kAS11Core, "as11c:closedCaptionsPresent", &b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(meta.ReadInt32(kAS11Core, "as11c:audioTrackLayout", &i32));
    EXPECT_EQ(i32, -17);
    EXPECT_TRUE(meta.ReadInt64(kAS11UKDPP, "as11u:programmeDuration", &i64));
    EXPECT_EQ(i64, std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(meta.ReadText(kAS11Core, "as11c:seriesTitle", &text));
    EXPECT_EQ(text, "Fish & <Chips>");
}

// Absence is reported by a false return or a count of zero, not by an exception, and removing an
// absent property does nothing. Callers can therefore preset a default and ignore the result.
TEST(XMPTypedAccess, AbsentPropertiesAreNotFoundAndLeaveTheOutputAlone)
{
    SXMPMeta meta;
    std::string text = "untouched";
    std::int32_t n = 42;
    EXPECT_FALSE(meta.ReadText(kDC, "dc:format", &text));
    EXPECT_FALSE(meta.ReadInt32(kDC, "dc:format", &n));
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(n, 42);
    EXPECT_EQ(meta.ArrayItemCount(kDC, "dc:creator"), 0);
    EXPECT_FALSE(meta.ReadArrayItem(kDC, "dc:creator", 1, &text));
    EXPECT_NO_THROW(meta.RemoveProperty(kDC, "dc:creator"));
}

// One row of the integer table. When ok is false the read has to throw, and value is just a filler
// that is not compared.
struct Conversion {
    const char* text;
    bool ok;
    std::int64_t value;
};

TEST(XMPTypedAccess, IntegerTextConvertsExactlyOrFails)
{
    // The rows sit on both sides of the 32-bit limits: 2147483647 converts and 2147483648 fails
    // instead of wrapping. A leading plus is accepted, but surrounding spaces, hex, fractions and
    // trailing letters are errors, so a prefix such as the 12 in "12abc" is not taken.
    const Conversion cases[] = {
        {"0", true, 0},
        {"+12", true, 12},
        {"-2147483648", true, INT32_MIN},
        {"2147483647", true, INT32_MAX},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"0x10", false, 0},
        {"1.5", false, 0},
        {"12abc", false, 0},
    };
    for (const auto& c : cases) {
        SXMPMeta meta;
        meta.WriteText(kDC, "dc:format", c.text);
        // No row expects 7, so this value reveals a stray write when the conversion fails.
        std::int32_t v = 7;
        if (c.ok) {
            EXPECT_TRUE(meta.ReadInt32(kDC, "dc:format", &v)) << c.text;
            EXPECT_EQ(v, c.value) << c.text;
        } else {
            // A try block is used instead of EXPECT_THROW because the error's ID and message are
            // checked too. If the read returns normally, ADD_FAILURE records the row and the loop
            // goes on.
            try {
                meta.ReadInt32(kDC, "dc:format", &v);
                ADD_FAILURE() << "no error for \"" << c.text << "\"";
            } catch (const XMP_Error& e) {
                EXPECT_EQ(e.GetID(), kXMPErr_BadValue) << c.text;
                EXPECT_NE(std::string(e.GetErrMsg()).find("integer"), std::string::npos) << e.GetErrMsg();
            }
            EXPECT_EQ(v, 7) << "a failed conversion must not write the output";
        }
    }
    SXMPMeta meta;
    // This is one more than the largest 64-bit integer, so it must fail, while the same digits
    // with a minus sign are exactly the smallest one and must convert.
    meta.WriteText(kDC, "dc:format", "9223372036854775808");
    std::int64_t v64 = 0;
    EXPECT_THROW(meta.ReadInt64(kDC, "dc:format", &v64), XMP_Error);
    meta.WriteText(kDC, "dc:format", "-9223372036854775808");
    EXPECT_TRUE(meta.ReadInt64(kDC, "dc:format", &v64));
    EXPECT_EQ(v64, INT64_MIN);
}

TEST(XMPTypedAccess, BooleanTextForms)
{
    // The number is the expected result: 1 for true, 0 for false and -1 for text that must throw.
    // Letter case does not matter in the accepted words, but extra characters, a leading space or
    // an empty string are errors.
    const std::pair<const char*, int> cases[] = {
        {"True", 1}, {"False", 0}, {"true", 1}, {"FALSE", 0}, {"1", 1}, {"0", 0},
        {"yes", -1}, {"", -1},   {" True", -1}, {"Truee", -1},
    };
    for (const auto& [text, expected] : cases) {
        SXMPMeta meta;
        meta.WriteText(kDC, "dc:format", text);
        bool b = false;
        if (expected < 0) {
            EXPECT_THROW(meta.ReadBool(kDC, "dc:format", &b), XMP_Error) << text;
        } else {
            EXPECT_TRUE(meta.ReadBool(kDC, "dc:format", &b)) << text;
            EXPECT_EQ(b, expected == 1) << text;
        }
    }
}

TEST(XMPTypedAccess, AppendItemCreatesAnOrderedArrayAndRemoveStartsAfresh)
{
    SXMPMeta meta;
    meta.AppendItem(kAS11UKDPP, "as11u:distributor", kXMP_PropArrayIsOrdered, "BBC");
    meta.AppendItem(kAS11UKDPP, "as11u:distributor", kXMP_PropArrayIsOrdered, "ITV");
    ASSERT_EQ(meta.ArrayItemCount(kAS11UKDPP, "as11u:distributor"), 2);
    std::string item;
    XMP_OptionBits opts = 0;
    // Reading an array as text succeeds and reports its form through the options, which is how a
    // caller can tell an array from a simple value.
    ASSERT_TRUE(meta.ReadText(kAS11UKDPP, "as11u:distributor", &item, &opts));
    EXPECT_TRUE(opts & kXMP_PropArrayIsOrdered);
    // Item indexes start at 1, both here and in the bracketed path below. With two items, index 3
    // counts as not found and does not throw.
    EXPECT_TRUE(meta.ReadArrayItem(kAS11UKDPP, "as11u:distributor", 2, &item));
    EXPECT_EQ(item, "ITV");
    EXPECT_TRUE(meta.ReadText(kAS11UKDPP, "as11u:distributor[1]", &item));
    EXPECT_EQ(item, "BBC");
    EXPECT_FALSE(meta.ReadArrayItem(kAS11UKDPP, "as11u:distributor", 3, &item));

    meta.RemoveProperty(kAS11UKDPP, "as11u:distributor");
    EXPECT_EQ(meta.ArrayItemCount(kAS11UKDPP, "as11u:distributor"), 0);
    // Removal took the array itself away, not just its items, so this append has to pass the form
    // again to create it. A count of 1 shows that the old items did not come back.
    meta.AppendItem(kAS11UKDPP, "as11u:distributor", kXMP_PropArrayIsOrdered, "C4");
    EXPECT_EQ(meta.ArrayItemCount(kAS11UKDPP, "as11u:distributor"), 1);

    // Appending to something that is not an array, or creating one without a form, fails.
    meta.WriteText(kDC, "dc:format", "text/plain");
    EXPECT_THROW(meta.AppendItem(kDC, "dc:format", kXMP_PropArrayIsOrdered, "x"), XMP_Error);
    EXPECT_THROW(meta.AppendItem(kDC, "dc:subject", 0, "x"), XMP_Error);
    // A simple value is not treated as an array of one: counting it throws, whereas counting an
    // absent property gives 0.
    EXPECT_THROW(meta.ArrayItemCount(kDC, "dc:format"), XMP_Error);
}

TEST(XMPTypedAccess, DeleteExistingReplacesAnyFormWithASimpleValue)
{
    SXMPMeta meta;
    meta.AppendItem(kDC, "dc:identifier", kXMP_PropValueIsArray, "old-1");
    // A plain write does not replace an array. The caller has to ask for that with
    // kXMP_DeleteExisting, as the second write does.
    EXPECT_THROW(meta.WriteText(kDC, "dc:identifier", "new"), XMP_Error);
    std::string text;
    XMP_OptionBits opts = 0;
    ASSERT_TRUE(meta.ReadText(kDC, "dc:identifier", &text, &opts));
    EXPECT_TRUE(opts & kXMP_PropValueIsArray) << "a refused write leaves the property as it was";

    meta.WriteText(kDC, "dc:identifier", "urn:smpte:umid:060A2B34", kXMP_DeleteExisting);
    ASSERT_TRUE(meta.ReadText(kDC, "dc:identifier", &text, &opts));
    EXPECT_EQ(text, "urn:smpte:umid:060A2B34");
    // Text alone would not prove the replacement; the composite bits must be clear as well, or the
    // property would still be marked as an array.
    EXPECT_EQ(opts & kXMP_PropCompositeMask, 0u);
}

// A write refused part-way down a path takes out what it added on the way, wherever that was
// (a field, an array item, a qualifier, an x-default item), and nothing else of the property.
TEST(XMPTypedAccess, AWriteRefusedPartWayLeavesThePropertyAsItWas)
{
    SXMPMeta meta;
    meta.WriteText(kAS11Core, "as11c:doc/as11c:kept", "k");
    meta.AppendItem(kAS11Core, "as11c:doc/as11c:list", kXMP_PropArrayIsOrdered, "one");
    meta.WriteText(kAS11Core, "as11c:doc/as11c:kept/?as11c:q", "q");
    // An empty value with array options creates an empty alternative array, which the x-default
    // path below needs as its starting point.
    meta.WriteText(kAS11Core, "as11c:alt", "", kXMP_PropValueIsArray | kXMP_PropArrayIsAlternate);
    // The list holds one item, so list[2] is the next free place and gets added before the
    // following step fails, whereas list[5] leaves a gap and is refused outright. In the other
    // rows, too, the failing index comes after a step that has already added a node.
    const char* refused[] = {
        "as11c:doc/as11c:new/as11c:deeper[1]",          // an index on the field just added
        "as11c:doc/as11c:list[2]/as11c:x[1]",           // an index on the item just added
        "as11c:doc/as11c:kept/?as11c:other/as11c:f[3]", // below a qualifier just added
        "as11c:alt[?xml:lang=\"x-default\"]/as11c:f[1]", // below an x-default item put first
        "as11c:doc/as11c:list[5]",                      // past the end: nothing added at all
    };
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        // Clone is essential: a plain copy shares the object, so it would change along with meta
        // and the comparison below could not fail.
        const SXMPMeta before = meta.Clone();
        EXPECT_THROW(meta.WriteText(kAS11Core, path, "v"), XMP_Error);
        EXPECT_TRUE(meta.SameDataModel(before));
    }
}

TEST(XMPTypedAccess, StructFieldsQualifiersAndLanguagePaths)
{
    SXMPMeta meta;
    meta.WriteText(kDC, "dc:source/dc:format", "tape");
    meta.WriteText(kDC, "dc:source/dc:type", "HDCAM");
    // A "?" after the slash selects a qualifier of the node before it, here on dc:format inside
    // the dc:source struct.
    meta.WriteText(kDC, "dc:source/dc:format/?dc:language", "en");
    meta.WriteText(kDC, "dc:title", "", kXMP_PropArrayIsAltText);
    meta.WriteText(kDC, "dc:title[?xml:lang=\"fr\"]", "Bonjour");
    // This item is written after the French one but is placed first, so French moves to index 2.
    // The reads by index below rely on that order.
    meta.WriteText(kDC, "dc:title[?xml:lang='x-default']", "Hello");

    std::string text;
    EXPECT_TRUE(meta.ReadText(kDC, "dc:source/dc:type", &text));
    EXPECT_EQ(text, "HDCAM");
    EXPECT_TRUE(meta.ReadText(kDC, "dc:source/dc:format/?dc:language", &text));
    EXPECT_EQ(text, "en");
    EXPECT_TRUE(meta.ReadArrayItem(kDC, "dc:title", 1, &text));
    EXPECT_EQ(text, "Hello") << "x-default goes first";
    EXPECT_TRUE(meta.ReadText(kDC, "dc:title[?xml:lang='FR']", &text)) << "languages ignore case";
    EXPECT_EQ(text, "Bonjour");
    EXPECT_TRUE(meta.ReadText(kDC, "dc:title[2]/?xml:lang", &text));
    EXPECT_EQ(text, "fr");

    // Removing one field must leave its sibling and the enclosing struct in place.
    meta.RemoveProperty(kDC, "dc:source/dc:format");
    EXPECT_FALSE(meta.DoesPropertyExist(kDC, "dc:source/dc:format"));
    EXPECT_TRUE(meta.DoesPropertyExist(kDC, "dc:source/dc:type"));
}

TEST(XMPTypedAccess, BadPathsNamespacesAndValuesAreErrors)
{
    SXMPMeta meta;
    // One refused path with the error it must raise: kXMPErr_BadSchema when a namespace or prefix
    // is unknown or empty, kXMPErr_BadXPath when the path itself is malformed or its prefix
    // belongs to another URI.
    struct Bad {
        const char* ns;
        const char* path;
        std::int32_t code;
    };
    const Bad cases[] = {
        {kDC, "", kXMPErr_BadXPath},
        {"", "dc:format", kXMPErr_BadSchema},
        {kDC, "format", kXMPErr_BadXPath},
        {kDC, "dc:format/", kXMPErr_BadXPath},
        {kDC, "dc:format[0]", kXMPErr_BadXPath},
        {kDC, "dc:format[1", kXMPErr_BadXPath},
        {kDC, "dc:format/nope:x", kXMPErr_BadSchema},
        {kDC, "as11c:format", kXMPErr_BadXPath}, // prefix bound to another URI
        {kDC, "dc:1abc", kXMPErr_BadXPath},
    };
    for (const auto& c : cases) {
        try {
            meta.WriteText(c.ns, c.path, "v");
            ADD_FAILURE() << "no error for path \"" << c.path << "\"";
        } catch (const XMP_Error& e) {
            EXPECT_EQ(e.GetID(), c.code) << c.path << ": " << e.GetErrMsg();
        }
    }
    // Text that XML cannot carry is refused when written, not when serialised.
    EXPECT_THROW(meta.WriteText(kDC, "dc:format", "bell\x07"), XMP_Error);
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte, so the text is
    // malformed.
    EXPECT_THROW(meta.WriteText(kDC, "dc:format", "bad \xC3\x28 utf8"), XMP_Error);
    EXPECT_THROW(meta.WriteText(kDC, "dc:format", "v", 0x1), XMP_Error);
    // The same property was the target of several refused writes above, so this also proves that
    // none of them left an empty node behind.
    EXPECT_FALSE(meta.DoesPropertyExist(kDC, "dc:format"));
}

TEST(XMPTypedAccess, CopiesShareTheObjectAndClonesDoNot)
{
    SXMPMeta a;
    a.WriteText(kDC, "dc:format", "one");
    SXMPMeta shared(a.GetInternalRef());
    SXMPMeta copy = a;
    SXMPMeta clone = a.Clone();
    // Writing through one handle must show up in the plain copy, because both refer to the object
    // inside a. The clone was taken before this write and keeps "one".
    shared.WriteText(kDC, "dc:format", "two");
    std::string text;
    copy.ReadText(kDC, "dc:format", &text);
    EXPECT_EQ(text, "two");
    clone.ReadText(kDC, "dc:format", &text);
    EXPECT_EQ(text, "one");
}

} // namespace

namespace {

// The registry is static and outlives a single test, so the URIs here belong to this test alone.
// Registering one elsewhere with another prefix would change these results.
TEST(XMPNamespaceRegistry, RegistersFindsAndResolvesClashes)
{
    std::string prefix;
    EXPECT_TRUE(SXMPMeta::RegisterNamespace("http://example.com/ns/reg/", "reg", &prefix));
    EXPECT_EQ(prefix, "reg");
    EXPECT_TRUE(SXMPMeta::RegisterNamespace("http://example.com/ns/reg/", "reg:", &prefix)) << "idempotent";
    // False means that the suggested prefix was already taken by another URI. The registration
    // still succeeds under a different prefix, so a caller must use the one returned and not the
    // one it suggested.
    EXPECT_FALSE(SXMPMeta::RegisterNamespace("http://example.com/ns/other/", "reg", &prefix));
    EXPECT_NE(prefix, "reg");
    std::string uri;
    EXPECT_TRUE(SXMPMeta::GetNamespaceURI(prefix.c_str(), &uri));
    EXPECT_EQ(uri, "http://example.com/ns/other/");
    EXPECT_TRUE(SXMPMeta::GetNamespacePrefix(xmp_ns::kAS11Structural, &prefix));
    EXPECT_EQ(prefix, "as11s");
    EXPECT_TRUE(SXMPMeta::GetNamespacePrefix(xmp_ns::kTemporal, &prefix));
    EXPECT_FALSE(SXMPMeta::GetNamespaceURI("never-registered", &uri));
    // A prefix must be a plain XML name: not empty, not starting with a digit and without an inner
    // colon. Names starting with "xml" in either case are reserved.
    for (const char* bad : {"", "1x", "a:b", "xmlns", "XMLfoo"})
        EXPECT_THROW(SXMPMeta::RegisterNamespace("http://example.com/ns/bad/", bad), XMP_Error) << bad;

    // A registered prefix is usable in paths at once.
    SXMPMeta meta;
    meta.WriteText("http://example.com/ns/reg/", "reg:s/reg:f", "v");
    std::string v;
    EXPECT_TRUE(meta.ReadText("http://example.com/ns/reg/", "reg:s/reg:f", &v));
    EXPECT_EQ(v, "v");
}

// Lookups read a copy of the registry per thread: one taken before a registration must not
// hide the namespace from that thread afterwards.
TEST(XMPNamespaceRegistry, AThreadSeesANamespaceRegisteredAfterItsFirstLookup)
{
    const char* uri = "http://example.com/ns/later/";
    // The two promises fix the order: the reader looks up first, then this thread registers, then
    // the reader looks up again. Without them the registration could come first and the stale copy
    // would not be tested.
    std::promise<void> looked, registered;
    std::string before = "unset", after, value;
    // Each flag starts at the opposite of its expected value, so a step that did not run shows up
    // as a failure.
    bool foundBefore = true, foundAfter = false, pathWorks = false;
    std::thread reader([&] {
        foundBefore = SXMPMeta::GetNamespacePrefix(uri, &before);
        looked.set_value();
        registered.get_future().wait();
        foundAfter = SXMPMeta::GetNamespacePrefix(uri, &after);
        SXMPMeta meta;
        // Writing by path checks that the new prefix also resolves inside paths on this thread,
        // not just in the direct lookup.
        meta.WriteText(uri, "later:s/later:f", "v");
        pathWorks = meta.ReadText(uri, "later:s/later:f", &value);
    });
    looked.get_future().wait();
    EXPECT_TRUE(SXMPMeta::RegisterNamespace(uri, "later"));
    registered.set_value();
    // The reader fills these locals by reference, so they may be examined only after the join.
    reader.join();
    EXPECT_FALSE(foundBefore);
    EXPECT_TRUE(foundAfter);
    EXPECT_EQ(after, "later");
    EXPECT_TRUE(pathWorks);
    EXPECT_EQ(value, "v");
}

} // namespace
