/*
 * Reads a file through one buffer and counts the bytes fetched from it. The size is measured once
 * on opening, and seek and read keep to that figure. seek only moves position_; the file itself is
 * touched in ReadAt, which read calls when the buffer does not cover the position. Small requests
 * refill the buffer from the current position, and large ones go directly to the caller's memory.
 */
#include "sdk/mxf/DataIO/File/FileDataSource.hpp"

#include "sdk/mxf/DataIO/File/PlatformFile.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <algorithm>
#include <cstring>

namespace MXF::SDK::DataIO::File {

using Exceptions::BaseException;

FileDataSource::FileDataSource(const std::wstring& path, std::int64_t bufferSize)
{
    Open(detail::PathFromWide(path), bufferSize);
}

FileDataSource::FileDataSource(const std::filesystem::path& path, std::int64_t bufferSize)
{
    Open(path, bufferSize);
}

FileDataSource::~FileDataSource()
{
    if (file_)
        std::fclose(file_);
}

void FileDataSource::Open(const std::filesystem::path& path, std::int64_t bufferSize)
{
    name_ = path.string();
    // A directory opens for reading on POSIX and then reports a nonsense size.
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined goes on to the open
    // below, which reports the failure.
    if (std::filesystem::is_directory(path, ec))
        throw BaseException("cannot open \"" + name_ + "\" for reading: it is a directory");
    file_ = detail::OpenFile(path, "rb");
    if (!file_)
        throw BaseException("cannot open \"" + name_ + "\" for reading: " + detail::LastError());
    // Our own buffer does the buffering, so the bytes counted are the bytes fetched.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    std::int64_t end = -1;
    if (detail::SeekEnd(file_))
        end = detail::Tell64(file_);
    if (end < 0) {
        // Open runs inside a constructor, and the destructor does not run when that throws, so the
        // file is closed by hand.
        std::fclose(file_);
        file_ = nullptr;
        throw BaseException("cannot measure \"" + name_ + "\"");
    }
    size_ = static_cast<std::uint64_t>(end);
    const std::size_t capacity = bufferSize > 0 ? static_cast<std::size_t>(std::min<std::int64_t>(bufferSize, 1 << 24))
                                                : kDefaultBufferSize;
    buffer_.resize(capacity);
}

void FileDataSource::close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    // Emptying the buffer makes a later read go to ReadAt, which reports the closed file, instead
    // of serving old bytes.
    bufferLength_ = 0;
}

void FileDataSource::seek(std::uint64_t absoluteOffset)
{
    // An offset equal to the size is allowed; a read there returns 0. The buffer is kept, so
    // moving back within it costs no new fetch.
    if (absoluteOffset > size_)
        throw BaseException("seek to offset " + std::to_string(absoluteOffset) + " past the end of \"" + name_ +
                            "\" (" + std::to_string(size_) + " bytes)");
    position_ = absoluteOffset;
}

std::size_t FileDataSource::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size)
{
    if (!file_)
        throw BaseException("read from a closed file \"" + name_ + "\"");
    if (!detail::Seek64(file_, offset))
        throw BaseException("cannot seek in \"" + name_ + "\": " + detail::LastError());
    const std::size_t got = std::fread(buffer, 1, size, file_);
    // A short count without a stream error is the end of the file, and is returned rather than
    // thrown.
    if (got < size && std::ferror(file_))
        throw BaseException("cannot read \"" + name_ + "\": " + detail::LastError());
    bytesRead_ += got;
    return got;
}

std::size_t FileDataSource::read(std::uint8_t* out, std::size_t size)
{
    std::size_t done = 0;
    // Each pass copies from the buffer, reads directly or refills. With a buffer of 65536 in a
    // large file, reading 100 bytes at offset 0 fetches 65536; a following read of 70000 takes the
    // 65436 left, then refills for the last 4564.
    while (done < size && position_ < size_) {
        if (position_ >= bufferStart_ && position_ < bufferStart_ + bufferLength_) {
            const std::size_t at = static_cast<std::size_t>(position_ - bufferStart_);
            const std::size_t n = std::min(size - done, bufferLength_ - at);
            std::memcpy(out + done, buffer_.data() + at, n);
            done += n;
            position_ += n;
            continue;
        }
        const std::size_t want = size - done;
        if (want >= buffer_.size()) {
            // Large reads bypass the buffer.
            const std::size_t got = ReadAt(position_, out + done, want);
            // Nothing came although the measured size promised more, as when the file has shrunk
            // since; stopping here prevents an endless loop.
            if (got == 0)
                break;
            done += got;
            position_ += got;
            continue;
        }
        bufferStart_ = position_;
        bufferLength_ = ReadAt(position_, buffer_.data(), buffer_.size());
        if (bufferLength_ == 0)
            break;
    }
    return done;
}

} // namespace MXF::SDK::DataIO::File
