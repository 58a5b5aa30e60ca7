// Prints the partitions of an MXF file and their header metadata as a plain KLV walk finds them:
// the primer and sets (up to the last item that is not fill) and the fill after them. Knows
// nothing of sdk/mxf, so the benchmarks can state the layout they measured and the size of the
// metadata an update left, from the file's own bytes.
//
// Usage: mxfxmp-klvmap FILE
// Output: one line per partition:
//   partition=N kind=header|body|footer status=S offset=O hbc=H ibc=I metadata=M fill=F
// and a last line: size=N klvs=N rip=yes|no

#include "tests/fixtures/KlvWalk.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

namespace ft = mxfxmp::fixtures::test;

namespace {

const auto kFill = ft::key("06.0e.2b.34.01.01.01.02.03.01.02.10.01.00.00.00");
const auto kRip = ft::key("06.0e.2b.34.02.05.01.01.0d.01.02.01.01.11.01.00");

const char* kindName(int kind)
{
    switch (kind) {
    case 2:
        return "header";
    case 3:
        return "body";
    case 4:
        return "footer";
    default:
        return "?";
    }
}

// Read-only mapping of the whole file: the walk touches only the keys and lengths, so holes
// and essence are never copied.
class Mapping {
public:
    explicit Mapping(const char* path)
    {
        const int fd = open(path, O_RDONLY);
        struct stat st{};
        if (fd < 0 || fstat(fd, &st) != 0) {
            std::perror(path);
            if (fd >= 0)
                close(fd);
            return;
        }
        size_ = static_cast<std::size_t>(st.st_size);
        if (size_ > 0) {
            void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
            data_ = p == MAP_FAILED ? nullptr : static_cast<const char*>(p);
        }
        close(fd);
    }
    ~Mapping()
    {
        if (data_)
            munmap(const_cast<char*>(data_), size_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    bool ok() const { return data_ != nullptr; }
    std::string_view view() const { return {data_, size_}; }

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mxfxmp-klvmap FILE\n");
        return 2;
    }
    const Mapping map(argv[1]);
    if (!map.ok())
        return 2;
    try {
        const std::string_view file = map.view();
        const std::vector<ft::Klv> all = ft::walkKlv(file);
        int n = 0;
        bool rip = false;
        for (std::size_t i = 0; i < all.size(); ++i) {
            rip = rip || ft::sameKey(all[i].key, kRip, false);
            const auto pack = ft::partitionPack(file, all[i]);
            if (!pack)
                continue;
            // Header metadata starts at the first item after the pack that is not (KAG) fill.
            std::size_t j = i + 1;
            while (j < all.size() && ft::sameKey(all[j].key, kFill))
                ++j;
            std::uint64_t metadata = 0, fill = 0;
            if (pack->headerByteCount > 0 && j < all.size()) {
                const std::uint64_t start = all[j].offset, end = start + pack->headerByteCount;
                std::uint64_t lastSet = start;
                for (std::size_t k = j; k < all.size() && all[k].offset < end; ++k)
                    if (!ft::sameKey(all[k].key, kFill))
                        lastSet = all[k].end();
                metadata = lastSet - start;
                fill = end - lastSet;
            }
            std::printf("partition=%d kind=%s status=%u offset=%llu hbc=%llu ibc=%llu metadata=%llu fill=%llu\n", n++,
                        kindName(pack->kind), pack->status, static_cast<unsigned long long>(all[i].offset),
                        static_cast<unsigned long long>(pack->headerByteCount),
                        static_cast<unsigned long long>(pack->indexByteCount),
                        static_cast<unsigned long long>(metadata), static_cast<unsigned long long>(fill));
        }
        std::printf("size=%zu klvs=%zu rip=%s\n", file.size(), all.size(), rip ? "yes" : "no");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mxfxmp-klvmap: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
