#pragma once
// Yields a simple value as a T when it is one, and nothing otherwise.

#include "sdk/mxf/Types/Value.hpp"

#include <optional>

namespace MXF::SDK::Types::Visitors {

template <class T>
class GetVisitor {
public:
    void visit(const T& value) { value_ = value; }
    template <class Other>
    void visit(const Other&)
    {
    }

    bool found() const { return value_.has_value(); }
    const std::optional<T>& result() const { return value_; }
    // Throws when the value was not a T.
    const T& value() const
    {
        if (!value_)
            throw Exceptions::BaseException("value is of another type");
        return *value_;
    }

private:
    std::optional<T> value_;
};

} // namespace MXF::SDK::Types::Visitors
