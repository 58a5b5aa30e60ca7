#pragma once
// Byte sink with 64-bit positions: the SDK's serialisers write through it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace MXF::SDK::DataIO {

class DataSink {
public:
    virtual ~DataSink() = default;

    virtual void write(const std::uint8_t* data, std::size_t size) = 0;
    virtual void seek(std::uint64_t absoluteOffset) = 0;
    virtual std::uint64_t position() const = 0;

    void write(std::span<const std::uint8_t> bytes) { write(bytes.data(), bytes.size()); }
};

} // namespace MXF::SDK::DataIO
