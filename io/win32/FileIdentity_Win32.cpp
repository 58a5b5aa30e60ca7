// File identity and trusted records on the Windows file API. Windows files carry no marker of
// ours (alternate data streams are not kept by every volume or by wine), so a store refuses a
// file with more than one name instead; who may plant a file beside another is the folder's
// access control list's business there, which this build does not second-guess.

#include "io/FileIdentity.hpp"

#include "io/Host_IO_Errors.hpp"
#include "io/win32/WidePath.hpp"

#include <windows.h>

namespace Host_IO {

namespace {

BY_HANDLE_FILE_INFORMATION InfoOf(FileHandle handle)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &info))
        throw XMP_Error(kXMPErr_ExternalFailure, "Host_IO::IdentityOf, GetFileInformationByHandle failure");
    return info;
}

std::wstring WideOrRaise(std::string_view path)
{
    std::wstring wide;
    if (!win32::GetWidePath(path, wide))
        throw XMP_Error(kXMPErr_ExternalFailure, errors::kOpenConvert);
    return wide;
}

std::wstring_view LastComponent(std::wstring_view path)
{
    const std::size_t separator = path.find_last_of(L"/\\");
    return separator == std::wstring_view::npos ? path : path.substr(separator + 1);
}

} // namespace

FileIdentity::Kind NativeIdentityKind() noexcept
{
    return FileIdentity::Kind::Windows;
}

FileIdentity IdentityOf(FileHandle handle)
{
    const BY_HANDLE_FILE_INFORMATION info = InfoOf(handle);
    return {FileIdentity::Kind::Windows, info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::uint32_t LinkCount(FileHandle handle)
{
    return InfoOf(handle).nNumberOfLinks;
}

void DenyOthersWrite(FileHandle) {}

bool IsSymbolicLink(std::string_view path)
{
    const std::wstring wide = WideOrRaise(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // The store asks before it refuses a link: a look that failed is no answer.
        if (!win32::MeansNothingThere(GetLastError()))
            throw XMP_Error(kXMPErr_ReadError, errors::kIsSymbolicLinkFailed);
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return true;
    // A link that does not say so (under wine, a Unix symbolic link looks like a plain file):
    // the file's final path then ends in another name than the one it was opened by.
    const HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (!win32::MeansNothingThere(error) && error != ERROR_SHARING_VIOLATION)
            throw XMP_Error(kXMPErr_ReadError, errors::kIsSymbolicLinkFailed);
        return false;
    }
    std::wstring final(1024, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (length == 0)
        throw XMP_Error(kXMPErr_ReadError, errors::kIsSymbolicLinkFailed);
    if (length >= final.size())
        return false;
    final.resize(length);
    std::wstring_view given = LastComponent(wide);
    while (!given.empty() && given.back() == L'\0')
        given.remove_suffix(1); // the wide path carries its terminator
    const std::wstring_view found = LastComponent(final);
    return CompareStringOrdinal(given.data(), static_cast<int>(given.size()), found.data(), static_cast<int>(found.size()),
                                TRUE) != CSTR_EQUAL;
}

std::string ResolvedFolderOf(std::string_view path)
{
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator + 1));
}

std::optional<std::string> ReadStoreMarker(FileHandle, bool& supported)
{
    supported = false;
    return std::nullopt;
}

bool WriteStoreMarker(FileHandle, std::string_view)
{
    return false;
}

void RemoveStoreMarker(FileHandle) {}

FileHandle OpenTrustedRecord(std::string_view path, FileHandle media, std::string& refusal)
{
    refusal.clear();
    // The reparse point itself, not what it leads to.
    const HANDLE h = CreateFileW(WideOrRaise(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return kInvalidFileHandle;
        case ERROR_ACCESS_DENIED: refusal = "it cannot be read by this user"; return kInvalidFileHandle;
        case ERROR_SHARING_VIOLATION: refusal = "another process is writing it"; return kInvalidFileHandle;
        default: throw XMP_Error(kXMPErr_ReadError, errors::kOpenOther);
        }
    }
    const FileHandle record = reinterpret_cast<FileHandle>(h);
    try {
        const BY_HANDLE_FILE_INFORMATION info = InfoOf(record);
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            refusal = "it is a symbolic link";
        else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            refusal = "it is not a plain file";
        else if (info.dwVolumeSerialNumber != InfoOf(media).dwVolumeSerialNumber)
            refusal = "it lies on another volume than the file";
        else if (info.nNumberOfLinks != 1)
            refusal = "it has " + std::to_string(info.nNumberOfLinks) + " names (hard links)";
    } catch (...) {
        // The record is let go; the failure to look at it passes on as it is.
        CloseHandle(h);
        throw;
    }
    if (refusal.empty())
        return record;
    CloseHandle(h);
    return kInvalidFileHandle;
}

} // namespace Host_IO
