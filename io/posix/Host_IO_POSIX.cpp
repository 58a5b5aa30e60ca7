// Host_IO on POSIX. Windows sharing modes are reproduced with open-file-description locks
// (posix/SharedOpen.hpp).

#include "io/Host_IO.hpp"

#include "io/ExchangeByRenames.hpp"
#include "io/Host_IO_Errors.hpp"
#include "io/OpenConflict.hpp"
#include "io/posix/SharedOpen.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace Host_IO {

namespace {

namespace err = errors;

// POSIX takes NUL-terminated paths; an embedded NUL would silently name another file.
bool ToSystemPath(std::string_view path, std::string& out)
{
    if (path.find('\0') != std::string_view::npos)
        return false;
    out.assign(path);
    return true;
}

std::string SystemPathOrRaise(std::string_view path, const char* message)
{
    std::string out;
    if (!ToSystemPath(path, out))
        throw XMP_Error(kXMPErr_ExternalFailure, message);
    return out;
}

// Something is at the path, a dangling symbolic link included. An entry the file system fails to
// describe (EIO) counts as there: taken for absent, a sidecar would be rebuilt without its
// content, or a journal left behind; as something, the next step on it fails and says so.
bool SomethingAt(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 || errno == EIO;
}

FileMode ModeOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        // What the file system fails to say is not "nothing there": the failure of the medium.
        if (errno == EIO) throw XMP_Error(kXMPErr_ReadError, err::kGetFileModeFailed);
        if (::lstat(path.c_str(), &st) == 0) return FileMode::IsOther; // a dangling link
        if (errno == EIO) throw XMP_Error(kXMPErr_ReadError, err::kGetFileModeFailed);
        return FileMode::Absent;
    }
    if (S_ISDIR(st.st_mode))
        return FileMode::IsFolder;
    if (S_ISREG(st.st_mode))
        return FileMode::IsFile;
    return FileMode::IsOther;
}

using posix::ToFd;
using posix::CloseQuietly;

// Opens with the sharing a Windows open would have. When another opener is in the way, `holder`
// (when given) says who, and the result is -1.
int OpenShared(const std::string& path, int accessFlags, short lockType, detail::Holder* holder)
{
    const int fd = ::open(path.c_str(), accessFlags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    return posix::ShareLikeWindows(fd, lockType, holder);
}

} // namespace

bool Exists(std::string_view path) noexcept
{
    try {
        std::string sys;
        return ToSystemPath(path, sys) && SomethingAt(sys);
    } catch (...) {
        return false;
    }
}

FileMode GetFileMode(std::string_view path)
{
    return ModeOf(SystemPathOrRaise(path, err::kGetFileModeConvert));
}

