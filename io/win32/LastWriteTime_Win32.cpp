// Host_IO::LastWriteTime on the Windows file API: the last-write time in UTC.

#include "io/Host_IO.hpp"

#include "io/Host_IO_Errors.hpp"
#include "sdk/xmp/XMP_Const.hpp"

#include <windows.h>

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

    const HANDLE h = reinterpret_cast<HANDLE>(handle);
    FILETIME written;
    const bool gotTime = GetFileTime(h, nullptr, nullptr, &written) != 0;
    if (!CloseHandle(h))
        throw XMP_Error(kXMPErr_ExternalFailure, errors::kCloseFailed);
    SYSTEMTIME utc;
    if (!gotTime || !FileTimeToSystemTime(&written, &utc))
        return false;

    date.year = utc.wYear;
    date.month = utc.wMonth;
    date.day = utc.wDay;
    date.hour = utc.wHour;
    date.minute = utc.wMinute;
    date.second = utc.wSecond;
    date.hasDate = 1;
    date.hasTime = 1;
    date.hasTimeZone = 1;
    date.tzSign = kXMP_TimeIsUTC;
    date.tzHour = 0;
    date.tzMinute = 0;
    return true;
}

} // namespace Host_IO
