/*
 * Serves reads from a span the caller must keep alive, tracking a position and a running total.
 * Seek admits offsets up to and including the size, and read advances by no more than what is
 * left, so the position stays within the data.
 */
#pragma once
// Source over bytes in memory (fuzzing, tests, metadata built in memory). It does not own them.

#include "sdk/mxf/DataIO/DataSource.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

namespace MXF::SDK::DataIO::Memory {

class MemoryDataSource : public DataSource {
public:
    explicit MemoryDataSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t read(std::uint8_t* buffer, std::size_t size) override
    {
        // The subtraction cannot wrap because position_ never exceeds the size. With 10 bytes and
        // the position at 8, a request for 5 copies 2; at the end the result is 0, not an
        // exception.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size() - position_));
        if (n)
            std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        // A range read twice counts twice, and seeking leaves the total alone.
        bytesRead_ += n;
        return n;
    }
    void seek(std::uint64_t absoluteOffset) override
    {
        if (absoluteOffset > bytes_.size())
            throw Exceptions::BaseException("seek to offset " + std::to_string(absoluteOffset) +
                                            " past the end of the data (" + std::to_string(bytes_.size()) +
                                            " bytes)");
        position_ = static_cast<std::size_t>(absoluteOffset);
    }
    std::uint64_t absoluteOffset() const override { return position_; }
    std::uint64_t size() const override { return bytes_.size(); }
    std::uint64_t bytesRead() const override { return bytesRead_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::uint64_t bytesRead_ = 0;
};

} // namespace MXF::SDK::DataIO::Memory
