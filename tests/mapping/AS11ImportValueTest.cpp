// What each value kind makes of an element value on import, including values of the wrong MXF
// type, empty and non-ASCII texts, out-of-range enumerations and extreme numbers.

#include "mapping/AS11ImportValue.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace XMP_PLUGIN {
namespace {

namespace T = MXF::SDK::Types;
using K = AS11ValueKind;
using Op = AS11PropertyWrite::Op;

// Wraps the units as they are, with no check for paired surrogates, in the one value type that the
// text kinds are expected to accept.
T::Value Text(std::u16string s)
{
    return T::UTF16String(std::move(s));
}

TEST(AS11ImportValue, TextKindsPassTextThroughAsUTF8)
{
    // The three kinds differ on export, where AudioLanguage turns empty into "zxx", but share one
    // behaviour on import, so they run through the same cases.
    for (K kind : {K::Text, K::Language, K::AudioLanguage}) {
        SCOPED_TRACE(AS11ValueKindName(kind));
        const struct {
            std::u16string in;
            std::string out;
        } cases[] = {
            {u"", ""}, // an empty element still replaces the property: no "zxx" on import
            {u"UK DPP HD", "UK DPP HD"},
            {u"Le Café 東京 🎬", "Le Café 東京 🎬"},
            {u"<Markup> & \"Quotes\"", "<Markup> & \"Quotes\""},
            {u"line one\nline two", "line one\nline two"},
        };
        for (const auto& c : cases) {
            const auto w = ConvertForImport(kind, Text(c.in));
            ASSERT_TRUE(w);
            EXPECT_EQ(w->op, Op::Text);
            EXPECT_EQ(w->text, c.out);
        }
        // A value of another type gives no write at all, which differs from the write with empty
        // text that an empty element gives.
        EXPECT_FALSE(ConvertForImport(kind, T::UInt8(3)));
    }
}

TEST(AS11ImportValue, UnitsNoXMLTextCarriesReadAsReplacementCharacters)
{
    // Each row puts one bad unit beside good letters, so the result shows that only that unit is
    // replaced and its neighbours survive.
    const struct {
        const char* what;
        std::u16string in;
    } cases[] = {
        {"lone high surrogate", {u'a', char16_t(0xD83C), u'b'}},
        {"lone low surrogate", {u'a', char16_t(0xDC00), u'b'}},
        {"high surrogate at the end", {u'a', u'b', char16_t(0xD83C)}},
        {"control character", {u'a', char16_t(0x0001), u'b'}},
        {"noncharacter U+FFFF", {u'a', char16_t(0xFFFF), u'b'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto w = ConvertForImport(K::Text, Text(c.in));
        ASSERT_TRUE(w);
        // EF BF BD is U+FFFD in UTF-8. The literal is split before "b" because b is a hex digit
        // and would otherwise be read as part of the \xBD escape. Rows that end in 'b' have the
        // bad unit in the middle; the remaining row has it at the end.
        const std::string expected = c.in.back() == u'b' ? "a\xEF\xBF\xBD" "b" : "ab\xEF\xBF\xBD";
        EXPECT_EQ(w->text, expected);
    }
    // A pair, tab, line feed and carriage return are text.
    const auto pair = ConvertForImport(K::Text, Text({char16_t(0xD83C), char16_t(0xDFAC), u'\t', u'\r', u'\n'}));
    ASSERT_TRUE(pair);
    // D83C DFAC combine to U+1F3AC, whose UTF-8 form is F0 9F 8E AC. The three control characters
    // after the pair must come through unchanged and in the same order.
    EXPECT_EQ(pair->text, "\xF0\x9F\x8E\xAC\t\r\n");
    // A list item keeps its neighbours.
    const auto list = ConvertForImport(K::TextList, Text({u'a', char16_t(0xDC00), u';', u' ', u'b'}));
    ASSERT_TRUE(list);
    // The lone low surrogate stands right before the separator, so this also shows that replacing
    // it does not swallow the ';' and the list still splits in two.
    EXPECT_EQ(list->items, (std::vector<std::string>{"a\xEF\xBF\xBD", "b"}));
}

TEST(AS11ImportValue, NumbersKeepTheirValueAndOnlyTheirOwnType)
{
    // A number of nullopt marks a value that must be refused; op is not looked at in such a row.
    struct Case {
        const char* what;
        K kind;
        T::Value value;
        std::optional<std::int64_t> number;
        Op op;
    };
    // Values are not checked against an enumeration: 200 and 255 pass as they are. The type must
    // match exactly, even where the content would fit, so a UInt16 of 4 is refused for UInt8, and
    // a Length or Int64 is refused for Position although all three hold 64-bit integers.
    const Case cases[] = {
        {"UInt8", K::UInt8, T::UInt8(4), 4, Op::Int32},
        {"UInt8 outside its enumeration", K::UInt8, T::UInt8(200), 200, Op::Int32},
        {"UInt8 max", K::UInt8, T::UInt8(255), 255, Op::Int32},
        {"UInt8 from a UInt16", K::UInt8, T::UInt16(4), std::nullopt, Op::Int32},
        {"UInt16 max", K::UInt16, T::UInt16(65535), 65535, Op::Int32},
        {"UInt16 from a UInt8", K::UInt16, T::UInt8(3), std::nullopt, Op::Int32},
        {"Position", K::Position, T::Position(42762), 42762, Op::Int64},
        {"Position negative", K::Position, T::Position(-1), -1, Op::Int64},
        {"Position max", K::Position, T::Position(std::numeric_limits<std::int64_t>::max()),
         std::numeric_limits<std::int64_t>::max(), Op::Int64},
        {"Position from a Length", K::Position, T::Length(2), std::nullopt, Op::Int64},
        {"Position from an Int64", K::Position, T::Int64(2), std::nullopt, Op::Int64},
    };
    for (const Case& c : cases) {
        const auto w = ConvertForImport(c.kind, c.value);
        ASSERT_EQ(w.has_value(), c.number.has_value()) << c.what;
        if (w) {
            EXPECT_EQ(w->op, c.op) << c.what;
            // Both integer widths arrive in the same number member; op tells which width the
            // property is to be written with. 65535 must stay positive on the way.
            EXPECT_EQ(w->number, *c.number) << c.what;
        }
    }
}

TEST(AS11ImportValue, BooleanRationalAndVersionForms)
{
    auto b = ConvertForImport(K::Boolean, T::Boolean(true));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->op, Op::Bool);
    EXPECT_TRUE(b->flag);
    b = ConvertForImport(K::Boolean, T::Boolean(false));
    // False is still a write: the optional holds a value and only its flag is false. Testing the
    // flag alone would confuse it with a refused value.
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->flag);
    EXPECT_FALSE(ConvertForImport(K::Boolean, T::UInt8(1)));

    // A rational is written out as its two stored numbers, neither reduced nor divided, so a
    // denominator of 0 is no error. The 32-bit extremes show that sign and full width survive.
    const struct {
        T::Value value;
        K kind;
        const char* text;
    } texts[] = {
        {T::Rational(14, 9), K::Rational, "14:9"},
        {T::Rational(-1, 0), K::Rational, "-1:0"},
        {T::Rational(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()),
         K::Rational, "-2147483648:2147483647"},
        {T::VersionType(1, 1), K::Version, "1.1"},
        {T::VersionType(255, 0), K::Version, "255.0"},
    };
    for (const auto& c : texts) {
        const auto w = ConvertForImport(c.kind, c.value);
        ASSERT_TRUE(w) << c.text;
        EXPECT_EQ(w->op, Op::Text);
        EXPECT_EQ(w->text, c.text);
    }
    EXPECT_FALSE(ConvertForImport(K::Rational, Text(u"16:9")));
    // 0x0101 holds the same two bytes as version 1.1, yet it is refused because the type decides,
    // not the bits.
    EXPECT_FALSE(ConvertForImport(K::Version, T::UInt16(0x0101)));
}

TEST(AS11ImportValue, DatesKeepOnlyTheDateAndYearsOnlyTheYear)
{
    // The time parts are filled so that the date is taken from a stamp that is not at midnight.
    T::Timestamp stamp;
    stamp.year = 2019;
    stamp.month = 11;
    stamp.day = 28;
    stamp.hour = 13;
    stamp.minute = 14;
    stamp.second = 15;
    stamp.quarterMilliseconds = 100;
    const auto date = ConvertForImport(K::Date, stamp);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->op, Op::Date);
    EXPECT_EQ(date->date.year, 2019);
    EXPECT_EQ(date->date.month, 11);
    EXPECT_EQ(date->date.day, 28);

