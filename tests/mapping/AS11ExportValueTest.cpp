// What each value kind makes of a packet property on export: absent and empty properties, the
// "zxx" rule, text forms that do not scan, numbers wider than their element, dates with missing
// parts, and lists with empty or unreadable items.

#include "mapping/AS11ExportValue.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <gtest/gtest.h>

namespace XMP_PLUGIN {
namespace {

namespace T = MXF::SDK::Types;
using K = AS11ValueKind;

// Each builder fills one member of an otherwise default reading, so a case shows which member its
// kind looks at. Text("") is a property that is there but empty, which the table keeps apart from
// a reading with no member filled.
AS11PacketReading Text(std::string s)
{
    AS11PacketReading r;
    r.text = std::move(s);
    return r;
}

AS11PacketReading Int32(std::int32_t v)
{
    AS11PacketReading r;
    r.int32 = v;
    return r;
}

// The defaults give a reading that has a date at midnight, so most cases pass three numbers. A
// month or day of 0 stands for a missing part; hasDate = false makes the whole date count as
// missing, whatever its numbers are.
AS11PacketReading Date(std::int32_t y, std::int32_t mo, std::int32_t d, bool hasDate = true,
                       std::int32_t h = 0, std::int32_t mi = 0, std::int32_t s = 0)
{
    AS11PacketReading r;
    r.date = AS11PacketDate{y, mo, d, h, mi, s, hasDate};
    return r;
}

// A nullopt item is one that could not be read, while "" is an item that was read and is empty.
// Both leave an empty place between separators on export.
AS11PacketReading Items(std::vector<std::optional<std::string>> items)
{
    AS11PacketReading r;
    r.items = std::move(items);
    return r;
}

T::Value Utf16(std::u16string s)
{
    return T::UTF16String(std::move(s));
}

// The expected value carries its MXF type as well as its content, so a case fails when the right
// number comes back in the wrong type.
struct Case {
    const char* what;
    K kind;
    AS11PacketReading reading;
    std::optional<T::Value> expected; // nullopt: the element is left as it is
};

TEST(AS11ExportValue, EveryKindWritesItsOwnTypeOrNothing)
{
    // Left without a member filled, this one reading serves each "absent" case. Most kinds then
    // leave the element alone, but AudioLanguage writes "zxx" and TextList writes an empty text.
    AS11PacketReading absent;
    AS11PacketReading flagTrue;
    flagTrue.flag = true;
    AS11PacketReading position;
    position.int64 = -42762;

    // Integers wrap and parsed numbers do not. 300 - 256 gives 44, 70000 - 65536 gives 4464, and
    // -1 gives 255. The rational 4294967312 is 2^32 + 16, which would turn into 16 if it were cut
    // to 32 bits, so that row shows it is refused. Version parts are cut to a byte: 257 becomes 1.
    // In dates, a year of 0 or below becomes 1900 and a month or day of 0 or below becomes 1,
    // while 40000 exceeds the signed 16-bit year of a timestamp and nothing is written.
    const Case cases[] = {
        {"Text", K::Text, Text("Le Café 東京"), Utf16(u"Le Café 東京")},
        {"Text empty is written empty", K::Text, Text(""), Utf16(u"")},
        {"Text absent", K::Text, absent, std::nullopt},
        {"Language", K::Language, Text("fra"), Utf16(u"fra")},
        {"Language empty is not zxx", K::Language, Text(""), Utf16(u"")},
        {"Language absent", K::Language, absent, std::nullopt},
        {"AudioLanguage", K::AudioLanguage, Text("eng"), Utf16(u"eng")},
        {"AudioLanguage empty", K::AudioLanguage, Text(""), Utf16(u"zxx")},
        {"AudioLanguage absent", K::AudioLanguage, absent, Utf16(u"zxx")},
        {"Boolean", K::Boolean, flagTrue, T::Boolean(true)},
        {"Boolean absent", K::Boolean, absent, std::nullopt},
        {"UInt8", K::UInt8, Int32(3), T::UInt8(3)},
        {"UInt8 keeps the low 8 bits", K::UInt8, Int32(300), T::UInt8(44)},
        {"UInt8 from -1", K::UInt8, Int32(-1), T::UInt8(255)},
        {"UInt8 absent", K::UInt8, absent, std::nullopt},
        {"UInt16", K::UInt16, Int32(2), T::UInt16(2)},
        {"UInt16 keeps the low 16 bits", K::UInt16, Int32(70000), T::UInt16(4464)},
        {"Position", K::Position, position, T::Position(-42762)},
        {"Position absent", K::Position, absent, std::nullopt},
        {"Rational 16:9", K::Rational, Text("16:9"), T::Rational(16, 9)},
        {"Rational with trailing text", K::Rational, Text("16:9 wide"), T::Rational(16, 9)},
        {"Rational negative", K::Rational, Text("-4:3"), T::Rational(-4, 3)},
        {"Rational 16/9", K::Rational, Text("16/9"), std::nullopt},
        {"Rational one number", K::Rational, Text("16"), std::nullopt},
        {"Rational beyond 32 bits", K::Rational, Text("4294967312:9"), std::nullopt},
        {"Rational empty", K::Rational, Text(""), std::nullopt},
        {"Rational absent", K::Rational, absent, std::nullopt},
        {"Version 1.1", K::Version, Text("1.1"), T::VersionType(1, 1)},
        {"Version 257.3 keeps the low bytes", K::Version, Text("257.3"), T::VersionType(1, 3)},
        {"Version 1", K::Version, Text("1"), std::nullopt},
        {"Version negative", K::Version, Text("-1.1"), std::nullopt},
        {"Version empty", K::Version, Text(""), std::nullopt},
        {"Date", K::Date, Date(2026, 3, 14, true, 9, 26, 53), T::Timestamp{2026, 3, 14, 9, 26, 53, 0}},
        {"Date year only", K::Date, Date(2015, 0, 0), T::Timestamp{2015, 1, 1, 0, 0, 0, 0}},
        {"Date year 0", K::Date, Date(0, 5, 6), T::Timestamp{1900, 5, 6, 0, 0, 0, 0}},
        {"Date negative parts", K::Date, Date(-3, -1, -1), T::Timestamp{1900, 1, 1, 0, 0, 0, 0}},
        {"Date without has-date", K::Date, Date(2015, 1, 2, false), std::nullopt},
        {"Date year beyond a timestamp", K::Date, Date(40000, 1, 1), std::nullopt},
        {"Date absent", K::Date, absent, std::nullopt},
        {"Year", K::Year, Date(2015, 6, 7), T::UInt16(2015)},
        {"Year keeps the low 16 bits", K::Year, Date(65536 + 2015, 0, 0), T::UInt16(2015)},
        {"Year without has-date", K::Year, Date(2015, 0, 0, false), std::nullopt},
        {"Year absent", K::Year, absent, std::nullopt},
        {"TextList", K::TextList, Items({"A", "B"}), Utf16(u"A; B")},
        {"TextList one item", K::TextList, Items({"A;B"}), Utf16(u"A;B")},
        {"TextList empty middle item", K::TextList, Items({"a", "", "b"}), Utf16(u"a; ; b")},
        {"TextList unreadable item", K::TextList, Items({"a", std::nullopt, "b"}), Utf16(u"a; ; b")},
        {"TextList absent clears", K::TextList, absent, Utf16(u"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto value = ConvertForExport(c.kind, c.reading);
        // This check must be fatal and come first: once both sides agree on presence, a value in
        // hand also means that c.expected can be dereferenced.
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (value) {
            // Comparing the kinds separately makes a wrong type show up as its own failure beside
            // the unequal value.
            EXPECT_EQ(value->kind(), c.expected->kind());
            EXPECT_TRUE(*value == *c.expected);
        }
    }
}

TEST(AS11ExportValue, OnlyTheKindsOwnReadingCounts)
{
    // A text where a number is expected is no number: the element stays.
    AS11PacketReading textOnly = Text("3");
    // "3" would be a valid number if it were parsed, so an empty result shows that these kinds do
    // not fall back to the text member.
    EXPECT_FALSE(ConvertForExport(K::UInt8, textOnly));
    EXPECT_FALSE(ConvertForExport(K::Position, textOnly));
    EXPECT_FALSE(ConvertForExport(K::Boolean, textOnly));
    EXPECT_FALSE(ConvertForExport(K::Date, textOnly));
}

TEST(AS11ExportValue, TextThatIsNotUTF8Throws)
{
    for (K kind : {K::Text, K::Language, K::AudioLanguage}) {
        SCOPED_TRACE(AS11ValueKindName(kind));
        // 0xC3 opens a two-byte UTF-8 sequence that the end of the string cuts off. Bad text
        // raises an exception instead of returning nullopt, so it cannot be mistaken for an absent
        // property.
        EXPECT_THROW(ConvertForExport(kind, Text("a\xC3")), MXF::SDK::Exceptions::BaseException);
    }
    // 0xFF occurs in no UTF-8 sequence. One such item fails the whole list, unlike a nullopt item,
    // which only leaves its place empty.
    EXPECT_THROW(ConvertForExport(K::TextList, Items({"ok", "\xFF"})), MXF::SDK::Exceptions::BaseException);
}

} // namespace
} // namespace XMP_PLUGIN
