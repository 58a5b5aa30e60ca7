#pragma once
// Integer value types of MXF. Each is a distinct type, so a Length never passes for a Position
// although both are 64-bit signed on the wire.

#include <compare>
#include <cstdint>

namespace MXF::SDK::Types {

template <class Rep, class Tag>
class Scalar {
public:
    using rep_type = Rep;
    constexpr Scalar() : value_(0) {}
    constexpr explicit Scalar(Rep value) : value_(value) {}
    constexpr Rep value() const { return value_; }
    constexpr operator Rep() const { return value_; }
    constexpr auto operator<=>(const Scalar&) const = default;

private:
    Rep value_;
};

struct UInt8Tag;
struct UInt16Tag;
struct UInt32Tag;
struct UInt64Tag;
struct Int8Tag;
struct Int16Tag;
struct Int32Tag;
struct Int64Tag;
struct LengthTag;
struct PositionTag;

using UInt8 = Scalar<std::uint8_t, UInt8Tag>;
using UInt16 = Scalar<std::uint16_t, UInt16Tag>;
using UInt32 = Scalar<std::uint32_t, UInt32Tag>;
using UInt64 = Scalar<std::uint64_t, UInt64Tag>;
using Int8 = Scalar<std::int8_t, Int8Tag>;
using Int16 = Scalar<std::int16_t, Int16Tag>;
using Int32 = Scalar<std::int32_t, Int32Tag>;
using Int64 = Scalar<std::int64_t, Int64Tag>;
using Length = Scalar<std::int64_t, LengthTag>;
using Position = Scalar<std::int64_t, PositionTag>;

// Any non-zero byte reads as true; true is written as 1.
class Boolean {
public:
    constexpr Boolean() : value_(false) {}
    constexpr explicit Boolean(bool value) : value_(value) {}
    constexpr bool value() const { return value_; }
    constexpr operator bool() const { return value_; }
    constexpr bool operator==(const Boolean&) const = default;

private:
    bool value_;
};

} // namespace MXF::SDK::Types
