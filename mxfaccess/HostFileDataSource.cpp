#include "mxfaccess/HostFileDataSource.hpp"

#include "io/ReadFailure.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace XMP_PLUGIN {

HostFileDataSource::HostFileDataSource(Host_IO::FileHandle handle, std::uint64_t size) : handle_(handle), size_(size) {}

std::uint64_t HostFileDataSource::Checksum(std::span<const std::uint8_t> bytes)
{
    // FNV-1a over eight bytes at a time, each step folded back: the check guards against other
    // writers, not against an adversary, and runs over every byte a session reads.
    std::uint64_t h = 0xcbf29ce484222325ull ^ bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ word) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
    return h;
}

void HostFileDataSource::seek(std::uint64_t absoluteOffset)
{
    if (absoluteOffset > size_)
        throw MXF::SDK::Exceptions::BaseException("seek to offset " + std::to_string(absoluteOffset) +
                                                  " past the end of the file (" + std::to_string(size_) + " bytes)");
    position_ = absoluteOffset;
}

std::size_t HostFileDataSource::readUncached(std::uint64_t offset, std::span<std::uint8_t> bytes)
{
    if (failure_) throw *failure_;
    if (offset >= size_) return 0;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), size_ - offset));
    std::size_t done = 0;
    try {
        Host_IO::Seek(handle_, static_cast<std::int64_t>(offset), SeekMode::FromStart);
        while (done < count) {
            const std::uint32_t ask =
                static_cast<std::uint32_t>(std::min<std::size_t>(count - done, Host_IO::kMaxRequest));
            const std::uint32_t got = Host_IO::Read(handle_, bytes.data() + done, ask);
            if (got == 0) break; // the file is shorter than when it was opened
            done += got;
        }
    } catch (const XMP_Error& e) {
        // Whatever Host_IO said (a failed read or seek), the bytes are not there: one kind of
        // error, with the offset, and every later read of this source fails alike, so no retry
        // can make a different answer of the same file.
        failure_ = Host_IO::ReadFailure(e.GetErrMsg(), offset + done);
        bytesRead_ += done;
        throw *failure_;
    }
    bytesRead_ += done;
    return done;
}

std::size_t HostFileDataSource::FetchInto(std::uint64_t offset, std::uint8_t* out, std::size_t count)
{
    const std::size_t got = readUncached(offset, std::span<std::uint8_t>(out, count));
    fetches_.push_back({offset, got, Checksum(std::span<const std::uint8_t>(out, got))});
    return got;
}

const std::vector<std::uint8_t>* HostFileDataSource::Block(std::uint64_t index)
{
    if (auto it = blocks_.find(index); it != blocks_.end()) return &it->second;
    if (cached_ >= kCacheLimit) {
        blocks_.clear();
        cached_ = 0;
    }
    // Read ahead over blocks not yet cached, never past the end of the file.
    std::uint64_t count = 1;
    while (count < kReadAheadBlocks && (index + count) * kBlockSize < size_ && !blocks_.count(index + count)) ++count;
    const std::uint64_t offset = index * kBlockSize;
    const std::uint64_t length = std::min(count * kBlockSize, size_ - offset);
    std::vector<std::uint8_t> run(static_cast<std::size_t>(length));
    const std::size_t got = FetchInto(offset, run.data(), run.size());
    if (got == 0) return nullptr;
    for (std::uint64_t i = 0; i * kBlockSize < got; ++i) {
        const std::size_t begin = static_cast<std::size_t>(i * kBlockSize);
        const std::size_t end = std::min<std::size_t>(begin + kBlockSize, got);
        auto& block = blocks_[index + i];
        block.assign(run.begin() + static_cast<std::ptrdiff_t>(begin), run.begin() + static_cast<std::ptrdiff_t>(end));
        cached_ += block.size();
    }
    return &blocks_.at(index);
}

std::size_t HostFileDataSource::read(std::uint8_t* buffer, std::size_t size)
{
    if (position_ >= size_ || size == 0) return 0;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - position_));
    if (count >= kDirectReadSize) {
        const std::size_t got = FetchInto(position_, buffer, count);
        position_ += got;
        return got;
    }
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t index = position_ / kBlockSize;
        const std::vector<std::uint8_t>* block = Block(index);
        if (!block) break;
        const std::uint64_t within = position_ - index * kBlockSize;
        if (within >= block->size()) break; // short block: the file ended early
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, block->size() - within));
        std::memcpy(buffer + done, block->data() + within, n);
        done += n;
        position_ += n;
    }
    return done;
}

void HostFileDataSource::reset()
{
    blocks_.clear();
    cached_ = 0;
    fetches_.clear();
}

} // namespace XMP_PLUGIN
