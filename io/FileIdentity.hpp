#pragma once
// What ties an undo journal to one file, whatever name the file is reached by: the file's
// identity on its volume, its number of names, a small marker kept on the file itself (an
// extended attribute) that names the journal of a store under way, and the checks a journal
// must pass before it may steer writes to the file.

#include "io/Host_IO.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Host_IO {

// Device and inode on POSIX; volume serial number and file index on Windows. Size and dates are
// no part of it: a store changes them.
struct FileIdentity {
    enum class Kind : std::uint16_t { None = 0, Posix = 1, Windows = 2 };
    Kind kind = Kind::None;
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The kind this build records and can check.
FileIdentity::Kind NativeIdentityKind() noexcept;
// "device and inode", "volume serial number and file index".
constexpr const char* IdentityKindName(FileIdentity::Kind kind) noexcept
{
    switch (kind) {
    case FileIdentity::Kind::Posix: return "device and inode";
    case FileIdentity::Kind::Windows: return "volume serial number and file index";
    default: return "no identity";
    }
}

FileIdentity IdentityOf(FileHandle handle);
// How many names (hard links) the file has.
std::uint32_t LinkCount(FileHandle handle);
// Whether the last component of `path` is a symbolic link (or another reparse point).
bool IsSymbolicLink(std::string_view path);
// The folder holding `path`, absolute, with the links in it resolved; its separator at the end.
std::string ResolvedFolderOf(std::string_view path);

// The marker of a store under way, on the media file itself, so that every name of the file sees
// it. Read: none when the file has none, or when its file system keeps no markers
// (`supported` then false). I/O failures raise.
std::optional<std::string> ReadStoreMarker(FileHandle media, bool& supported);
// Sets the marker and makes it durable; false when the file system keeps none.
bool WriteStoreMarker(FileHandle media, std::string_view value);
// A missing marker, or a file system without them, is not an error.
void RemoveStoreMarker(FileHandle media);

// Takes the write permission of group and others off a file just made (whatever the umask let
// through), so that a record written for a roll-back is one a roll-back trusts. Nothing on Windows,
// where the folder's access control list decides.
void DenyOthersWrite(FileHandle handle);

// Opens `path` read-only as a record that may steer writes to `media` (held open by the caller):
// a plain file reached without following a link, on the media file's volume, with one name, not
// writable by group or others, owned by the media file's owner, by root, or by the user running
// this when that user holds the media file open for writing. kInvalidFileHandle when nothing is
// there; otherwise, when it fails a rule, kInvalidFileHandle with `refusal` saying which. I/O
// failures raise.
FileHandle OpenTrustedRecord(std::string_view path, FileHandle media, std::string& refusal);

} // namespace Host_IO