    const auto year = ConvertForImport(K::Year, T::UInt16(2019));
    ASSERT_TRUE(year);
    EXPECT_EQ(year->op, Op::Date);
    EXPECT_EQ(year->date.year, 2019);
    // A lone year leaves month and day at 0, the same form of a missing part that the export side
    // accepts for a Year.
    EXPECT_EQ(year->date.month, 0);
    EXPECT_EQ(year->date.day, 0);
    // A timestamp does contain a year, but the Year kind accepts only a UInt16, and the Date kind
    // in turn refuses a bare number.
    EXPECT_FALSE(ConvertForImport(K::Year, stamp));
    EXPECT_FALSE(ConvertForImport(K::Date, T::UInt16(2019)));
}

TEST(AS11ImportValue, TextListsSplitIntoItems)
{
    // Items are split at "; ", and an empty place between two separators stays as an empty item.
    // Only a wholly empty text is special: it gives no items rather than one empty item.
    const struct {
        std::u16string in;
        std::vector<std::string> items;
    } cases[] = {
        {u"Ærø Distribution GmbH", {"Ærø Distribution GmbH"}},
        {u"A; B", {"A", "B"}},
        {u"", {}}, // an empty element clears the array
        {u"a; ; b", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        const auto w = ConvertForImport(K::TextList, Text(c.in));
        // The write must exist even for empty input, since a write with no items is what clears
        // the array; no write would leave the old items standing.
        ASSERT_TRUE(w);
        EXPECT_EQ(w->op, Op::TextList);
        EXPECT_EQ(w->items, c.items);
    }
}

} // namespace
} // namespace XMP_PLUGIN