bool Create(std::string_view path)
{
    const std::string sys = SystemPathOrRaise(path, err::kCreateConvert);
    if (!SomethingAt(sys)) {
        // O_EXCL: a file that appears meanwhile is never truncated.
        const int fd = ::open(sys.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            throw XMP_Error(kXMPErr_InternalFailure, err::kCreateFailed);
        ::close(fd);
        return true;
    }
    if (ModeOf(sys) == FileMode::IsFile)
        return false;
    throw XMP_Error(kXMPErr_InternalFailure, err::kCreateNotAFile);
}

std::string MakeTempName(std::string_view path)
{
    std::string candidate(path);
    candidate += "._nn_";
    const std::size_t digits = candidate.size() - 3;
    std::string sys;
    for (char first = '0'; first <= '9'; ++first) {
        for (char second = '0'; second <= '9'; ++second) {
            candidate[digits] = first;
            candidate[digits + 1] = second;
            if (ToSystemPath(candidate, sys) && !SomethingAt(sys))
                return candidate;
        }
    }
    return {};
}

std::string CreateTemp(std::string_view path)
{
    std::string name = MakeTempName(path);
    if (name.empty())
        throw XMP_Error(kXMPErr_InternalFailure, err::kCreateTempNoName);
    (void)Create(name);
    return name;
}

FileHandle detail::TryOpen(std::string_view path, bool readOnly, detail::Holder& holder)
{
    holder = detail::Holder::None;
    const std::string sys = SystemPathOrRaise(path, err::kOpenConvert);
    const int fd = readOnly ? OpenShared(sys, O_RDONLY, F_RDLCK, &holder)
                            : OpenShared(sys, O_RDWR, F_WRLCK, &holder);
    if (fd < 0) {
        if (holder != detail::Holder::None)
            return kInvalidFileHandle;
        return posix::OpenFailure(errno);
    }
    return posix::RefuseFolder(fd);
}

void Close(FileHandle handle)
{
    if (handle == kInvalidFileHandle)
        return;
    // After EINTR Linux has released the descriptor already; closing again could hit another.
    if (::close(ToFd(handle)) != 0 && errno != EINTR)
        throw XMP_Error(kXMPErr_ExternalFailure, err::kCloseFailed);
}

std::int64_t Seek(FileHandle handle, std::int64_t offset, SeekMode mode)
{
    int whence = 0;
    switch (mode) {
    case SeekMode::FromStart:
        whence = SEEK_SET;
        break;
    case SeekMode::FromCurrent:
        whence = SEEK_CUR;
        break;
    case SeekMode::FromEnd:
        whence = SEEK_END;
        break;
    default:
        throw XMP_Error(kXMPErr_InternalFailure, err::kSeekMode);
    }
    const off_t result = ::lseek(ToFd(handle), static_cast<off_t>(offset), whence);
    if (result < 0)
        throw XMP_Error(kXMPErr_ExternalFailure, err::kSeekFailed);
    return static_cast<std::int64_t>(result);
}

std::uint32_t Read(FileHandle handle, void* buffer, std::uint32_t count)
{
    if (count > kMaxRequest)
        throw XMP_Error(kXMPErr_EnforceFailure, err::kReadTooLarge);
    ssize_t got = 0;
    do {
        got = ::read(ToFd(handle), buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        throw XMP_Error(kXMPErr_ReadError, err::kReadFailed);
    return static_cast<std::uint32_t>(got);
}

void Write(FileHandle handle, const void* buffer, std::uint32_t count)
{
    if (count > kMaxRequest)
        throw XMP_Error(kXMPErr_EnforceFailure, err::kWriteTooLarge);
    // A Windows write to a file writes everything or fails; POSIX may stop short (a signal, the
    // disk filling up), so the rest is written until it is all there or the reason is known.
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(ToFd(handle), bytes + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put < 0 && (errno == ENOSPC || errno == EDQUOT))
                throw XMP_Error(kXMPErr_DiskSpace, err::kWriteDiskFull);
            throw XMP_Error(kXMPErr_WriteError, err::kWriteFailed);
        }
        done += static_cast<std::uint32_t>(put);
    }
}

std::int64_t Length(FileHandle handle)
{
    struct stat st;
    if (::fstat(ToFd(handle), &st) != 0)
        throw XMP_Error(kXMPErr_ExternalFailure, err::kLengthFailed);
    return static_cast<std::int64_t>(st.st_size);
}

void SetEOF(FileHandle handle, std::int64_t length)
{
    if (length < 0 || ::lseek(ToFd(handle), static_cast<off_t>(length), SEEK_SET) < 0)
        throw XMP_Error(kXMPErr_ExternalFailure, err::kSetEOFSeek);
    int rc = 0;
    do {
        rc = ::ftruncate(ToFd(handle), static_cast<off_t>(length));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        throw XMP_Error(kXMPErr_ExternalFailure, err::kSetEOFFailed);
}

void Rename(std::string_view oldPath, std::string_view newPath)
{
    std::string from;
    std::string to;
    if (!ToSystemPath(oldPath, from) || !ToSystemPath(newPath, to))
        throw XMP_Error(kXMPErr_ExternalFailure, err::kRenameConvert);
    if (SomethingAt(to))
        throw XMP_Error(kXMPErr_InternalFailure, err::kRenameExists);
    // RENAME_NOREPLACE closes the gap between the check and the rename where it is supported.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (errno == EEXIST)
        throw XMP_Error(kXMPErr_InternalFailure, err::kRenameExists);
    if ((errno == EINVAL || errno == ENOSYS) && ::rename(from.c_str(), to.c_str()) == 0)
        return;
    throw XMP_Error(kXMPErr_ExternalFailure, err::kRenameFailed);
}

void Delete(std::string_view path)
{
    const std::string sys = SystemPathOrRaise(path, err::kDeleteConvert);
    if (!SomethingAt(sys))
        return;
    if (::unlink(sys.c_str()) != 0 && errno != ENOENT)
        throw XMP_Error(kXMPErr_ExternalFailure, err::kDeleteFailed);
}

void ExchangeFiles(std::string_view pathA, std::string_view pathB)
{
    std::string a;
    std::string b;
    // The kernel swaps both names in one step where the file system can; anything it refuses
    // goes through the rename sequence, which also produces the usual failures.
    if (ToSystemPath(pathA, a) && ToSystemPath(pathB, b) &&
        ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
        return;
    detail::ExchangeByRenames(pathA, pathB);
}

bool Writable(std::string_view path, bool probeCreation)
{
    const std::string sys = SystemPathOrRaise(path, err::kWritableConvert);
    if (!SomethingAt(sys)) {
        if (!probeCreation)
            return true;
        try {
            const bool created = Create(sys);
            if (created)
                Delete(sys);
            return created;
        } catch (...) {
            return false;
        }
    }
    if (ModeOf(sys) != FileMode::IsFile)
        return false;
    // Shares reading and writing like the Windows probe: only an exclusive holder makes it fail.
    const int fd = OpenShared(sys, O_RDWR, F_RDLCK, nullptr);
    if (fd < 0)
        return false;
    try {
        Close(static_cast<FileHandle>(fd));
    } catch (...) {
        return false;
    }
    return true;
}

void Sync(FileHandle handle)
{
    int rc = 0;
    do {
        rc = ::fdatasync(ToFd(handle));
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return;
    // Delayed allocation can find the disk full only now.
    if (errno == ENOSPC || errno == EDQUOT)
        throw XMP_Error(kXMPErr_DiskSpace, err::kSyncDiskFull);
    throw XMP_Error(kXMPErr_WriteError, err::kSyncFailed);
}

void SyncFolderOf(std::string_view path)
{
    const std::string sys = SystemPathOrRaise(path, err::kSyncFolderFailed);
    const std::size_t slash = sys.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : sys.substr(0, slash);
    posix::SyncFolder(AT_FDCWD, folder.c_str());
}

void Reserve(FileHandle handle, std::int64_t length)
{
    const std::int64_t current = Length(handle);
    if (length <= current)
        return;
    const int fd = ToFd(handle);
    int rc = 0;
    do {
        rc = ::fallocate(fd, 0, static_cast<off_t>(current), static_cast<off_t>(length - current));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && (errno == EOPNOTSUPP || errno == ENOSYS)) {
        // No fallocate here: writing the tail claims the space just as well.
        const std::vector<unsigned char> zeros(std::min<std::int64_t>(length - current, 1 << 16), 0);
        std::int64_t at = current;
        rc = 0;
        while (at < length && rc == 0) {
            const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(length - at, static_cast<std::int64_t>(zeros.size())));
            const ssize_t put = ::pwrite(fd, zeros.data(), chunk, static_cast<off_t>(at));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                if (put == 0)
                    errno = EIO;
                rc = -1;
                break;
            }
            at += put;
        }
    }
    if (rc == 0)
        return;
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)
        throw XMP_Error(kXMPErr_DiskSpace, err::kReserveDiskFull);
    throw XMP_Error(kXMPErr_ExternalFailure, err::kReserveFailed);
}

std::optional<FileAccess> AccessOf(FileHandle handle)
{
    struct stat st;
    if (::fstat(ToFd(handle), &st) != 0)
        throw XMP_Error(kXMPErr_ExternalFailure, err::kLengthFailed);
    return FileAccess{static_cast<std::uint32_t>(st.st_uid), static_cast<std::uint32_t>(st.st_gid),
                      static_cast<std::uint32_t>(st.st_mode & 0777)};
}

void RenameOver(std::string_view newPath, std::string_view targetPath)
{
    std::string from;
    std::string to;
    if (!ToSystemPath(newPath, from) || !ToSystemPath(targetPath, to))
        throw XMP_Error(kXMPErr_ExternalFailure, err::kReplaceConvert);
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw XMP_Error(kXMPErr_ExternalFailure, err::kReplaceFailed);
}

} // namespace Host_IO
