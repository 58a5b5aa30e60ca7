// File identity, store markers and trusted records on POSIX. The marker is the extended
// attribute user.mxfxmp.journal; file systems without user attributes answer ENOTSUP.

#include "io/FileIdentity.hpp"

#include "io/Host_IO_Errors.hpp"
#include "io/posix/SharedOpen.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace Host_IO {

namespace {

// The attribute sits on the inode, not in the content or the name, so a marker follows its file
// through a rename and leaves the file's bytes and length alone.
constexpr const char* kMarkerName = "user.mxfxmp.journal";
// Markers are a path and a few numbers; a larger value is not one of ours.
constexpr std::size_t kMaxMarker = 8192;

using posix::ToFd;

// Asks the open descriptor instead of a path, so the answer stays about the same file even when
// its name is moved or replaced meanwhile.
struct stat StatOf(FileHandle handle)
{
    struct stat st;
    if (::fstat(ToFd(handle), &st) != 0)
        throw XMP_Error(kXMPErr_ExternalFailure, "Host_IO::IdentityOf, fstat failure");
    return st;
}

// These errors mean that the file system or kernel has no such attributes. Callers turn them into
// an ordinary answer instead of an exception.
bool Unsupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// The system calls stop at the first NUL, so a path with one inside would silently name a
// different file.
std::string NoNul(std::string_view path, const char* what)
{
    if (path.find('\0') != std::string_view::npos)
        throw XMP_Error(kXMPErr_ExternalFailure, what);
    return std::string(path);
}

} // namespace

FileIdentity::Kind NativeIdentityKind() noexcept
{
    return FileIdentity::Kind::Posix;
}

