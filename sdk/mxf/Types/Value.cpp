/*
 * Turns wire bytes into a typed Value and back. DecodeValue picks a decoder by the given kind and
 * throws BaseException when the length does not fit; lists and text have helpers of their own.
 * EncodeValue goes the other way by sending an Encoder through Value::accept, which calls the
 * visit overload for the stored type. The two directions must agree on the layout, so a change to
 * the order or width of a field belongs in both.
 */
#include "sdk/mxf/Types/Value.hpp"

#include "sdk/mxf/Utils/ByteOrder.hpp"

#include <string>

namespace MXF::SDK::Types {

namespace {

using Utils::LoadBE16;
using Utils::LoadBE32;
using Utils::LoadBE64;

// The size must match exactly: a longer value is refused as well as a shorter one. Once this
// returns, the loads that follow may read size bytes without a check of their own.
void RequireSize(std::span<const std::uint8_t> bytes, std::size_t size, const char* what)
{
    if (bytes.size() != size)
        throw Exceptions::BaseException(std::string(what) + " value of " + std::to_string(bytes.size()) +
                                        " bytes, expected " + std::to_string(size));
}

// Reads a batch or array: a 4-byte element count, a 4-byte element size, then the elements back to
// back. Three elements of 16 bytes take 8 + 48 = 56 bytes.
template <class List>
List DecodeList(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 8)
        throw Exceptions::BaseException("batch shorter than its 8-byte header");
    const std::uint32_t count = LoadBE32(bytes.data());
    const std::uint32_t size = LoadBE32(bytes.data() + 4);
    const std::size_t available = bytes.size() - 8;
    // Some writers put element size 0 on an empty batch.
    if (count == 0)
        return List(size);
    // The zero test comes first because the next term divides by size. The elements must fill the
    // bytes exactly: 3 x 16 with 50 bytes left passes the division (50 / 16 = 3) but fails the
    // product, 48 against 50.
    if (size == 0 || count > available / size || static_cast<std::uint64_t>(count) * size != available)
        throw Exceptions::BaseException("batch of " + std::to_string(count) + " x " + std::to_string(size) +
                                        " bytes does not match its " + std::to_string(available) +
                                        " bytes of elements");
    List list(size);
    // The check above keeps each subspan inside bytes; with size 16, element 2 starts at 8 + 32 =
    // 40.
    for (std::uint32_t i = 0; i < count; ++i)
        list.add(bytes.subspan(8 + static_cast<std::size_t>(i) * size, size));
    return list;
}

// Bytes 00 41 00 42 00 00 give the text "AB" with the flag set; without the last two bytes the
// text is the same and the flag is false. Units are copied as they come, so surrogate pairs are
// not checked here.
UTF16String DecodeText(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() % 2)
        throw Exceptions::BaseException("UTF-16 text of odd length " + std::to_string(bytes.size()));
    std::u16string text;
    bool terminated = false;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(LoadBE16(bytes.data() + i));
        if (unit == 0) {
            // Readers stop at the first 0x0000; what follows is padding.
            terminated = true;
            break;
        }
        text.push_back(unit);
    }
    return UTF16String(std::move(text), terminated);
}

} // namespace

