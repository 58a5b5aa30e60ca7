#pragma once
// The MXF reader's byte source over a file handle the session opened through Host_IO, so one
// handle (and its lock) serves every read and write of a session. Reads go through a small block
// cache: the KLV walks fetch keys and lengths a few bytes at a time, and skipping a 4 MiB fill
// item must cost one small fetch at its key, never the fill. Every fetch is logged with a
// checksum of its bytes, so the session can prove before writing that what it planned from is
// still in the file. A failed read raises Host_IO::ReadFailure (io/ReadFailure.hpp), never the
// SDK's BaseException (which means malformed data), and so does every read after it.

#include "io/Host_IO.hpp"
#include "sdk/mxf/DataIO/DataSource.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace XMP_PLUGIN {

class HostFileDataSource : public MXF::SDK::DataIO::DataSource {
public:
    // Bytes fetched per block; a miss fetches a few blocks ahead of the one asked for.
    static constexpr std::uint64_t kBlockSize = 4096;
    static constexpr std::uint64_t kReadAheadBlocks = 4;
    // Reads at least this large skip the cache.
    static constexpr std::size_t kDirectReadSize = 256 * 1024;
    // The cache is dropped whole once it holds this much.
    static constexpr std::uint64_t kCacheLimit = 4u << 20;

    // The handle stays the caller's; `size` is the file's length when the session opened it.
    HostFileDataSource(Host_IO::FileHandle handle, std::uint64_t size);

    std::size_t read(std::uint8_t* buffer, std::size_t size) override;
    void seek(std::uint64_t absoluteOffset) override;
    std::uint64_t absoluteOffset() const override { return position_; }
    std::uint64_t size() const override { return size_; }
    std::uint64_t bytesRead() const override { return bytesRead_; }

    // A range fetched from the file and a checksum of what it held.
    struct Fetch {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        std::uint64_t checksum = 0;
    };
    const std::vector<Fetch>& fetches() const { return fetches_; }
    // Forgets the cache and the fetch log (after the session wrote to the file).
    void reset();

    // Reads [offset, offset + bytes.size()) from the file itself, past any cache; fewer bytes only
    // at the end of the file. Not logged. Raises the read failure (code kXMPErr_ReadError).
    std::size_t readUncached(std::uint64_t offset, std::span<std::uint8_t> bytes);

    static std::uint64_t Checksum(std::span<const std::uint8_t> bytes);

private:
    std::size_t FetchInto(std::uint64_t offset, std::uint8_t* out, std::size_t count);
    const std::vector<std::uint8_t>* Block(std::uint64_t index);

    Host_IO::FileHandle handle_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    std::uint64_t bytesRead_ = 0;
    std::uint64_t cached_ = 0;
    std::map<std::uint64_t, std::vector<std::uint8_t>> blocks_;
    std::vector<Fetch> fetches_;
    std::optional<XMP_Error> failure_;
};

} // namespace XMP_PLUGIN