// Device and inode together identify a file among those that exist now; an inode number can be
// reused once its file is gone.
FileIdentity IdentityOf(FileHandle handle)
{
    const struct stat st = StatOf(handle);
    return {FileIdentity::Kind::Posix, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::uint32_t LinkCount(FileHandle handle)
{
    return static_cast<std::uint32_t>(StatOf(handle).st_nlink);
}

void DenyOthersWrite(FileHandle handle)
{
    const struct stat st = StatOf(handle);
    // The mask drops the write bits of group and others and keeps the rest, set-id and sticky bits
    // included: 0664 becomes 0644. With neither bit set, fchmod is skipped, so a process that may
    // not change the mode does not fail needlessly.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && ::fchmod(ToFd(handle), st.st_mode & 07755) != 0)
        throw XMP_Error(kXMPErr_ExternalFailure, "Host_IO::DenyOthersWrite, fchmod failure");
}

bool IsSymbolicLink(std::string_view path)
{
    const std::string sys = NoNul(path, "Host_IO::IsSymbolicLink, bad path");
    struct stat st;
    if (::lstat(sys.c_str(), &st) == 0)
        return S_ISLNK(st.st_mode);
    // The store asks before it refuses a link: a look that failed is no answer.
    if (errno == EIO)
        throw XMP_Error(kXMPErr_ReadError, errors::kIsSymbolicLinkFailed);
    // Other failures, a missing name among them, count as "not a link".
    return false;
}

std::string ResolvedFolderOf(std::string_view path)
{
    const std::string sys = NoNul(path, "Host_IO::ResolvedFolderOf, bad path");
    const std::size_t slash = sys.find_last_of('/');
    // The last component is cut off unresolved, so it need not exist: "d/a" gives "d", "a" gives
    // ".", and "/a" gives "/", where the plain cut would leave an empty string.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : sys.substr(0, slash);
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
    if (!resolved)
        throw XMP_Error(kXMPErr_ExternalFailure, "Host_IO::ResolvedFolderOf, the folder cannot be resolved");
    std::string out(resolved.get());
    // Only the root comes back from realpath with its slash; adding one elsewhere lets callers
    // append a name directly.
    if (out.empty() || out.back() != '/')
        out += '/';
    return out;
}

// An empty result means "no marker" while `supported` is true, and "markers impossible here" when
// it is false. A marker of zero length still comes back as a string.
std::optional<std::string> ReadStoreMarker(FileHandle media, bool& supported)
{
    supported = true;
    std::vector<char> value(kMaxMarker);
    const ssize_t got = ::fgetxattr(ToFd(media), kMarkerName, value.data(), value.size());
    if (got >= 0)
        return std::string(value.data(), static_cast<std::size_t>(got));
    if (errno == ENODATA)
        return std::nullopt;
    if (Unsupported(errno)) {
        supported = false;
        return std::nullopt;
    }
    if (errno == ERANGE)
        return std::string("(a marker larger than any of ours)");
    throw XMP_Error(kXMPErr_ReadError, "Host_IO::ReadStoreMarker, fgetxattr failure");
}

bool WriteStoreMarker(FileHandle media, std::string_view value)
{
    // Flags of 0 create the attribute or replace an existing one.
    if (::fsetxattr(ToFd(media), kMarkerName, value.data(), value.size(), 0) != 0) {
        if (Unsupported(errno))
            return false;
        if (errno == ENOSPC || errno == EDQUOT)
            throw XMP_Error(kXMPErr_DiskSpace, "Host_IO::WriteStoreMarker, disk full");
        throw XMP_Error(kXMPErr_WriteError, "Host_IO::WriteStoreMarker, fsetxattr failure");
    }
    // An attribute is inode metadata, which fdatasync need not write.
    int rc = 0;
    do {
        rc = ::fsync(ToFd(media));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        throw XMP_Error(kXMPErr_WriteError, errors::kSyncFailed);
    return true;
}

void RemoveStoreMarker(FileHandle media)
{
    // An attribute that is absent or unsupported already satisfies the request.
    if (::fremovexattr(ToFd(media), kMarkerName) != 0 && errno != ENODATA && !Unsupported(errno))
        throw XMP_Error(kXMPErr_WriteError, "Host_IO::RemoveStoreMarker, fremovexattr failure");
}

// There are three outcomes besides an exception: a handle the caller must close; an invalid handle
// with `refusal` empty, when no such file exists; and an invalid handle with the reason in
// `refusal`, when something is there but must not be used.
FileHandle OpenTrustedRecord(std::string_view path, FileHandle media, std::string& refusal)
{
    refusal.clear();
    const std::string sys = NoNul(path, errors::kOpenConvert);
    // O_NONBLOCK: a FIFO planted under the name must not hang the open.
    const int fd = ::open(sys.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG: return kInvalidFileHandle; // no file can have that name
        case ELOOP: refusal = "it is a symbolic link"; return kInvalidFileHandle;
        case EACCES:
        case EPERM: refusal = "it cannot be read by this user"; return kInvalidFileHandle;
        default: throw XMP_Error(kXMPErr_ReadError, errors::kOpenOther);
        }
    }
    // Closes the descriptor on each refusal or exception below, until `keep` hands it over.
    struct Guard {
        int fd;
        bool keep = false;
        ~Guard()
        {
            if (!keep)
                ::close(fd);
        }
    } guard{fd};
    struct stat st;
    // The checks look at the opened file itself, so swapping the name afterwards cannot change
    // what was checked.
    if (::fstat(fd, &st) != 0)
        throw XMP_Error(kXMPErr_ReadError, errors::kOpenOther);
    const struct stat file = StatOf(media);
    // May this user write the media file: it holds it open for writing, or the file's modes let it.
    const int mediaAccess = ::fcntl(ToFd(media), F_GETFL);
    // The /proc link leads to the open file whatever its name is now. AT_EACCESS tests the
    // effective user, the same one geteuid reports in the owner check.
    const std::string mediaName = "/proc/self/fd/" + std::to_string(ToFd(media));
    const bool mayWriteMedia = (mediaAccess >= 0 && (mediaAccess & O_ACCMODE) == O_RDWR) ||
                               ::faccessat(AT_FDCWD, mediaName.c_str(), W_OK, AT_EACCESS) == 0;
    // The first failing test supplies the reason. On ownership: if the media file belongs to user
    // 1000, a record of user 1001 passes only when this process runs as 1001 and may write the
    // media file.
    if (!S_ISREG(st.st_mode))
        refusal = "it is not a plain file";
    else if (st.st_dev != file.st_dev)
        refusal = "it lies on another file system than the file";
    else if (st.st_nlink != 1)
        refusal = "it has " + std::to_string(st.st_nlink) + " names (hard links)";
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        refusal = "users other than its owner may write it";
    else if (st.st_uid != file.st_uid && st.st_uid != 0 && !(st.st_uid == ::geteuid() && mayWriteMedia))
        refusal = "it belongs to user " + std::to_string(st.st_uid) + ", who is neither the file's owner (user " +
                  std::to_string(file.st_uid) + ") nor root nor a user rolling the file back with the right to write it";
    if (!refusal.empty())
        return kInvalidFileHandle;
    // Non-blocking mode was needed only for the open; it is cleared and the other status flags are
    // kept.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
        throw XMP_Error(kXMPErr_ReadError, errors::kOpenOther);
    guard.keep = true;
    return static_cast<FileHandle>(fd);
}

} // namespace Host_IO
