// Opening an MXF file and reading its final header metadata costs the same for a 4 GiB file as
// for a 40 MiB one: only the partition packs, the RIP and the header metadata are read. Prints
// the bytes each read fetched, the median times and their ratio.
//
//   mxfsdk-open-bench [DIR]   (fixtures are written to DIR, default the system temp folder)

#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using namespace MXF::SDK;

// One file's figures: the median time over all runs, and the bytes a single run fetched rather
// than their sum.
struct Measure {
    double medianMicroseconds;
    std::uint64_t bytesRead;
};

Measure OpenAndReadFinalMetadata(const std::filesystem::path& path)
{
    std::vector<double> times;
    std::uint64_t bytes = 0;
    // The odd count gives a true middle value: times[21 / 2] is times[10] after sorting, with ten
    // runs on either side, so one slow run hardly moves the result.
    for (int run = 0; run < 21; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // Source, dictionary and reader are built anew inside the timed span, so each run pays the
        // full cost of opening and bytesRead() covers that run alone.
        DataIO::File::FileDataSource source(path, -1);
        MXFIO::Reader2 reader(source, MXFIO::DictionaryHandle(new MetaMetadata::Dictionary()), 65536);
        MXFIO::Partition* final = reader.backwardFirstPartitionWithFinalMetadata();
        if (!final || !final->headerMetadata())
            throw Exceptions::BaseException("no final header metadata in " + path.string());
        // The clock is read before the reader and the source go out of scope, so tearing them down
        // is not timed.
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        bytes = source.bytesRead();
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], bytes};
}

// Sizes the fixture by its pictures of 4 MiB each: 40 MiB gives 10 frames and 4 GiB gives 1024.
// The lower bound of 1 keeps a smaller size from asking for no frames.
std::filesystem::path Write(const std::filesystem::path& dir, const char* name, std::uint64_t size)
{
    mxfxmp::fixtures::FixtureOptions options = mxfxmp::fixtures::presetOptions("ukdpp");
    options.essence.pictureFrameBytes = 4 << 20;
    mxfxmp::fixtures::setFrames(options, std::max<std::uint64_t>(1, size / (4 << 20)));
    const auto path = dir / name;
    mxfxmp::fixtures::writeFixture(options, path);
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::filesystem::path dir = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
        const auto small = Write(dir, "mxfsdk-bench-40MiB.mxf", std::uint64_t{40} << 20);
        const auto large = Write(dir, "mxfsdk-bench-4GiB.mxf", std::uint64_t{4} << 30);
        const Measure s = OpenAndReadFinalMetadata(small);
        const Measure l = OpenAndReadFinalMetadata(large);
        std::printf("40 MiB file (%llu bytes): %.1f us, %llu bytes read\n",
                    static_cast<unsigned long long>(std::filesystem::file_size(small)), s.medianMicroseconds,
                    static_cast<unsigned long long>(s.bytesRead));
        std::printf("4 GiB file  (%llu bytes): %.1f us, %llu bytes read\n",
                    static_cast<unsigned long long>(std::filesystem::file_size(large)), l.medianMicroseconds,
                    static_cast<unsigned long long>(l.bytesRead));
        std::printf("time ratio 4 GiB / 40 MiB: %.2f\n", l.medianMicroseconds / s.medianMicroseconds);
        std::filesystem::remove(small);
        std::filesystem::remove(large);
        // The exit code rests on bytes, not on time, which varies between machines: opening the
        // large file must fetch less than 4 MiB, the size set for a single picture.
        return l.bytesRead < (std::uint64_t{4} << 20) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mxfsdk-open-bench: %s\n", e.what());
        return 1;
    }
}
