#pragma once
// Random-access byte source with 64-bit offsets. Readers parse through it; it counts what it
// fetches so that tests and benchmarks can prove how little of a file was read.
//
// BaseException from a source means the data is not there as asked (a seek or read past the end).
// A source whose medium fails (an I/O error, a remote range it cannot get) raises an error of its
// own kind instead, which the SDK never catches: its code catches only BaseException, so such a
// failure always reaches the caller, never passing for malformed data.

#include <cstddef>
#include <cstdint>
#include <span>

namespace MXF::SDK::DataIO {

class DataSource {
public:
    virtual ~DataSource() = default;

    // Copies up to size bytes from the current offset and advances; fewer only at the end.
    virtual std::size_t read(std::uint8_t* buffer, std::size_t size) = 0;
    // Moves to an absolute offset; an offset past the end throws BaseException.
    virtual void seek(std::uint64_t absoluteOffset) = 0;
    virtual std::uint64_t absoluteOffset() const = 0;
    virtual std::uint64_t size() const = 0;
    // Bytes fetched from the underlying medium so far.
    virtual std::uint64_t bytesRead() const = 0;

    std::uint64_t remaining() const { return size() - absoluteOffset(); }
    bool endOfStream() const { return absoluteOffset() >= size(); }
    // Moves forward; moving past the end throws BaseException.
    void skip(std::uint64_t count);
    // Reads exactly buffer.size() bytes or throws BaseException.
    void readExact(std::span<std::uint8_t> buffer);
};

} // namespace MXF::SDK::DataIO
