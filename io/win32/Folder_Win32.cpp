// Folder on the Windows file API: by path, since the calls used here take no folder handle.
// Windows has no permission bits to keep (a new file inherits its folder's ACL), and a link (a
// symbolic link or a junction) at a name is reported, never opened through.

#include "io/Folder.hpp"

#include "io/Host_IO_Errors.hpp"
#include "io/win32/WidePath.hpp"

#include <windows.h>

namespace Host_IO {

namespace {

namespace err = errors;

std::wstring WideOrRaise(std::string_view path, const char* message)
{
    std::wstring wide;
    if (!win32::GetWidePath(path, wide))
        throw XMP_Error(kXMPErr_ExternalFailure, message);
    return wide;
}

// One name in the folder; the wildcards FindFirstFileW would expand are no file's name.
void RequirePlainName(std::string_view name, const char* message)
{
    if (name.empty() || name.find_first_of("/\\*?") != std::string_view::npos || name.find('\0') != std::string_view::npos)
        throw XMP_Error(kXMPErr_BadParam, message);
}

} // namespace

Folder Folder::Holding(std::string_view path, std::string& name)
{
    const std::size_t separator = path.find_last_of("/\\");
    std::string prefix = separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator + 1));
    name = std::string(path.substr(prefix.size()));
    return Folder(std::move(prefix), -1);
}

Folder::~Folder() = default;

Folder::Folder(Folder&& other) noexcept : prefix_(std::move(other.prefix_)), descriptor_(other.descriptor_) {}

Folder& Folder::operator=(Folder&& other) noexcept
{
    prefix_ = std::move(other.prefix_);
    descriptor_ = other.descriptor_;
    return *this;
}

std::string Folder::PathOf(std::string_view name) const
{
    return prefix_ + std::string(name);
}

FolderEntry Folder::Inspect(std::string_view name) const
{
    RequirePlainName(name, err::kFolderInspect);
    const std::wstring wide = WideOrRaise(PathOf(name), err::kFolderInspect);
    // FindFirstFileW also gives the reparse tag: only symbolic links and junctions are links;
    // other reparse points (files of a cloud store, deduplicated files) are plain files to us.
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide.c_str(), &found);
    FolderEntry entry;
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_FILENAME_EXCED_RANGE)
            return entry;
        throw XMP_Error(kXMPErr_ExternalFailure, err::kFolderInspect);
    }
    FindClose(search);
    const DWORD attributes = found.dwFileAttributes;
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                      (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
    if (link)
        entry.kind = FolderEntry::Kind::Link;
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        entry.kind = FolderEntry::Kind::Folder;
    else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        entry.kind = FolderEntry::Kind::Other;
    else
        entry.kind = FolderEntry::Kind::File;
    return entry;
}

std::string Folder::LinkText(std::string_view) const
{
    throw XMP_Error(kXMPErr_ExternalFailure, err::kFolderLinkText);
}

FileHandle Folder::Open(std::string_view name, bool readOnly) const
{
    if (Inspect(name).kind == FolderEntry::Kind::Link)
        throw XMP_Error(kXMPErr_ExternalFailure, err::kOpenLink);
    return Host_IO::Open(PathOf(name), readOnly);
}

FileHandle Folder::CreateNew(std::string_view name, const std::optional<FileAccess>&) const
{
    RequirePlainName(name, err::kCreateConvert);
    const std::wstring wide = WideOrRaise(PathOf(name), err::kCreateConvert);
    // CREATE_NEW fails on anything already there, a link included; no sharing, as a read-write
    // Open holds a file. No byte-range lock as Open takes: nobody opens a store's new files (the
    // lock is what keeps the Linux build out of a media file under wine).
    const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_FLAG_RANDOM_ACCESS | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        return reinterpret_cast<FileHandle>(h);
    switch (GetLastError()) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        throw XMP_Error(kXMPErr_InternalFailure, err::kCreateExists);
    case ERROR_DISK_FULL:
        throw XMP_Error(kXMPErr_DiskSpace, err::kCreateFailed);
    default:
        throw XMP_Error(kXMPErr_InternalFailure, err::kCreateFailed);
    }
}

void Folder::RenameOver(std::string_view from, std::string_view to) const
{
    RequirePlainName(from, err::kReplaceConvert);
    RequirePlainName(to, err::kReplaceConvert);
    Host_IO::RenameOver(PathOf(from), PathOf(to));
}

void Folder::Delete(std::string_view name) const
{
    RequirePlainName(name, err::kDeleteConvert);
    Host_IO::Delete(PathOf(name));
}

void Folder::Sync() const {}

} // namespace Host_IO
