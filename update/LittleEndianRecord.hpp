#pragma once
// Little-endian binary records (the undo journal, an object's backup): a writer that appends
// fixed-width integers and byte runs, and a reader whose every read is checked against what is
// left, so that a lying length cannot reach past the record. `Refusal` is the exception a damaged
// record raises (constructed from a message).

#include "update/Sha256.hpp"

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace XMP_PLUGIN {

class LittleEndianWriter {
public:
    template <std::integral T> void put(T value)
    {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
    }
    void put(std::span<const std::uint8_t> data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
    void put(std::string_view text) { put(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())); }
    void put(const Sha256Digest& digest) { put(std::span<const std::uint8_t>(digest)); }
    std::vector<std::uint8_t> bytes;
};

template <class Refusal> class LittleEndianReader {
public:
    explicit LittleEndianReader(std::span<const std::uint8_t> bytes) : rest_(bytes) {}
    template <std::integral T> T get()
    {
        const auto raw = take(sizeof(T));
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<std::uint64_t>(raw[i]) << (8 * i);
        return static_cast<T>(value);
    }
    std::span<const std::uint8_t> take(std::uint64_t count)
    {
        if (count > rest_.size())
            throw Refusal("it is damaged (a length runs past its end)");
        const auto part = rest_.first(static_cast<std::size_t>(count));
        rest_ = rest_.subspan(static_cast<std::size_t>(count));
        return part;
    }
    std::string text(std::uint64_t count)
    {
        const auto raw = take(count);
        return std::string(reinterpret_cast<const char*>(raw.data()), raw.size());
    }
    Sha256Digest digest()
    {
        Sha256Digest d{};
        const auto raw = take(d.size());
        std::copy(raw.begin(), raw.end(), d.begin());
        return d;
    }
    std::size_t left() const { return rest_.size(); }

private:
    std::span<const std::uint8_t> rest_;
};

} // namespace XMP_PLUGIN
