/*
 * Writes small files in a scratch directory through the file sink, or a plain helper, and reads
 * them back to check positions, sizes and errors. Each sink is closed in its own block before the
 * file is reopened, so the checks see what reached the disk.
 */
#include "sdk/mxf/DataIO/File/FileDataSink.hpp"
#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/Utils/StringConversion.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace MXF::SDK;
using Bytes = std::vector<std::uint8_t>;

TEST(FileData, SinkAndSourceUse64BitOffsets)
{
    mxfxmp::test::ScratchDir dir;
    const auto path = dir / "big.bin";
    // 5 * 2^30 + 7 = 5368709127 lies above 2^32 = 4294967296, so an offset cut to 32 bits would
    // land at 1073741831 instead.
    const std::uint64_t far = (std::uint64_t{5} << 30) + 7; // beyond 4 GiB, sparse
    {
        DataIO::File::FileDataSink sink(path, false, -1);
        const Bytes head = {1, 2, 3};
        sink.write(head);
        sink.seek(far);
        const Bytes tail = {9, 8, 7, 6};
        sink.write(tail);
        sink.close();
    }
    DataIO::File::FileDataSource source(path, -1);
    EXPECT_EQ(source.size(), far + 4);
    source.seek(far + 1);
    Bytes got(3);
    source.readExact(got);
    EXPECT_EQ(got, (Bytes{8, 7, 6}));
    EXPECT_TRUE(source.endOfStream());
    EXPECT_EQ(source.remaining(), 0u);
    source.seek(1);
    got.resize(2);
    source.readExact(got);
    EXPECT_EQ(got, (Bytes{2, 3}));
    // The size is far + 4, so this is one past the end.
    EXPECT_THROW(source.seek(far + 5), Exceptions::BaseException);
    // The last read left the position at 3, so this skip would end at far + 7.
    EXPECT_THROW(source.skip(far + 4), Exceptions::BaseException);
    source.seek(far + 3);
    // Only one byte is left at far + 3 and two are asked for.
    EXPECT_THROW(source.readExact(std::span<std::uint8_t>(got.data(), 2)), Exceptions::BaseException)
        << "reading across the end is short";
}

TEST(FileData, SinkUpdatesInPlaceAndCanShortenTheFile)
{
    mxfxmp::test::ScratchDir dir;
    const auto path = dir / "f.bin";
    mxfxmp::test::writeFile(path, "abcdefgh");
    {
        DataIO::File::FileDataSink sink(path, true, -1);
        sink.seek(2);
        const Bytes xy = {'X', 'Y'};
        sink.write(xy);
        // The write ended at 4, so the cut at 6 keeps "ef", which was never rewritten, and drops
        // "gh".
        sink.truncate(6);
        sink.close();
    }
    EXPECT_EQ(mxfxmp::test::readFile(path), "abXYef");
}

TEST(FileData, WidePathsWithNonAsciiNamesOpen)
{
    mxfxmp::test::ScratchDir dir;
    const std::string name = "caf\xc3\xa9 \xe6\x9d\xb1.mxf";
    mxfxmp::test::writeFile(dir / name, "xyz");
    const std::wstring wide = Utils::stringToWstring((dir / name).string());
    DataIO::File::FileDataSource source(wide, -1);
    EXPECT_EQ(source.size(), 3u);
    EXPECT_THROW(DataIO::File::FileDataSource(dir / "missing.mxf", -1), Exceptions::BaseException);
    EXPECT_THROW(DataIO::File::FileDataSource(dir.path(), -1), Exceptions::BaseException);
}

} // namespace
