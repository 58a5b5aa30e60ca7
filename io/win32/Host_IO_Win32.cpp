// Host_IO on the Windows file API. Exclusion between openers comes from the sharing modes: a
// read-write open shares nothing, a read-only open shares reading and writing. Every open also
// locks the whole file (LockFileEx: exclusive for read-write, shared for read-only), which adds
// nothing among Windows openers but is what a POSIX process sees: under wine the lock becomes a
// POSIX record lock on the file, which conflicts with the Linux build's open-file-description
// locks, so the two builds exclude each other on one machine.

#include "io/Host_IO.hpp"

#include "io/ExchangeByRenames.hpp"
#include "io/Host_IO_Errors.hpp"
#include "io/OpenConflict.hpp"
#include "io/win32/WidePath.hpp"

#include <windows.h>

namespace Host_IO {

namespace {

namespace err = errors;
using win32::GetWidePath;

constexpr DWORD kOpenFlags = FILE_FLAG_RANDOM_ACCESS | FILE_ATTRIBUTE_NORMAL;

std::wstring WidePathOrRaise(std::string_view path, std::int32_t code, const char* message)
{
    std::wstring wide;
    if (!GetWidePath(path, wide))
        throw XMP_Error(code, message);
    return wide;
}

HANDLE ToHandle(FileHandle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

FileHandle FromHandle(HANDLE handle)
{
    return reinterpret_cast<FileHandle>(handle);
}

FileMode ModeOf(const std::wstring& widePath)
{
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    // What the file system fails to say is not "nothing there": the failure of the medium.
    if (attributes == INVALID_FILE_ATTRIBUTES && !win32::MeansNothingThere(GetLastError()))
        throw XMP_Error(kXMPErr_ReadError, err::kGetFileModeFailed);
    return win32::FileModeFromAttributes(attributes);
}

// As on POSIX, a name the file system fails to describe counts as there: the open or removal
// that follows then fails and says so, where "absent" would have been an answer.
bool SomethingAt(const std::wstring& widePath)
{
    return GetFileAttributesW(widePath.c_str()) != INVALID_FILE_ATTRIBUTES || !win32::MeansNothingThere(GetLastError());
}

HANDLE OpenWide(const std::wstring& widePath, DWORD access, DWORD sharing, DWORD disposition)
{
    return CreateFileW(widePath.c_str(), access, sharing, nullptr, disposition, kOpenFlags,
                       nullptr);
}

constexpr DWORD kWholeFile = MAXDWORD; // with the same high part: every byte, however far the file grows

enum class LockResult { Locked, Conflict, Unsupported };

LockResult LockWhole(HANDLE h, bool exclusive)
{
    OVERLAPPED at{};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(h, flags, 0, kWholeFile, kWholeFile, &at))
        return LockResult::Locked;
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION || error == ERROR_IO_PENDING)
        return LockResult::Conflict;
    // Volumes without byte-range locks: open unlocked rather than refuse the file, as on POSIX.
    return LockResult::Unsupported;
}

void UnlockWhole(HANDLE h)
{
    OVERLAPPED at{};
    UnlockFileEx(h, 0, kWholeFile, kWholeFile, &at);
}

// Who kept an open out: a reader is only ever kept out by a writer; a writer is kept out by
// readers when a shared read open still gets in, and by another writer when even that fails.
detail::Holder HolderOf(const std::wstring& widePath, bool readOnly)
{
    if (readOnly)
        return detail::Holder::Writer;
    const HANDLE probe = OpenWide(widePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (probe == INVALID_HANDLE_VALUE)
        return detail::Holder::Writer;
    CloseHandle(probe);
    return detail::Holder::Readers;
}

} // namespace

bool Exists(std::string_view path) noexcept
{
    try {
        std::wstring wide;
        return GetWidePath(path, wide) && SomethingAt(wide);
    } catch (...) {
        return false;
    }
}

FileMode GetFileMode(std::string_view path)
{
    return ModeOf(WidePathOrRaise(path, kXMPErr_ExternalFailure, err::kGetFileModeConvert));
}

bool Create(std::string_view path)
{
    const std::wstring wide = WidePathOrRaise(path, kXMPErr_ExternalFailure, err::kCreateConvert);
    switch (ModeOf(wide)) {
    case FileMode::Absent: {
        const HANDLE h = OpenWide(wide, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
        if (h == INVALID_HANDLE_VALUE)
            throw XMP_Error(kXMPErr_InternalFailure, err::kCreateFailed);
        CloseHandle(h);
        return true;
    }
    case FileMode::IsFile:
        return false;
    default:
        throw XMP_Error(kXMPErr_InternalFailure, err::kCreateNotAFile);
    }
}

std::string MakeTempName(std::string_view path)
{
    std::string candidate = std::string(path) + "._nn_";
    const std::size_t digits = candidate.size() - 3;
    for (char first = '0'; first <= '9'; ++first) {
        for (char second = '0'; second <= '9'; ++second) {
            candidate[digits] = first;
            candidate[digits + 1] = second;
            std::wstring wide;
            // A name Windows cannot be given is not free.
            if (GetWidePath(candidate, wide) && !SomethingAt(wide))
                return candidate;
        }
    }
    return {};
}

std::string CreateTemp(std::string_view path)
{
    std::string temp = MakeTempName(path);
    if (temp.empty())
        throw XMP_Error(kXMPErr_InternalFailure, err::kCreateTempNoName);
    Create(temp);
    return temp;
}

FileHandle detail::TryOpen(std::string_view path, bool readOnly, detail::Holder& holder)
{
    holder = detail::Holder::None;
    const std::wstring wide = WidePathOrRaise(path, kXMPErr_ExternalFailure, err::kOpenConvert);
    const DWORD access = readOnly ? GENERIC_READ : (GENERIC_READ | GENERIC_WRITE);
    // Read-write holds the file exclusively, so nobody else can open it meanwhile.
    const DWORD sharing = readOnly ? (FILE_SHARE_READ | FILE_SHARE_WRITE) : 0;
    const HANDLE h = OpenWide(wide, access, sharing, OPEN_EXISTING);
    if (h != INVALID_HANDLE_VALUE) {
        if (LockWhole(h, !readOnly) != LockResult::Conflict)
            return FromHandle(h);
        // Held by an opener the sharing modes do not see (another build's process): its lock
        // tells a writer from readers, as a sharing violation's probe does.
        holder = detail::Holder::Writer;
        if (!readOnly && LockWhole(h, false) == LockResult::Locked) {
            UnlockWhole(h);
            holder = detail::Holder::Readers;
        }
        CloseHandle(h);
        return kInvalidFileHandle;
    }
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_OFFLINE:
        return kInvalidFileHandle;
    case ERROR_ACCESS_DENIED:
        throw XMP_Error(kXMPErr_FilePermission, err::kOpenPermission);
    case ERROR_SHARING_VIOLATION:
        holder = HolderOf(wide, readOnly);
        return kInvalidFileHandle;
    default:
        throw XMP_Error(kXMPErr_ExternalFailure, err::kOpenOther);
    }
}

void Close(FileHandle handle)
{
    if (handle == kInvalidFileHandle)
        return;
    if (!CloseHandle(ToHandle(handle)))
        throw XMP_Error(kXMPErr_ExternalFailure, err::kCloseFailed);
}

std::int64_t Seek(FileHandle handle, std::int64_t offset, SeekMode mode)
{
    DWORD method = FILE_BEGIN;
    switch (mode) {
    case SeekMode::FromStart: method = FILE_BEGIN; break;
    case SeekMode::FromCurrent: method = FILE_CURRENT; break;
    case SeekMode::FromEnd: method = FILE_END; break;
    default: throw XMP_Error(kXMPErr_InternalFailure, err::kSeekMode);
    }
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(ToHandle(handle), distance, &position, method))
        throw XMP_Error(kXMPErr_ExternalFailure, err::kSeekFailed);
    return position.QuadPart;
}

