#pragma once
// UTF-8 host paths to the wide paths the Windows file API takes. Windows-only.

#include "io/Host_IO.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace Host_IO::win32 {

// Slashes become backslashes; a drive path ("C:\...") gets the long-path prefix "\\?\" and a
// UNC path ("\\server\share") becomes "\\?\UNC\server\share", so neither is limited to
// MAX_PATH. Relative paths, paths rooted without a drive and paths holding ".\" stay
// unprefixed: after the prefix Windows no longer resolves "." and "..". A path that already
// begins with "\\?\" is left alone. The result ends in its terminating NUL.
// False when the text is not valid UTF-8 or holds a NUL.
bool GetWidePath(std::string_view path, std::wstring& widePath);

// The FileMode of a GetFileAttributesW answer (INVALID_FILE_ATTRIBUTES: nothing there).
// A folder flag wins over the device flag.
FileMode FileModeFromAttributes(std::uint32_t attributes);

// Whether a failed look at a path (GetFileAttributesW, CreateFileW; `error` from GetLastError)
// means that nothing is there: no such name or folder, a name that cannot be, or one this user
// may not look at (as a POSIX stat's EACCES). Any other failure is the file system or the
// network failing to say, which is an error, never "absent".
bool MeansNothingThere(std::uint32_t error);

} // namespace Host_IO::win32
