// Host_IO::LastWriteTime on POSIX: the modification time in UTC, whole seconds.

#include "io/Host_IO.hpp"

#include "io/UtcDate.hpp"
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

    SetUtcDate(date, utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return true;
}

} // namespace Host_IO
