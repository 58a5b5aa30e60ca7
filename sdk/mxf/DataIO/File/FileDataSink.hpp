#pragma once
// Buffered writable file: positioned with seek and written sequentially from there.

#include "sdk/mxf/DataIO/DataSink.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace MXF::SDK::DataIO::File {

class FileDataSink : public DataSink {
public:
    static constexpr std::size_t kDefaultBufferSize = 65536;

    // openExisting true: update an existing file in place (nothing is truncated);
    // false: create the file, or empty an existing one. bufferSize -1 takes the default.
    FileDataSink(const std::wstring& path, bool openExisting = true, std::int64_t bufferSize = -1);
    FileDataSink(const std::filesystem::path& path, bool openExisting = true, std::int64_t bufferSize = -1);
    ~FileDataSink() override;
    FileDataSink(const FileDataSink&) = delete;
    FileDataSink& operator=(const FileDataSink&) = delete;

    using DataSink::write;
    void write(const std::uint8_t* data, std::size_t size) override;
    void seek(std::uint64_t absoluteOffset) override;
    std::uint64_t position() const override { return position_; }

    void flush();
    // Cuts (or extends) the file to size bytes.
    void truncate(std::uint64_t size);
    std::uint64_t fileSize();
    // Flushes and releases the file; failures throw. The destructor closes without throwing.
    void close();

private:
    void Open(const std::filesystem::path& path, bool openExisting, std::int64_t bufferSize);
    void Require() const;

    std::FILE* file_ = nullptr;
    std::uint64_t position_ = 0;
    std::vector<std::uint8_t> pending_;
    std::uint64_t pendingStart_ = 0;
    std::size_t capacity_ = kDefaultBufferSize;
    std::string name_;
};

} // namespace MXF::SDK::DataIO::File
