/*
 * Settles what a POSIX open returns: the descriptor gets its lock and is checked for being a
 * folder, while an errno becomes either "missing" or an exception. A descriptor passed in for
 * locking or the folder check is closed on every failure path, so the caller must not use it
 * again. The lock conflict comes back as -1 with EBUSY, which OpenFailure would raise as a general
 * failure, so it has to be told apart first. Folder syncing stands apart and opens its own
 * descriptor.
 */
#include "io/posix/SharedOpen.hpp"

#include "io/Host_IO_Errors.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Host_IO::posix {

namespace {

enum class LockResult { Locked, Conflict, Unsupported };

LockResult LockWhole(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end, however far the file grows
    lock.l_pid = 0; // required for OFD locks
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return LockResult::Locked;
    if (errno == EAGAIN || errno == EACCES)
        return LockResult::Conflict;
    // File systems without lock support: open unlocked rather than refuse the file.
    return LockResult::Unsupported;
}

// Who holds the lock that kept ours out: the type of a conflicting lock tells a writer (an
// exclusive lock) from readers.
detail::Holder HolderOf(int fd)
{
    // Asks about an exclusive lock because that conflicts with shared locks too; a shared probe
    // would not see readers. If the holder has let go meanwhile, the type comes back as F_UNLCK
    // and the answer is Writer.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    probe.l_pid = 0;
    if (::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_RDLCK)
        return detail::Holder::Readers;
    return detail::Holder::Writer;
}

} // namespace

int ShareLikeWindows(int fd, short lockType, detail::Holder* holder)
{
    // F_SETFL replaces the status flags as a whole, so the current ones are read first and only
    // O_NONBLOCK is dropped.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        CloseQuietly(fd);
        return -1;
    }
    if (LockWhole(fd, lockType) == LockResult::Conflict) {
        // Asked before the close, since the probe needs the descriptor.
        const detail::Holder who = HolderOf(fd);
        if (holder)
            *holder = who;
        CloseQuietly(fd);
        errno = EBUSY;
        return -1;
    }
    return fd;
}

FileHandle OpenFailure(int error)
{
    switch (error) {
    // ENOTDIR counts as missing too: in "a/b" with "a" a plain file, no "b" can exist.
    case ENOENT:
    case ENOTDIR:
        return kInvalidFileHandle;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        throw XMP_Error(kXMPErr_FilePermission, errors::kOpenPermission);
    default:
        throw XMP_Error(kXMPErr_ExternalFailure, errors::kOpenOther);
    }
}

FileHandle RefuseFolder(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        CloseQuietly(fd);
        throw XMP_Error(kXMPErr_ExternalFailure, errors::kOpenOther);
    }
    if (S_ISDIR(st.st_mode)) {
        CloseQuietly(fd);
        throw XMP_Error(kXMPErr_FilePermission, errors::kOpenPermission);
    }
    return static_cast<FileHandle>(fd);
}

void SyncFolder(int dirfd, const char* name)
{
    const int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM)
            return;
        throw XMP_Error(kXMPErr_WriteError, errors::kSyncFolderFailed);
    }
    int rc = 0;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    // Saved because close may overwrite it; EINVAL is how fsync reports a folder that cannot be
    // synced.
    const int saved = errno;
    ::close(fd);
    if (rc != 0 && saved != EINVAL)
        throw XMP_Error(kXMPErr_WriteError, errors::kSyncFolderFailed);
}

void CloseQuietly(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

} // namespace Host_IO::posix
