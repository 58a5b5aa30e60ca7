// The modification date through the Windows file API is the current time, in UTC.

#include "io/Host_IO.hpp"
#include "sdk/xmp/XMP_Const.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

TEST(Host_IO_Win32, LastWriteTimeIsTheCurrentUtcTime)
{
    mxfxmp::test::ScratchDir dir;
    const std::string path = (dir / "clip.mxf").string();
    XMPDateValue untouched;
    untouched.year = 1999;
    // The preset year lets the next lines show two things about a path that has no file yet: the
    // call returns false, and it leaves the caller's value as it was.
    XMPDateValue date = untouched;
    EXPECT_FALSE(Host_IO::LastWriteTime(path, date));
    EXPECT_EQ(date.year, 1999);

    ASSERT_TRUE(Host_IO::Create(path));
    ASSERT_TRUE(Host_IO::LastWriteTime(path, date));

    // Back to a FILETIME, so the comparison with the clock holds across midnight.
    SYSTEMTIME written{};
    written.wYear = static_cast<WORD>(date.year);
    written.wMonth = static_cast<WORD>(date.month);
    written.wDay = static_cast<WORD>(date.day);
    written.wHour = static_cast<WORD>(date.hour);
    written.wMinute = static_cast<WORD>(date.minute);
    written.wSecond = static_cast<WORD>(date.second);
    FILETIME writtenTime;
    // The conversion fails on fields out of range, such as month 0 or hour 24, so it also checks
    // that the date is a real one.
    ASSERT_TRUE(SystemTimeToFileTime(&written, &writtenTime));
    FILETIME nowTime;
    GetSystemTimeAsFileTime(&nowTime);
    // FILETIME splits a 64-bit count into two 32-bit halves. The high half is widened before the
    // shift, since shifting a 32-bit value by 32 is undefined.
    const auto ticks = [](const FILETIME& t) {
        return static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                                      t.dwLowDateTime);
    };
    constexpr long long kTicksPerSecond = 10'000'000;
    // One tick is 100 ns, so the limit of 1,200,000,000 ticks allows two minutes either way.
    EXPECT_LE(std::llabs(ticks(nowTime) - ticks(writtenTime)), 120 * kTicksPerSecond);
    EXPECT_TRUE(date.hasDate && date.hasTime && date.hasTimeZone);
    EXPECT_EQ(date.tzSign, kXMP_TimeIsUTC);
    EXPECT_EQ(date.tzHour, 0);
    EXPECT_EQ(date.tzMinute, 0);
    EXPECT_EQ(date.nanoSecond, 0);
}

} // namespace
