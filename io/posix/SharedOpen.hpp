#pragma once
// Windows sharing modes on POSIX, with open-file-description locks: a read-write open takes an
// exclusive lock on the whole file, a read-only open (and the Writable probe) a shared one, both
// non-blocking, so a conflict fails at once as a sharing violation does. OFD locks belong to the
// open description, so they also part two opens made by one process, and they vanish with the
// last descriptor.

#include "io/OpenConflict.hpp"

namespace Host_IO::posix {

// Takes the lock of `lockType` (F_WRLCK, F_RDLCK) on `fd`, which was opened with O_NONBLOCK (so
// that a FIFO cannot hang the open; the flag is cleared here). Returns `fd`; or -1, with `fd`
// closed, errno EBUSY and `holder` (when given) saying who is in the way, or errno of a failure.
int ShareLikeWindows(int fd, short lockType, detail::Holder* holder);

// Open's answer to a failed open(2): kInvalidFileHandle for a missing file, XMP_Error otherwise.
FileHandle OpenFailure(int error);
// `fd` as a handle, unless it is a folder: a folder opens read-only on POSIX, Windows refuses it
// with "access denied" (the descriptor is closed then, and that is raised).
FileHandle RefuseFolder(int fd);

// fsync of the folder `name` (relative to `dirfd`), so that the names changed in it are on the
// disk. A folder we may write but not read cannot be synced by us (its names still reach the disk
// with the file system's next commit), and some file systems keep no folder data to sync: both
// are not failures.
void SyncFolder(int dirfd, const char* name);

// close(2) that keeps errno.
void CloseQuietly(int fd);

// A handle is the descriptor itself on POSIX.
inline int ToFd(FileHandle handle)
{
    return static_cast<int>(handle);
}

} // namespace Host_IO::posix
