/*
 * Holds only the message texts; the code that throws chooses the error code to go with each.
 * Several name a Windows call such as ReadFile or MoveFileW, and keep that wording on POSIX too,
 * so the name does not tell which system call failed. Rewording one changes what callers compare
 * against.
 */
#pragma once
// The fixed texts of Host_IO failures. Both back-ends raise exactly these, so callers and tests
// can compare them whatever the platform.

#include "sdk/xmp/XMP_Error.hpp"

namespace Host_IO::errors {

inline constexpr const char* kGetFileModeConvert = "Host_IO::GetFileMode, GetWidePath failure";
// The file system failed to describe the entry (an I/O error): a read failure, code 114.
inline constexpr const char* kGetFileModeFailed = "Host_IO::GetFileMode, GetFileAttributesW failure";
// Whether a name is a symbolic link could not be told (an I/O error): a read failure, code 114.
inline constexpr const char* kIsSymbolicLinkFailed = "Host_IO::IsSymbolicLink, cannot look at the name";
inline constexpr const char* kCreateConvert = "Host_IO::Create, cannot convert path";
inline constexpr const char* kCreateFailed = "Host_IO::Create, cannot create file";
// Concerns a folder or device at the path; for a plain file already there, Create answers false
// instead.
inline constexpr const char* kCreateNotAFile = "Host_IO::Create, path exists but is not a file";
inline constexpr const char* kCreateExists = "Host_IO::Create, path exists";
// CreateTemp has no name left once path._00_ to path._99_ are all taken.
inline constexpr const char* kCreateTempNoName = "Host_IO::CreateTemp, cannot create temp file path";
inline constexpr const char* kOpenConvert = "Host_IO::Open, GetWidePath failure";
inline constexpr const char* kOpenPermission = "Open, file permission error";
// Open raises this with kXMPErr_ExternalFailure when TryOpen reports another holder; OpenMedia
// names the conflict with the two suffixes at the end instead.
inline constexpr const char* kOpenOther = "Open, other failure";
inline constexpr const char* kOpenLink = "Open, the name is a symbolic link, which is not opened through";
inline constexpr const char* kFolderOpen = "Host_IO::Folder, cannot open the folder";
inline constexpr const char* kFolderInspect = "Host_IO::Folder, cannot look at the name";
inline constexpr const char* kFolderLinkText = "Host_IO::Folder, cannot read the symbolic link";
inline constexpr const char* kCloseFailed = "Host_IO::Close, CloseHandle failure";
inline constexpr const char* kSeekMode = "Invalid seek mode";
inline constexpr const char* kSeekFailed = "Host_IO::Seek, SetFilePointerEx failure";
// The limit is kMaxRequest, so a request of 0x80000000 bytes is already too large.
inline constexpr const char* kReadTooLarge = "Host_IO::Read, request too large";
// XMPFiles_IO::Read puts the path before a read failure's message and the offset after it, so
// there this text is only part of what the caller sees.
inline constexpr const char* kReadFailed = "Host_IO::Read, ReadFile failure";
inline constexpr const char* kWriteTooLarge = "Host_IO::Write, request too large";
inline constexpr const char* kWriteDiskFull = "Host_IO::Write, disk full";
inline constexpr const char* kWriteFailed = "Host_IO::Write, WriteFile failure";
inline constexpr const char* kLengthFailed = "Host_IO::Length, GetFileSizeEx failure";
inline constexpr const char* kSetEOFSeek = "Host_IO::SetEOF, SetFilePointerEx failure";
inline constexpr const char* kSetEOFFailed = "Host_IO::SetEOF, SetEndOfFile failure";
inline constexpr const char* kRenameConvert = "Host_IO::Rename, GetWidePath failure";
// ExchangeByRenames has to go through a third name because of this refusal.
inline constexpr const char* kRenameExists = "Host_IO::Rename, new path exists";
inline constexpr const char* kRenameFailed = "Host_IO::Rename, MoveFileW failure";
inline constexpr const char* kDeleteConvert = "Host_IO::Delete, GetWidePath failure";
inline constexpr const char* kDeleteFailed = "Host_IO::Delete, DeleteFileW failure";
// ExchangeByRenames throws this before its first rename, so both names are still untouched.
inline constexpr const char* kExchangeNoTemp = "Cannot create temp file path";
inline constexpr const char* kWritableConvert = "Host_IO::Writable, cannot convert path";
inline constexpr const char* kSyncFailed = "Host_IO::Sync, flush failure";
inline constexpr const char* kSyncDiskFull = "Host_IO::Sync, disk full";
inline constexpr const char* kSyncFolderFailed = "Host_IO::SyncFolderOf, folder flush failure";
inline constexpr const char* kReserveDiskFull = "Host_IO::Reserve, disk full";
inline constexpr const char* kReserveFailed = "Host_IO::Reserve, cannot extend file";
inline constexpr const char* kReplaceConvert = "Host_IO::RenameOver, GetWidePath failure";
// RenameOver has no "new path exists" text, since replacing the target is its purpose.
inline constexpr const char* kReplaceFailed = "Host_IO::RenameOver, MoveFileExW failure";
// Appended to the path of the file another process holds.
inline constexpr const char* kBeingUpdated = " is being updated by another process";
// Raised only after the wait has run out, since a writer behind readers keeps trying.
// kBeingUpdated can come at once, when OpenMedia as a writer meets another writer. The leading
// space separates the text from the path.
inline constexpr const char* kBeingRead = " is being read by another process";

} // namespace Host_IO::errors
