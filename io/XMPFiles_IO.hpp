#pragma once
// The file object over Host_IO used for sidecar files: reads and writes at a remembered
// position, a cached length, growth by seeking past the end, and a temporary sibling
// (path._nn_) that replaces the file through an exchange of names.

#include "io/Host_IO.hpp"
#include "io/XMP_IO.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class XMPFiles_IO final : public XMP_IO {
public:
    // Takes over an open handle, also when the constructor fails (the handle is closed then).
    XMPFiles_IO(Host_IO::FileHandle handle, std::string path, bool readOnly);
    // Closes the handle and deletes a temporary file; never raises.
    ~XMPFiles_IO() override;

    std::uint32_t Read(void* buffer, std::uint32_t count, bool readAll) override;
    void Write(const void* buffer, std::uint32_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekMode mode) override;
    std::int64_t Length() override;
    void Truncate(std::int64_t length) override;
    XMP_IO* DeriveTemp() override;
    void AbsorbTemp() override;
    void DeleteTemp() override;

private:
    bool readOnly_;
    std::string path_;
    Host_IO::FileHandle handle_;
    std::int64_t offset_ = 0;
    std::int64_t currLength_ = 0;
    bool deleteOnClose_ = false;
    std::unique_ptr<XMPFiles_IO> tempFile_;
};

// Opens the file at `path`; none when nothing is there. A folder or device raises 117.
// A read-write object holds the file exclusively for its whole life.
std::unique_ptr<XMPFiles_IO> New_XMPFiles_IO(std::string_view path, bool readOnly);
