// Host_IO::LastWriteTime on POSIX: the modification time in UTC, whole seconds.

#include "io/Host_IO.hpp"

#include "sdk/xmp/XMP_Const.hpp"

#include <ctime>
#include <sys/stat.h>

namespace Host_IO {

bool LastWriteTime(std::string_view path, XMPDateValue& date)
{
    FileHandle handle = kInvalidFileHandle;
    try {
        handle = Open(path, true);
    } catch (...) {
        return false;
    }
    if (handle == kInvalidFileHandle)
        return false;

    struct stat st;
    const bool gotTime = ::fstat(static_cast<int>(handle), &st) == 0;
    Close(handle); // a failing close is raised, not absorbed
    if (!gotTime)
        return false;
    const std::time_t seconds = st.st_mtim.tv_sec;
    std::tm utc{};
    if (::gmtime_r(&seconds, &utc) == nullptr)
        return false;

    date.year = utc.tm_year + 1900;
    date.month = utc.tm_mon + 1;
    date.day = utc.tm_mday;
    date.hour = utc.tm_hour;
    date.minute = utc.tm_min;
    date.second = utc.tm_sec;
    date.hasDate = 1;
    date.hasTime = 1;
    date.hasTimeZone = 1;
    date.tzSign = kXMP_TimeIsUTC;
    date.tzHour = 0;
    date.tzMinute = 0;
    return true;
}

} // namespace Host_IO