std::uint32_t Read(FileHandle handle, void* buffer, std::uint32_t count)
{
    if (count > kMaxRequest)
        throw XMP_Error(kXMPErr_EnforceFailure, err::kReadTooLarge);
    DWORD done = 0;
    if (!ReadFile(ToHandle(handle), buffer, count, &done, nullptr))
        throw XMP_Error(kXMPErr_ReadError, err::kReadFailed);
    return done;
}

void Write(FileHandle handle, const void* buffer, std::uint32_t count)
{
    if (count > kMaxRequest)
        throw XMP_Error(kXMPErr_EnforceFailure, err::kWriteTooLarge);
    DWORD done = 0;
    if (!WriteFile(ToHandle(handle), buffer, count, &done, nullptr) || done != count) {
        if (GetLastError() == ERROR_DISK_FULL)
            throw XMP_Error(kXMPErr_DiskSpace, err::kWriteDiskFull);
        throw XMP_Error(kXMPErr_WriteError, err::kWriteFailed);
    }
}

std::int64_t Length(FileHandle handle)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(ToHandle(handle), &size))
        throw XMP_Error(kXMPErr_ExternalFailure, err::kLengthFailed);
    return size.QuadPart;
}

void SetEOF(FileHandle handle, std::int64_t length)
{
    LARGE_INTEGER distance;
    distance.QuadPart = length;
    if (!SetFilePointerEx(ToHandle(handle), distance, nullptr, FILE_BEGIN))
        throw XMP_Error(kXMPErr_ExternalFailure, err::kSetEOFSeek);
    if (!SetEndOfFile(ToHandle(handle)))
        throw XMP_Error(kXMPErr_ExternalFailure, err::kSetEOFFailed);
}

