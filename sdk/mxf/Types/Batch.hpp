/*
 * Stores equal-sized elements back to back in one byte vector and derives their count from its
 * length. The checks in add and insert keep that vector a whole number of elements, which the
 * index arithmetic relies on. The count and element size fields of the wire form are not part of
 * bytes(), so whoever writes a list has to put them in front.
 */
#pragma once
// Batches (unordered) and arrays (ordered) of fixed-size elements: UInt32 count, UInt32 element
// size, then the elements. Elements are kept as raw bytes; typed views decode them.

#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace MXF::SDK::Types {

class ElementList {
public:
    explicit ElementList(std::uint32_t elementSize = 0) : elementSize_(elementSize) {}

    std::uint32_t elementSize() const { return elementSize_; }
    // An element size of 0 would divide by zero, so such a list counts as empty.
    std::size_t count() const { return elementSize_ ? bytes_.size() / elementSize_ : 0; }
    bool empty() const { return count() == 0; }

    // The span points into bytes_, so it must not be used after the list is changed or destroyed.
    std::span<const std::uint8_t> element(std::size_t index) const
    {
        if (index >= count())
            throw Exceptions::BaseException("batch index out of range");
        return std::span<const std::uint8_t>(bytes_).subspan(index * elementSize_, elementSize_);
    }
    void add(std::span<const std::uint8_t> element)
    {
        if (element.size() != elementSize_)
            throw Exceptions::BaseException("batch element of the wrong size");
        bytes_.insert(bytes_.end(), element.begin(), element.end());
    }
    // An index equal to count() appends: with two 16-byte elements, index 2 inserts at byte 32.
    void insert(std::size_t index, std::span<const std::uint8_t> element)
    {
        if (element.size() != elementSize_ || index > count())
            throw Exceptions::BaseException("batch insert out of range");
        bytes_.insert(bytes_.begin() + static_cast<std::ptrdiff_t>(index * elementSize_), element.begin(),
                      element.end());
    }
    void remove(std::size_t index)
    {
        if (index >= count())
            throw Exceptions::BaseException("batch index out of range");
        auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(index * elementSize_);
        bytes_.erase(first, first + elementSize_);
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    // Compares element size and bytes in order, so empty lists of different element sizes are
    // unequal.
    bool operator==(const ElementList&) const = default;

private:
    std::uint32_t elementSize_;
    std::vector<std::uint8_t> bytes_;
};

// Although a batch is unordered, equality inherits the byte comparison: the same elements in
// another order compare unequal.
class Batch : public ElementList {
public:
    using ElementList::ElementList;
    bool operator==(const Batch&) const = default;
};

class Array : public ElementList {
public:
    using ElementList::ElementList;
    bool operator==(const Array&) const = default;
};

} // namespace MXF::SDK::Types
