/*
 * Keeps the written bytes in one vector beside a separate write position, so earlier bytes can be
 * patched by seeking back. A seek changes the position alone.
 */
#pragma once
// Sink into a growing byte vector; seeking past the end pads with zeros on the next write.

#include "sdk/mxf/DataIO/DataSink.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace MXF::SDK::DataIO::Memory {

class MemoryDataSink : public DataSink {
public:
    MemoryDataSink() = default;
    explicit MemoryDataSink(std::vector<std::uint8_t> initial) : bytes_(std::move(initial)) {}

    using DataSink::write;
    void write(const std::uint8_t* data, std::size_t size) override
    {
        // Grows but does not shrink, so an overwrite in the middle keeps the tail. With 4 bytes
        // held and the position at 10, writing 2 resizes to 12 and leaves bytes 4 to 9 zero.
        if (bytes_.size() < position_ + size)
            bytes_.resize(position_ + size);
        if (size)
            std::memcpy(bytes_.data() + position_, data, size);
        position_ += size;
    }
    void seek(std::uint64_t absoluteOffset) override { position_ = static_cast<std::size_t>(absoluteOffset); }
    std::uint64_t position() const override { return position_; }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

} // namespace MXF::SDK::DataIO::Memory
