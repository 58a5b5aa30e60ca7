/*
 * Gathers process-wide counts in four atomics and appends them to a text file as one line.
 * Counting takes no lock and orders no other memory; the mutex only keeps concurrent flushes
 * apart. Flush drains the counters, so each count is reported at most once.
 */
#include "mxfaccess/PluginStats.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace XMP_PLUGIN::stats {

namespace {

std::atomic<std::uint64_t> opens{0};
std::atomic<std::uint64_t> parses{0};
std::atomic<std::uint64_t> bytesRead{0};
std::atomic<std::uint64_t> checks{0};
std::mutex flushing;

} // namespace

void CountOpen() noexcept { opens.fetch_add(1, std::memory_order_relaxed); }
void CountFormatCheck() noexcept { checks.fetch_add(1, std::memory_order_relaxed); }
void CountMetadataParse() noexcept { parses.fetch_add(1, std::memory_order_relaxed); }
void CountBytesRead(std::uint64_t bytes) noexcept { bytesRead.fetch_add(bytes, std::memory_order_relaxed); }

void Flush() noexcept
{
    const char* path = std::getenv("MXFXMP_STATS");
    // Leaves before the counters are touched, so without a path the counts keep adding up.
    if (path == nullptr || *path == '\0') return;
    const std::lock_guard<std::mutex> lock(flushing);
    // Reading and zeroing are one step, so an increment made meanwhile falls to the next line
    // instead of being lost.
    const std::uint64_t o = opens.exchange(0);
    const std::uint64_t p = parses.exchange(0);
    const std::uint64_t b = bytesRead.exchange(0);
    const std::uint64_t c = checks.exchange(0);
    if (o == 0 && p == 0 && b == 0 && c == 0) return;
    // Holds the longest line: 57 fixed characters, four numbers of up to 20 digits and the
    // terminator make 138.
    char line[160];
    const int length = std::snprintf(line, sizeof line, "mxfxmp-stats opens=%llu metadata-parses=%llu bytes-read=%llu checks=%llu\n",
                                     static_cast<unsigned long long>(o), static_cast<unsigned long long>(p),
                                     static_cast<unsigned long long>(b), static_cast<unsigned long long>(c));
    if (length <= 0) return;
    // One write in append mode, so lines of processes sharing the file do not mix.
    if (std::FILE* file = std::fopen(path, "ab")) {
        std::setvbuf(file, nullptr, _IONBF, 0);
        std::fwrite(line, 1, static_cast<std::size_t>(length), file);
        std::fclose(file);
    }
}

} // namespace XMP_PLUGIN::stats
