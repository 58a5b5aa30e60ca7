#pragma once
// An update's writes going to the MXF file through the handle of the session that loaded it:
// the same handle (and lock) from the first read to the last write.

#include "io/Host_IO.hpp"
#include "update/WritePlan.hpp"

#include <algorithm>

namespace XMP_PLUGIN {

class SessionPatchTarget : public PatchTarget {
public:
    explicit SessionPatchTarget(Host_IO::FileHandle handle) : handle_(handle) {}

    void seek(std::uint64_t offset) override { Host_IO::Seek(handle_, static_cast<std::int64_t>(offset), SeekMode::FromStart); }
    void write(std::span<const std::uint8_t> bytes) override
    {
        for (std::size_t done = 0; done < bytes.size();) {
            const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size() - done, Host_IO::kMaxRequest));
            Host_IO::Write(handle_, bytes.data() + done, count);
            done += count;
        }
    }
    void truncate(std::uint64_t size) override { Host_IO::SetEOF(handle_, static_cast<std::int64_t>(size)); }
    void flush() override {}

private:
    Host_IO::FileHandle handle_;
};

} // namespace XMP_PLUGIN
