#pragma once
// The abstract file interface the XMP toolkit reads and writes through: positioned reads and
// writes, a length, truncation, and a temporary sibling that can replace the file in one step.

#include "io/SeekMode.hpp"

#include <cstdint>

class XMP_IO {
public:
    // With readAll, asking for more than remains is an error instead of a short read.
    virtual std::uint32_t Read(void* buffer, std::uint32_t count, bool readAll) = 0;
    virtual void Write(const void* buffer, std::uint32_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, SeekMode mode) = 0;
    virtual std::int64_t Length() = 0;
    virtual void Truncate(std::int64_t length) = 0;
    // The temporary file belongs to this object; a second call returns the same one.
    virtual XMP_IO* DeriveTemp() = 0;
    virtual void AbsorbTemp() = 0;
    virtual void DeleteTemp() = 0;
    virtual ~XMP_IO() = default;

    XMP_IO(const XMP_IO&) = delete;
    XMP_IO& operator=(const XMP_IO&) = delete;

protected:
    XMP_IO() = default;
};
