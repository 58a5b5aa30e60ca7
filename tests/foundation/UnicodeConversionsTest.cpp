/*
 * Runs tables of text through the two converters between UTF-8 and UTF-16. Valid rows are checked
 * in both directions against fixed results; malformed rows must throw UnicodeConversionError,
 * whose offset is compared with the one in the row. Offsets count units of the input: bytes for
 * UTF-8, 16-bit units for UTF-16.
 */
#include "sdk/foundation/UnicodeConversions.hpp"

#include <gtest/gtest.h>

#include <string>

using orvcore::utility::ConvertUTF16ToUTF8;
using orvcore::utility::ConvertUTF8ToUTF16;
using orvcore::utility::UnicodeConversionError;

namespace {

// Both strings carry their length, so the row with an embedded NUL holds all three characters
// instead of ending at the NUL.
struct ValidCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Boundaries of every sequence length, a supplementary character and an embedded NUL.
const ValidCase kValid[] = {
    {"empty", "", u""},
    {"ascii", "clip.mxf", u"clip.mxf"},
    {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"two-byte bounds", "\xC2\x80\xDF\xBF", u"\u0080\u07FF"},
    {"three-byte bounds", "\xE0\xA0\x80\xEF\xBF\xBF", u"\u0800\uFFFF"},
    {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
    {"supplementary", "\xF0\x9F\x8E\xAC", u"\U0001F3AC"},
    {"four-byte bounds", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0010FFFF"},
    {"mixed", "Programme \xE2\x80\x93 T\xC3\xADtulo", u"Programme \u2013 T\u00EDtulo"},
};

TEST(UnicodeConversions, ValidTextRoundTrips)
{
    for (const auto& c : kValid) {
        SCOPED_TRACE(c.name);
        // Each direction is compared with the table rather than with the other's result, so that
        // two matching mistakes cannot cancel out.
        EXPECT_EQ(ConvertUTF8ToUTF16(c.utf8), c.utf16);
        EXPECT_EQ(ConvertUTF16ToUTF8(c.utf16), c.utf8);
    }
}

// badOffset is where the faulty sequence starts, not where it breaks off: in "clip\xE2\x80" it is
// 4, the lead byte, although the text ends after byte 5.
struct InvalidUTF8Case {
    const char* name;
    std::string bytes;
    std::size_t badOffset;
};

// Where a literal is split before "A", the break keeps that letter from being read as another
// digit of the hex escape.
const InvalidUTF8Case kInvalidUTF8[] = {
    {"stray continuation", "ab\x80", 2},
    {"lead byte C0 (overlong)", "\xC0\xAF", 0},
    {"lead byte C1 (overlong)", "\xC1\xBF", 0},
    {"overlong three-byte", "x\xE0\x80\xAF", 1},
    {"overlong four-byte", "\xF0\x80\x80\xAF", 0},
    {"encoded high surrogate", "\xED\xA0\x80", 0},
    {"encoded low surrogate", "ok\xED\xBF\xBF", 2},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0},
    {"lead byte F5", "\xF5\x80\x80\x80", 0},
    {"byte FF", "\xFF", 0},
    {"cut short at the end", "clip\xE2\x80", 4},
    {"cut short by ASCII", "\xE2\x80" "A", 0},
    {"lead then lead", "\xC3\xC3\xA9", 0},
};

// The error reaches the caller with the offset of the bad byte; no partial result escapes.
TEST(UnicodeConversions, InvalidUTF8IsRefusedWithItsOffset)
{
    for (const auto& c : kInvalidUTF8) {
        SCOPED_TRACE(c.name);
        try {
            const std::u16string result = ConvertUTF8ToUTF16(c.bytes);
            ADD_FAILURE() << "converted to " << result.size() << " units";
        } catch (const UnicodeConversionError& e) {
            EXPECT_EQ(e.offset(), c.badOffset);
            EXPECT_NE(std::string(e.what()).find("invalid UTF-8 at byte " + std::to_string(c.badOffset)),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(UnicodeConversions, LoneSurrogatesAreRefused)
{
    const struct {
        const char* name;
        std::u16string units;
        std::size_t badOffset;
    } cases[] = {
        {"high at the end", u"ab" + std::u16string(1, char16_t(0xD83C)), 2},
        {"high then ASCII", std::u16string(1, char16_t(0xD83C)) + u"x", 0},
        {"high then high", std::u16string{char16_t(0xD83C), char16_t(0xD83C), char16_t(0xDFAC)}, 0},
        {"low alone", u"a" + std::u16string(1, char16_t(0xDFAC)), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)ConvertUTF16ToUTF8(c.units);
            ADD_FAILURE() << "converted";
        } catch (const UnicodeConversionError& e) {
            EXPECT_EQ(e.offset(), c.badOffset);
        }
    }
}

} // namespace
