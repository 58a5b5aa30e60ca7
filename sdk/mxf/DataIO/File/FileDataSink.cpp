/*
 * Writes a file through one buffer of pending bytes. position_ is the caller's offset, while
 * pendingStart_ is where the first pending byte belongs; with bytes pending, the two differ by the
 * buffer's length. Seeking, truncating, measuring and closing flush first, so they act on a file
 * that holds everything written so far. Failures throw BaseException.
 */
#include "sdk/mxf/DataIO/File/FileDataSink.hpp"

#include "sdk/mxf/DataIO/File/PlatformFile.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <algorithm>

namespace MXF::SDK::DataIO::File {

using Exceptions::BaseException;

FileDataSink::FileDataSink(const std::wstring& path, bool openExisting, std::int64_t bufferSize)
{
    Open(detail::PathFromWide(path), openExisting, bufferSize);
}

FileDataSink::FileDataSink(const std::filesystem::path& path, bool openExisting, std::int64_t bufferSize)
{
    Open(path, openExisting, bufferSize);
}

void FileDataSink::Open(const std::filesystem::path& path, bool openExisting, std::int64_t bufferSize)
{
    name_ = path.string();
    // "r+b" needs the file to exist and keeps its content; "w+b" creates it or empties it.
    file_ = detail::OpenFile(path, openExisting ? "r+b" : "w+b");
    if (!file_)
        throw BaseException("cannot open \"" + name_ + "\" for writing: " + detail::LastError());
    std::setvbuf(file_, nullptr, _IONBF, 0);
    // Zero or a negative size keeps the default, and larger requests are capped at 16 MiB.
    if (bufferSize > 0)
        capacity_ = static_cast<std::size_t>(std::min<std::int64_t>(bufferSize, 1 << 24));
    pending_.reserve(capacity_);
}

FileDataSink::~FileDataSink()
{
    try {
        close();
    } catch (...) {
        // A destructor cannot report; callers that care call close() themselves.
    }
}

void FileDataSink::Require() const
{
    if (!file_)
        throw BaseException("write to a closed file \"" + name_ + "\"");
}

void FileDataSink::flush()
{
    Require();
    if (pending_.empty())
        return;
    // The stream may stand elsewhere, for example at the end after fileSize, so each flush seeks
    // to its own start.
    if (!detail::Seek64(file_, pendingStart_))
        throw BaseException("cannot seek in \"" + name_ + "\": " + detail::LastError());
    const std::size_t written = std::fwrite(pending_.data(), 1, pending_.size(), file_);
    if (written != pending_.size() || std::fflush(file_) != 0) {
        // The bytes are dropped on failure, so a later flush or close does not try them again.
        pending_.clear();
        throw BaseException("cannot write \"" + name_ + "\": " + detail::LastError());
    }
    pending_.clear();
}

void FileDataSink::write(const std::uint8_t* data, std::size_t size)
{
    Require();
    if (size == 0)
        return;
    if (pending_.empty())
        pendingStart_ = position_;
    // With a capacity of 65536 and 60000 bytes pending, a write of 10000 flushes and is then
    // buffered, while one of 70000 flushes and goes straight to the file.
    if (pending_.size() + size > capacity_) {
        flush();
        pendingStart_ = position_;
        if (size >= capacity_) {
            if (!detail::Seek64(file_, position_))
                throw BaseException("cannot seek in \"" + name_ + "\": " + detail::LastError());
            if (std::fwrite(data, 1, size, file_) != size)
                throw BaseException("cannot write \"" + name_ + "\": " + detail::LastError());
            position_ += size;
            return;
        }
    }
    pending_.insert(pending_.end(), data, data + size);
    position_ += size;
}

void FileDataSink::seek(std::uint64_t absoluteOffset)
{
    Require();
    // Pending bytes belong to the old position and must be contiguous, so they go out before it
    // changes.
    flush();
    position_ = absoluteOffset;
}

void FileDataSink::truncate(std::uint64_t size)
{
    flush();
    // position_ stays as it was, even if the file now ends before it.
    if (!detail::Truncate64(file_, size))
        throw BaseException("cannot set the length of \"" + name_ + "\": " + detail::LastError());
}

std::uint64_t FileDataSink::fileSize()
{
    flush();
    std::int64_t end = -1;
    if (detail::SeekEnd(file_))
        end = detail::Tell64(file_);
    if (end < 0)
        throw BaseException("cannot measure \"" + name_ + "\"");
    return static_cast<std::uint64_t>(end);
}

void FileDataSink::close()
{
    if (!file_)
        return;
    // A second close does nothing. file_ is cleared on both paths, so the destructor cannot close
    // the same stream twice.
    std::FILE* file = file_;
    try {
        flush();
    } catch (...) {
        std::fclose(file);
        file_ = nullptr;
        throw;
    }
    file_ = nullptr;
    if (std::fclose(file) != 0)
        throw BaseException("cannot close \"" + name_ + "\": " + detail::LastError());
}

} // namespace MXF::SDK::DataIO::File
