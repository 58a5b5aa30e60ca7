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

} // namespace Host_IO::win32