// Each case has to return the type that stands at the same place in Value::Variant as its kind in
// ValueKind, because Value::kind() is a cast of the variant's index.
Value DecodeValue(ValueKind kind, std::span<const std::uint8_t> b)
{
    switch (kind) {
    case ValueKind::kUInt8:
        RequireSize(b, 1, "UInt8");
        return UInt8(b[0]);
    case ValueKind::kUInt16:
        RequireSize(b, 2, "UInt16");
        return UInt16(LoadBE16(b.data()));
    case ValueKind::kUInt32:
        RequireSize(b, 4, "UInt32");
        return UInt32(LoadBE32(b.data()));
    case ValueKind::kUInt64:
        RequireSize(b, 8, "UInt64");
        return UInt64(LoadBE64(b.data()));
    case ValueKind::kInt8:
        RequireSize(b, 1, "Int8");
        return Int8(static_cast<std::int8_t>(b[0]));
    case ValueKind::kInt16:
        RequireSize(b, 2, "Int16");
        // The load is unsigned, so the cast brings the sign back: FF FE loads as 65534 and becomes
        // -2.
        return Int16(static_cast<std::int16_t>(LoadBE16(b.data())));
    case ValueKind::kInt32:
        RequireSize(b, 4, "Int32");
        return Int32(static_cast<std::int32_t>(LoadBE32(b.data())));
    case ValueKind::kInt64:
        RequireSize(b, 8, "Int64");
        return Int64(static_cast<std::int64_t>(LoadBE64(b.data())));
    case ValueKind::kLength:
        RequireSize(b, 8, "Length");
        return Length(static_cast<std::int64_t>(LoadBE64(b.data())));
    case ValueKind::kPosition:
        RequireSize(b, 8, "Position");
        return Position(static_cast<std::int64_t>(LoadBE64(b.data())));
    case ValueKind::kBoolean:
        RequireSize(b, 1, "Boolean");
        // Any non-zero byte counts as true, but the Encoder writes 1 for true, so a byte of FF
        // comes back as 01.
        return Boolean(b[0] != 0);
    case ValueKind::kRational:
        RequireSize(b, 8, "Rational");
        return Rational(static_cast<std::int32_t>(LoadBE32(b.data())),
                        static_cast<std::int32_t>(LoadBE32(b.data() + 4)));
    case ValueKind::kVersionType:
        RequireSize(b, 2, "VersionType");
        return VersionType(b[0], b[1]);
    case ValueKind::kTimestamp: {
        RequireSize(b, 8, "Timestamp");
        Timestamp t;
        t.year = static_cast<std::int16_t>(LoadBE16(b.data()));
        t.month = b[2];
        t.day = b[3];
        t.hour = b[4];
        t.minute = b[5];
        t.second = b[6];
        t.quarterMilliseconds = b[7];
        return t;
    }
    case ValueKind::kUTF16String:
        return DecodeText(b);
    case ValueKind::kUniversalLabel:
        RequireSize(b, 16, "UL");
        return UniversalLabel::FromBytes(b);
    case ValueKind::kUUID:
        RequireSize(b, 16, "UUID");
        return UUID::FromBytes(b);
    case ValueKind::kUMID32:
        RequireSize(b, 32, "UMID");
        return UMID32::FromBytes(b);
    case ValueKind::kBatch:
        return DecodeList<Batch>(b);
    case ValueKind::kArray:
        return DecodeList<Array>(b);
    case ValueKind::kOpaque:
        return Opaque{std::vector<std::uint8_t>(b.begin(), b.end())};
    }
    // Reached only when kind holds a number outside the enumerators, for instance after a cast
    // from an integer.
    throw Exceptions::BaseException("unknown value kind");
}

namespace {

// Appends the wire form of the visited value to out, which is a reference and so must outlive the
// encoder. A new type in Value::Variant needs a visit overload that takes it, or accept does not
// compile.
struct Encoder {
    std::vector<std::uint8_t>& out;

    template <class Rep, class Tag>
    void visit(const Scalar<Rep, Tag>& v)
    {
        // Going through the unsigned type keeps the bit pattern of negative numbers: an Int16 of
        // -2 becomes 0xFFFE and is written FF FE.
        const auto u = static_cast<std::make_unsigned_t<Rep>>(v.value());
        if constexpr (sizeof(Rep) == 1)
            out.push_back(static_cast<std::uint8_t>(u));
        else if constexpr (sizeof(Rep) == 2)
            Utils::AppendBE16(out, u);
        else if constexpr (sizeof(Rep) == 4)
            Utils::AppendBE32(out, u);
        else
            Utils::AppendBE64(out, u);
    }
    void visit(const Boolean& v) { out.push_back(v.value() ? 1 : 0); }
    void visit(const Rational& v)
    {
        Utils::AppendBE32(out, static_cast<std::uint32_t>(v.numerator));
        Utils::AppendBE32(out, static_cast<std::uint32_t>(v.denominator));
    }
    void visit(const VersionType& v)
    {
        out.push_back(v.major);
        out.push_back(v.minor);
    }
    void visit(const Timestamp& t)
    {
        Utils::AppendBE16(out, static_cast<std::uint16_t>(t.year));
        out.insert(out.end(), {t.month, t.day, t.hour, t.minute, t.second, t.quarterMilliseconds});
    }
    void visit(const UTF16String& s)
    {
        // At most one terminator follows the text, so padding that DecodeText dropped does not
        // come back and the result can be shorter than the bytes it was read from.
        for (char16_t unit : s.value())
            Utils::AppendBE16(out, static_cast<std::uint16_t>(unit));
        if (s.terminated())
            Utils::AppendBE16(out, 0);
    }
    void visit(const UniversalLabel& v) { Utils::AppendBytes(out, v.bytes()); }
    void visit(const UUID& v) { Utils::AppendBytes(out, v.bytes()); }
    void visit(const UMID32& v) { Utils::AppendBytes(out, v.bytes()); }
    // Batch and Array both arrive here. Count and element size go first, in the order DecodeList
    // reads them.
    void visit(const ElementList& v)
    {
        Utils::AppendBE32(out, static_cast<std::uint32_t>(v.count()));
        Utils::AppendBE32(out, v.elementSize());
        Utils::AppendBytes(out, v.bytes());
    }
    void visit(const Opaque& v) { Utils::AppendBytes(out, v.bytes); }
};

} // namespace

std::vector<std::uint8_t> EncodeValue(const Value& value)
{
    std::vector<std::uint8_t> out;
    Encoder encoder{out};
    value.accept(encoder);
    return out;
}

} // namespace MXF::SDK::Types
