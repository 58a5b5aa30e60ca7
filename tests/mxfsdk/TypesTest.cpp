/*
 * Checks the SDK's value types at their text and byte boundaries. Labels and identifiers are
 * compared in dotted form, DecodeValue and EncodeValue must reproduce wire bytes exactly, and
 * malformed bytes must throw instead of giving a partial value. The visitor and string conversion
 * tests cover typed access and the three text encodings.
 */
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/Types/Value.hpp"
#include "sdk/mxf/Types/Visitors/GetVisitor.hpp"
#include "sdk/mxf/Utils/StringConversion.hpp"

#include <gtest/gtest.h>

namespace {

using namespace MXF::SDK;
using Bytes = std::vector<std::uint8_t>;

TEST(Types, LabelsAndUmidsHaveADottedTextForm)
{
    const Types::UniversalLabel fill("06.0e.2b.34.01.01.01.01.03.01.02.10.01.00.00.00");
    EXPECT_EQ(fill.toString(0), "06.0e.2b.34.01.01.01.01.03.01.02.10.01.00.00.00");
    // The labels differ in the eighth byte only and still compare equal; a difference in byte 13,
    // as in the next check, counts.
    EXPECT_EQ(fill, Types::UniversalLabel("06.0e.2b.34.01.01.01.02.03.01.02.10.01.00.00.00"));
    EXPECT_NE(fill, Types::UniversalLabel("06.0e.2b.34.01.01.01.01.03.01.02.10.02.00.00.00"));
    EXPECT_THROW(Types::UniversalLabel("06.0e.2b"), Exceptions::BaseException);

    std::array<std::uint8_t, 32> b{};
    b[0] = 0x06;
    b[13] = 0xa1;
    b[31] = 0xff;
    const std::string text = Types::UMID32(b).toString(0);
    // 32 bytes give 64 hex digits with 31 dots between them. Byte n starts at character 3 * n, so
    // byte 13 is at 39 and byte 31 at 93.
    EXPECT_EQ(text.size(), 64u + 31u);
    EXPECT_EQ(text.substr(0, 6), "06.00.");
    EXPECT_EQ(text.substr(39, 2), "a1");
    EXPECT_EQ(text.substr(93), "ff");
}

TEST(Types, ValuesRoundTripThroughTheWireCodec)
{
    struct Case {
        Types::ValueKind kind;
        Bytes wire;
    };
    // The text appears with and without its terminator because both forms must come back as they
    // were. The empty array keeps its element size of 16 even though it has no elements.
    const Case cases[] = {
        {Types::ValueKind::kUInt8, {0x48}},
        {Types::ValueKind::kUInt16, {0x07, 0xe3}},
        {Types::ValueKind::kInt64, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe}},
        {Types::ValueKind::kLength, {0, 0, 0, 0, 0, 0, 0xa7, 0x0a}},
        {Types::ValueKind::kPosition, {0, 0, 0, 0, 0, 0, 0, 2}},
        {Types::ValueKind::kBoolean, {1}},
        {Types::ValueKind::kRational, {0, 0, 0, 16, 0, 0, 0, 9}},
        {Types::ValueKind::kVersionType, {1, 1}},
        {Types::ValueKind::kTimestamp, {0x07, 0xe3, 11, 28, 0, 0, 0, 0}},
        {Types::ValueKind::kUTF16String, {0, 'U', 0, 'K', 0, 0}},
        {Types::ValueKind::kUTF16String, {0, 'U', 0, 'K'}},
        {Types::ValueKind::kBatch, {0, 0, 0, 1, 0, 0, 0, 2, 0xab, 0xcd}},
        {Types::ValueKind::kArray, {0, 0, 0, 0, 0, 0, 0, 16}},
    };
    for (const auto& c : cases) {
        const Types::Value v = Types::DecodeValue(c.kind, c.wire);
        EXPECT_EQ(v.kind(), c.kind);
        EXPECT_EQ(Types::EncodeValue(v), c.wire) << static_cast<int>(c.kind);
    }
}

TEST(Types, MalformedWireValuesThrow)
{
    struct Case {
        Types::ValueKind kind;
        Bytes wire;
    };
    // Too few bytes, an odd number of text bytes, a cut-off batch header, and counts or element
    // sizes that do not match the data. The huge count must be refused by comparison with the
    // bytes at hand, not by trying to reserve room for it.
    const Case cases[] = {
        {Types::ValueKind::kUInt16, {1}},
        {Types::ValueKind::kUMID32, Bytes(31)},
        {Types::ValueKind::kUTF16String, {0, 'a', 0}},
        {Types::ValueKind::kBatch, {0, 0, 0}},
        {Types::ValueKind::kBatch, {0x40, 0, 0, 0, 0, 0, 0, 16}},       // count far past the bytes
        {Types::ValueKind::kBatch, {0, 0, 0, 2, 0, 0, 0, 0}},           // elements of size 0
        {Types::ValueKind::kArray, {0, 0, 0, 1, 0, 0, 0, 4, 1, 2, 3}},  // short element
    };
    for (const auto& c : cases)
        EXPECT_THROW(Types::DecodeValue(c.kind, c.wire), Exceptions::BaseException) << static_cast<int>(c.kind);
}

// Length and Position have the same 8-byte wire form, so only the kind separates them. A visitor
// for the wrong one reports not found instead of converting.
TEST(Types, GetVisitorTellsLengthFromPosition)
{
    const Types::Value length = Types::Length(42);
    Types::Visitors::GetVisitor<Types::Position> asPosition;
    length.accept(asPosition);
    EXPECT_FALSE(asPosition.found());
    Types::Visitors::GetVisitor<Types::Length> asLength;
    length.accept(asLength);
    ASSERT_TRUE(asLength.found());
    EXPECT_EQ(asLength.value().value(), 42);
}

TEST(Types, TextConvertsBetweenUtf8WideAndUtf16)
{
    const std::string utf8 = "Caf\xc3\xa9 \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xac";
    const std::wstring wide = Utils::stringToWstring(utf8);
    EXPECT_EQ(Utils::wstringToString(wide), utf8);
    const Types::UTF16String text(wide);
    // Eight characters from the basic plane take one unit each and the emoji takes two.
    EXPECT_EQ(text.value().size(), 10u) << "the emoji takes a surrogate pair";
    EXPECT_EQ(Utils::wstringToString(text.toWString()), utf8);
    // A lead byte with nothing after it, then an overlong two-byte form of '/'. Both are invalid
    // UTF-8.
    EXPECT_THROW(Utils::stringToWstring("\xc3"), Exceptions::BaseException);
    EXPECT_THROW(Utils::stringToWstring("\xc0\xaf"), Exceptions::BaseException);
}

} // namespace
