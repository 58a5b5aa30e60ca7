// Compares two versions of a file and prints where they differ: how many bytes differ, the first
// and the last differing offset and the number of runs. Ranges that are holes in both files are
// skipped (SEEK_DATA), so comparing two sparse multi-GiB fixtures costs what their data costs.
// An independent check of what an update changed: it knows nothing of MXF.
//
// Usage: mxfxmp-diffspans BEFORE AFTER
// Output (one line): size_before=N size_after=N differing=N first=N last=N runs=N
// (first and last are -1 when the files are equal).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

class File {
public:
    explicit File(const char* path) : fd_(open(path, O_RDONLY))
    {
        struct stat st{};
        if (fd_ < 0 || fstat(fd_, &st) != 0) {
            std::perror(path);
            return;
        }
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~File()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool ok() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }

    // The first offset at or after `from` that holds data (the size when only a hole follows).
    std::uint64_t nextData(std::uint64_t from) const
    {
        if (from >= size_)
            return size_;
        const off_t at = lseek(fd_, static_cast<off_t>(from), SEEK_DATA);
        if (at < 0)
            return errno == ENXIO ? size_ : from; // no SEEK_DATA: treat everything as data
        return static_cast<std::uint64_t>(at);
    }

    // The first offset at or after `from` that is in a hole (the size when data runs to the end).
    std::uint64_t nextHole(std::uint64_t from) const
    {
        if (from >= size_)
            return size_;
        const off_t at = lseek(fd_, static_cast<off_t>(from), SEEK_HOLE);
        return at < 0 ? size_ : static_cast<std::uint64_t>(at);
    }

    // Reads `count` bytes at `offset`; bytes past the end read as zeros (the caller tells them apart by the size).
    bool read(std::uint64_t offset, std::size_t count, std::vector<unsigned char>& out) const
    {
        out.assign(count, 0);
        std::size_t done = 0;
        const std::size_t avail = offset >= size_ ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
        while (done < avail) {
            const ssize_t n = pread(fd_, out.data() + done, avail - done, static_cast<off_t>(offset + done));
            if (n <= 0) {
                std::perror("pread");
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mxfxmp-diffspans BEFORE AFTER\n");
        return 2;
    }
    const File a(argv[1]), b(argv[2]);
    if (!a.ok() || !b.ok())
        return 2;
    constexpr std::size_t kBlock = 1 << 20;
    const std::uint64_t end = std::max(a.size(), b.size());
    std::uint64_t differing = 0, runs = 0;
    std::int64_t first = -1, last = -1;
    std::vector<unsigned char> ba, bb;
    std::uint64_t pos = 0;
    while (pos < end) {
        // Both hold zeros up to the nearer data: nothing to compare there, unless one file
        // ended (the bytes past its end differ from the other's zeros only by existing).
        const std::uint64_t data = std::min(a.nextData(pos), b.nextData(pos));
        if (data > pos && pos < std::min(a.size(), b.size())) {
            pos = std::min(data, std::min(a.size(), b.size()));
            continue;
        }
        // Compare up to where both files are in holes again.
        std::uint64_t until = std::max(a.nextHole(pos), b.nextHole(pos));
        if (pos >= std::min(a.size(), b.size()) || until <= pos)
            until = end;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, until - pos));
        if (!a.read(pos, n, ba) || !b.read(pos, n, bb))
            return 2;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t at = pos + i;
            const bool differ = ba[i] != bb[i] || (at >= a.size()) != (at >= b.size());
            if (!differ)
                continue;
            if (last < 0 || static_cast<std::uint64_t>(last) + 1 != at)
                ++runs;
            if (first < 0)
                first = static_cast<std::int64_t>(at);
            last = static_cast<std::int64_t>(at);
            ++differing;
        }
        pos += n;
    }
    std::printf("size_before=%llu size_after=%llu differing=%llu first=%lld last=%lld runs=%llu\n",
                static_cast<unsigned long long>(a.size()), static_cast<unsigned long long>(b.size()),
                static_cast<unsigned long long>(differing), static_cast<long long>(first),
                static_cast<long long>(last), static_cast<unsigned long long>(runs));
    return 0;
}
