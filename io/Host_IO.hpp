#pragma once
// File primitives under the sidecar file object, the format check and the writability and
// modification-date answers. Paths are UTF-8. Every failure is an XMP_Error with a fixed code
// and text, the same on every back-end (the Windows file API, POSIX); see Host_IO_Errors.hpp.
//
// Semantics every back-end keeps, as the Windows sharing modes define them:
//  - a read-write Open holds the file exclusively: it fails while anyone else has the file open
//    through Host_IO, and while it is held every other Open fails;
//  - a read-only Open shares reading and writing with other read-only openers and Writable;
//  - Open of a missing file returns kInvalidFileHandle without raising.

#include "io/SeekMode.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct XMPDateValue;

namespace Host_IO {

// A Windows HANDLE or a POSIX file descriptor, widened; all bits set means no file.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kInvalidFileHandle = -1;

enum class FileMode : std::int32_t {
    Absent = 0,   // nothing at the path
    IsFile = 1,   // a plain file
    IsFolder = 2,
    IsOther = 3,  // a device or anything else that is not a plain file
};

// Read and write requests are limited to this many bytes.
inline constexpr std::uint32_t kMaxRequest = 0x7FFFFFFF;

bool Exists(std::string_view path) noexcept;
FileMode GetFileMode(std::string_view path);

// True when a new empty file was created; false when a plain file is already there.
bool Create(std::string_view path);
// The first free name among path._00_ ... path._99_, or empty text.
std::string MakeTempName(std::string_view path);
// Creates an empty file beside `path` under the first free temporary name and returns it.
std::string CreateTemp(std::string_view path);

FileHandle Open(std::string_view path, bool readOnly);
void Close(FileHandle handle);

std::int64_t Seek(FileHandle handle, std::int64_t offset, SeekMode mode);
std::uint32_t Read(FileHandle handle, void* buffer, std::uint32_t count);
void Write(FileHandle handle, const void* buffer, std::uint32_t count);
std::int64_t Length(FileHandle handle);
// Grows or shrinks the file to `length` and leaves the position there.
void SetEOF(FileHandle handle, std::int64_t length);

// Never replaces: raises when something exists at `newPath`.
void Rename(std::string_view oldPath, std::string_view newPath);
// A missing file is not an error.
void Delete(std::string_view path);
// Afterwards each name holds the other's former file; on failure both names are restored.
void ExchangeFiles(std::string_view pathA, std::string_view pathB);

bool Writable(std::string_view path, bool probeCreation);

// --- What crash-safe updates need on top of the primitives above ---

// How long OpenMedia waits for another process to finish with a file.
inline constexpr std::chrono::milliseconds kBusyWait{3000};

// Opens a media file for a whole session's work, with the exclusion of Open. A conflict with
// another process is told apart instead of "Open, other failure": a writer that meets another
// writer fails at once with "<path> is being updated by another process"; a reader that meets a
// writer, and a writer that meets readers, try again for up to `wait`, then fail with "<path> is
// being updated by another process" (or "... is being read by another process"), code 11.
FileHandle OpenMedia(std::string_view path, bool readOnly, std::chrono::milliseconds wait = kBusyWait);
// Read-write like OpenMedia, but waits for a writer too: for work that must come after whatever
// store is under way (rolling back an interrupted one).
FileHandle OpenMediaWhenFree(std::string_view path, std::chrono::milliseconds wait = kBusyWait);
// Whether another process holds the file so that it cannot even be read now (a store under way
// on Windows, whose exclusive open keeps every other opener out). For callers whose own plain
// open failed: such a file is not unreadable, OpenMedia will wait for it or name the writer.
bool HeldByAnotherProcess(std::string_view path) noexcept;

// The file's written bytes (and its size) are on the disk when this returns
// (fdatasync / FlushFileBuffers).
void Sync(FileHandle handle);
// Names created, renamed or removed in the folder that holds `path` are on the disk when this
// returns. Nothing to do where the platform makes them durable by itself.
void SyncFolderOf(std::string_view path);
// Grows the file to `length` with its space reserved (fallocate, else by writing zeros), so a
// full disk fails here rather than in the middle of later writes. Never shrinks. The position
// is undefined afterwards.
void Reserve(FileHandle handle, std::int64_t length);
// Gives `targetPath` the file at `newPath` in one step, replacing what was there (rename(2),
// MoveFileExW with MOVEFILE_REPLACE_EXISTING): the target is always the old file or the new one.
void RenameOver(std::string_view newPath, std::string_view targetPath);
// Fills year to second of the last write in UTC and answers true; false leaves `date` as it was.
bool LastWriteTime(std::string_view path, XMPDateValue& date);

// Who may use a file, where the platform keeps that with the file: the POSIX owner, group and
// permission bits. Windows keeps access in ACLs, which a new file inherits from its folder; there
// none is known.
struct FileAccess {
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode = 0; // permission bits only (0777 at most)
    bool operator==(const FileAccess&) const = default;
};
std::optional<FileAccess> AccessOf(FileHandle handle);

} // namespace Host_IO
