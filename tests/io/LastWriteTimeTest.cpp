// Host_IO::LastWriteTime: UTC calendar fields of the last write, or false with the date untouched.

#include "io/Host_IO.hpp"
#include "sdk/xmp/XMP_Const.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using mxfxmp::test::ScratchDir;
using mxfxmp::test::writeFile;

// Gives a date filled with recognisable values. A successful call must overwrite tzSign, which
// starts at 1, and leave nanoSecond at 777; a failed call must leave the whole record as it was.
XMPDateValue Sentinel()
{
    XMPDateValue d;
    d.year = 1111;
    d.month = 11;
    d.nanoSecond = 777;
    d.tzSign = 1;
    return d;
}

// Goes through file_clock because its epoch differs between standard libraries, so Unix seconds
// cannot be stored directly. Negative values mean times before 1970.
void SetModified(const fs::path& path, std::int64_t unixSeconds)
{
    const std::chrono::sys_seconds when{std::chrono::seconds{unixSeconds}};
    fs::last_write_time(path, std::chrono::file_clock::from_sys(when));
}

TEST(Host_IO_LastWriteTime, GivesUTCFieldsToTheSecond)
{
    ScratchDir dir;
    // The first value is two seconds short of 1709251200, which is midnight on 1 March 2024. The
    // second is 165 days before 1970 plus 73060 seconds, or 20:17:40.
    const struct {
        std::int64_t unixSeconds;
        int year, month, day, hour, minute, second;
    } cases[] = {
        {1709251198, 2024, 2, 29, 23, 59, 58}, // leap day, just before midnight
        {-14182940, 1969, 7, 20, 20, 17, 40},  // before 1970
        {0, 1970, 1, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unixSeconds);
        const fs::path file = dir / "clip.mxf";
        writeFile(file, "x");
        // Must follow the write, which would otherwise set the time back to now.
        SetModified(file, c.unixSeconds);
        XMPDateValue date = Sentinel();
        ASSERT_TRUE(Host_IO::LastWriteTime(file.string(), date));
        EXPECT_EQ(date.year, c.year);
        EXPECT_EQ(date.month, c.month);
        EXPECT_EQ(date.day, c.day);
        EXPECT_EQ(date.hour, c.hour);
        EXPECT_EQ(date.minute, c.minute);
        EXPECT_EQ(date.second, c.second);
        EXPECT_EQ(date.hasDate, 1);
        EXPECT_EQ(date.hasTime, 1);
        EXPECT_EQ(date.hasTimeZone, 1);
        EXPECT_EQ(date.tzSign, 0);
        EXPECT_EQ(date.tzHour, 0);
        EXPECT_EQ(date.tzMinute, 0);
        EXPECT_EQ(date.nanoSecond, 777); // not this operation's to write
    }
}

TEST(Host_IO_LastWriteTime, NoDateLeavesTheRecordUntouched)
{
    ScratchDir dir;
    fs::create_directory(dir / "folder");
    const std::string held = (dir / "held.mxf").string();
    writeFile(held, "x");
    // Keeps the file open for writing throughout the loop, so that a file that exists also yields
    // no date.
    const Host_IO::FileHandle writer = Host_IO::Open(held, false);
    for (const std::string& path : {(dir / "missing.mxf").string(), (dir / "folder").string(), held}) {
        SCOPED_TRACE(path);
        XMPDateValue date = Sentinel();
        EXPECT_FALSE(Host_IO::LastWriteTime(path, date));
        EXPECT_EQ(date.year, 1111);
        EXPECT_EQ(date.month, 11);
        // Sentinel never sets hasDate, so it must still be 0; a 1 would claim a date that was not
        // read.
        EXPECT_EQ(date.hasDate, 0);
    }
    Host_IO::Close(writer);
}

} // namespace