void Rename(std::string_view oldPath, std::string_view newPath)
{
    const std::wstring from = WidePathOrRaise(oldPath, kXMPErr_ExternalFailure, err::kRenameConvert);
    const std::wstring to = WidePathOrRaise(newPath, kXMPErr_ExternalFailure, err::kRenameConvert);
    if (SomethingAt(to))
        throw XMP_Error(kXMPErr_InternalFailure, err::kRenameExists);
    if (!MoveFileW(from.c_str(), to.c_str()))
        throw XMP_Error(kXMPErr_ExternalFailure, err::kRenameFailed);
}

void Delete(std::string_view path)
{
    const std::wstring wide = WidePathOrRaise(path, kXMPErr_ExternalFailure, err::kDeleteConvert);
    if (!SomethingAt(wide))
        return;
    if (!DeleteFileW(wide.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        throw XMP_Error(kXMPErr_ExternalFailure, err::kDeleteFailed);
}

void ExchangeFiles(std::string_view pathA, std::string_view pathB)
{
    detail::ExchangeByRenames(pathA, pathB);
}

bool Writable(std::string_view path, bool probeCreation)
{
    const std::wstring wide =
        WidePathOrRaise(path, kXMPErr_ExternalFailure, err::kWritableConvert);
    const FileMode mode = ModeOf(wide);
    if (mode == FileMode::Absent) {
        if (!probeCreation)
            return true;
        try {
            const bool created = Create(path);
            if (created)
                Delete(path);
            return created;
        } catch (...) {
            return false;
        }
    }
    if (mode != FileMode::IsFile)
        return false;
    // Shared, unlike a read-write Open: a file others read is still writable.
    const HANDLE h = OpenWide(wide, GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    try {
        Close(FromHandle(h));
    } catch (...) {
        return false;
    }
    return true;
}

void Sync(FileHandle handle)
{
    if (FlushFileBuffers(ToHandle(handle)))
        return;
    if (GetLastError() == ERROR_DISK_FULL)
        throw XMP_Error(kXMPErr_DiskSpace, err::kSyncDiskFull);
    throw XMP_Error(kXMPErr_WriteError, err::kSyncFailed);
}

void SyncFolderOf(std::string_view)
{
    // NTFS journals its names; RenameOver asks for the write-through itself.
}

void Reserve(FileHandle handle, std::int64_t length)
{
    if (length <= Length(handle))
        return;
    // Extending with SetEndOfFile allocates the clusters at once.
    LARGE_INTEGER distance;
    distance.QuadPart = length;
    if (SetFilePointerEx(ToHandle(handle), distance, nullptr, FILE_BEGIN) && SetEndOfFile(ToHandle(handle)))
        return;
    if (GetLastError() == ERROR_DISK_FULL)
        throw XMP_Error(kXMPErr_DiskSpace, err::kReserveDiskFull);
    throw XMP_Error(kXMPErr_ExternalFailure, err::kReserveFailed);
}

std::optional<FileAccess> AccessOf(FileHandle)
{
    return std::nullopt; // access lives in ACLs, which a new file inherits from its folder
}

void RenameOver(std::string_view newPath, std::string_view targetPath)
{
    const std::wstring from = WidePathOrRaise(newPath, kXMPErr_ExternalFailure, err::kReplaceConvert);
    const std::wstring to = WidePathOrRaise(targetPath, kXMPErr_ExternalFailure, err::kReplaceConvert);
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw XMP_Error(kXMPErr_ExternalFailure, err::kReplaceFailed);
}

} // namespace Host_IO
