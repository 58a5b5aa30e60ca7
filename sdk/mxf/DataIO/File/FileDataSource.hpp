#pragma once
// Buffered read-only source over a file, 64-bit offsets on every platform.

#include "sdk/mxf/DataIO/DataSource.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace MXF::SDK::DataIO::File {

class FileDataSource : public DataSource {
public:
    static constexpr std::size_t kDefaultBufferSize = 65536;

    // bufferSize -1 takes the default buffer; the file must exist and be readable.
    explicit FileDataSource(const std::wstring& path, std::int64_t bufferSize = -1);
    explicit FileDataSource(const std::filesystem::path& path, std::int64_t bufferSize = -1);
    ~FileDataSource() override;
    FileDataSource(const FileDataSource&) = delete;
    FileDataSource& operator=(const FileDataSource&) = delete;

    std::size_t read(std::uint8_t* buffer, std::size_t size) override;
    void seek(std::uint64_t absoluteOffset) override;
    std::uint64_t absoluteOffset() const override { return position_; }
    std::uint64_t size() const override { return size_; }
    std::uint64_t bytesRead() const override { return bytesRead_; }

    // Releases the file handle; later reads throw.
    void close();

private:
    void Open(const std::filesystem::path& path, std::int64_t bufferSize);
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size);

    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t bufferStart_ = 0;
    std::size_t bufferLength_ = 0;
    std::uint64_t bytesRead_ = 0;
    std::string name_;
};

} // namespace MXF::SDK::DataIO::File
