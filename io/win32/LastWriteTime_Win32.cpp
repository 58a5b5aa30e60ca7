// Host_IO::LastWriteTime on the Windows file API: the last-write time in UTC.

#include "io/Host_IO.hpp"

#include "io/Host_IO_Errors.hpp"
#include "io/UtcDate.hpp"
#include "sdk/xmp/XMP_Const.hpp"

#include <windows.h>

namespace Host_IO {

// False covers a path that cannot be opened and a time that cannot be read, and `date` is then
// left as it was; a failed close throws instead.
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
    // Closed before `gotTime` is looked at, so that a failed GetFileTime does not leak the handle.
    if (!CloseHandle(h))
        throw XMP_Error(kXMPErr_ExternalFailure, errors::kCloseFailed);
    SYSTEMTIME utc;
    if (!gotTime || !FileTimeToSystemTime(&written, &utc))
        return false;

    SetUtcDate(date, utc.wYear, utc.wMonth, utc.wDay, utc.wHour, utc.wMinute, utc.wSecond);
    return true;
}

} // namespace Host_IO
