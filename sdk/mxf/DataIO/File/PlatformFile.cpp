/*
 * Wraps stdio so that callers see one set of calls on Windows and POSIX. The stream stays the
 * caller's to close. Failures come back as null, false or a negative offset; when a library call
 * failed, its cause sits in errno, so LastError must run before another call can change it.
 */
#include "sdk/mxf/DataIO/File/PlatformFile.hpp"

#include "sdk/mxf/Utils/StringConversion.hpp"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/types.h>
#include <unistd.h>
#endif

namespace MXF::SDK::DataIO::File::detail {

std::filesystem::path PathFromWide(const std::wstring& path)
{
#ifdef _WIN32
    return std::filesystem::path(path);
#else
    // The narrow form is UTF-8 here; the library's own wide conversion depends on the locale.
    return std::filesystem::path(Utils::wstringToString(path));
#endif
}

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode)
{
#ifdef _WIN32
    std::wstring wmode(mode, mode + std::strlen(mode));
    return _wfopen(path.c_str(), wmode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

bool Seek64(std::FILE* file, std::uint64_t offset)
{
    // Both seek calls take a signed offset, so a larger value would not survive the cast. This
    // refusal leaves errno as it was.
    if (offset > static_cast<std::uint64_t>(INT64_MAX))
        return false;
#ifdef _WIN32
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

bool SeekEnd(std::FILE* file)
{
#ifdef _WIN32
    return _fseeki64(file, 0, SEEK_END) == 0;
#else
    return fseeko(file, 0, SEEK_END) == 0;
#endif
}

std::int64_t Tell64(std::FILE* file)
{
#ifdef _WIN32
    return _ftelli64(file);
#else
    return static_cast<std::int64_t>(ftello(file));
#endif
}

bool Truncate64(std::FILE* file, std::uint64_t size)
{
    // Bytes still in the stdio buffer must reach the file before its size changes through the
    // descriptor beneath; flushed later, they could lengthen it again.
    if (std::fflush(file) != 0)
        return false;
#ifdef _WIN32
    return _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0;
#else
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
#endif
}

std::string LastError() { return std::strerror(errno); }

} // namespace MXF::SDK::DataIO::File::detail
