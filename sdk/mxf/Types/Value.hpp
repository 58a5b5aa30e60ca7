#pragma once
// A simple value of an element: one of the SDK's value types. Visitors take it apart.

#include "sdk/mxf/Types/Batch.hpp"
#include "sdk/mxf/Types/Opaque.hpp"
#include "sdk/mxf/Types/Rational.hpp"
#include "sdk/mxf/Types/Scalars.hpp"
#include "sdk/mxf/Types/Timestamp.hpp"
#include "sdk/mxf/Types/UMID32.hpp"
#include "sdk/mxf/Types/UTF16String.hpp"
#include "sdk/mxf/Types/UUID.hpp"
#include "sdk/mxf/Types/UniversalLabel.hpp"
#include "sdk/mxf/Types/VersionType.hpp"

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace MXF::SDK::Types {

// How a value is coded on the wire; the dictionary gives one per property.
enum class ValueKind {
    kUInt8,
    kUInt16,
    kUInt32,
    kUInt64,
    kInt8,
    kInt16,
    kInt32,
    kInt64,
    kLength,
    kPosition,
    kBoolean,
    kRational,
    kVersionType,
    kTimestamp,
    kUTF16String,
    kUniversalLabel,
    kUUID,
    kUMID32,
    kBatch,
    kArray,
    kOpaque,
};

class Value {
public:
    using Variant = std::variant<UInt8, UInt16, UInt32, UInt64, Int8, Int16, Int32, Int64, Length, Position,
                                 Boolean, Rational, VersionType, Timestamp, UTF16String, UniversalLabel, UUID,
                                 UMID32, Batch, Array, Opaque>;

    template <class T>
        requires std::is_constructible_v<Variant, T>
    Value(T value) : v_(std::move(value))
    {
    }

    // Calls visitor.visit(x) with the value as its own type.
    template <class Visitor>
    void accept(Visitor& visitor) const
    {
        std::visit([&](const auto& x) { visitor.visit(x); }, v_);
    }

    template <class T>
    const T* getIf() const
    {
        return std::get_if<T>(&v_);
    }

    ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
    const Variant& variant() const { return v_; }

    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    Variant v_;
};

// Wire codec. Decode checks the size the kind demands and throws BaseException otherwise;
// an element size of a batch or array is checked against the bytes there before anything is kept.
Value DecodeValue(ValueKind kind, std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodeValue(const Value& value);

} // namespace MXF::SDK::Types
