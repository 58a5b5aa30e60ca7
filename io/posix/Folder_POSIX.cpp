#include "io/Folder.hpp"

#include "io/Host_IO_Errors.hpp"
#include "io/posix/SharedOpen.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace Host_IO {

namespace {

namespace err = errors;

// POSIX takes NUL-terminated names; an embedded NUL would silently name another file, and a
// name with a separator would leave the folder.
std::string NameOrRaise(std::string_view name, const char* message)
{
    if (name.empty() || name.find('\0') != std::string_view::npos || name.find('/') != std::string_view::npos)
        throw XMP_Error(kXMPErr_BadParam, message);
    return std::string(name);
}

FileAccess AccessFrom(const struct stat& st)
{
    return {static_cast<std::uint32_t>(st.st_uid), static_cast<std::uint32_t>(st.st_gid),
            static_cast<std::uint32_t>(st.st_mode & 0777)};
}

// The new file gets `like`'s owner and group where this process may give files away, its group
// where the process belongs to that group, and its permission bits, except those of a group the
// file could not be given. A file system that keeps no owners leaves the file as it was created
// (0600, the most private): nothing here fails the creation.
void ApplyAccess(int fd, const FileAccess& like)
{
    if (::geteuid() == 0)
        (void)::fchown(fd, static_cast<uid_t>(like.owner), static_cast<gid_t>(like.group));
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return;
    if (st.st_gid != static_cast<gid_t>(like.group) && ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(like.group)) == 0)
        (void)::fstat(fd, &st);
    std::uint32_t mode = like.mode & 0777;
    if (st.st_gid != static_cast<gid_t>(like.group))
        mode &= ~0070u;
    (void)::fchmod(fd, static_cast<mode_t>(mode));
}

} // namespace

Folder Folder::Holding(std::string_view path, std::string& name)
{
    if (path.find('\0') != std::string_view::npos)
        throw XMP_Error(kXMPErr_ExternalFailure, err::kFolderOpen);
    const std::size_t slash = path.find_last_of('/');
    std::string prefix = slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
    name = std::string(path.substr(prefix.size()));
    std::string folder = prefix;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        folder = ".";
    // O_PATH: a folder that may be searched but not listed can still be held.
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw XMP_Error(errno == EACCES ? kXMPErr_FilePermission : kXMPErr_ExternalFailure, err::kFolderOpen);
    return Folder(std::move(prefix), fd);
}

Folder::~Folder()
{
    if (descriptor_ >= 0)
        ::close(static_cast<int>(descriptor_));
}

Folder::Folder(Folder&& other) noexcept
    : prefix_(std::move(other.prefix_)), descriptor_(std::exchange(other.descriptor_, -1))
{
}

Folder& Folder::operator=(Folder&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(static_cast<int>(descriptor_));
        prefix_ = std::move(other.prefix_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

std::string Folder::PathOf(std::string_view name) const
{
    return prefix_ + std::string(name);
}

FolderEntry Folder::Inspect(std::string_view name) const
{
    const std::string sys = NameOrRaise(name, err::kFolderInspect);
    struct stat st;
    if (::fstatat(static_cast<int>(descriptor_), sys.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // A name too long for the file system cannot be there either.
        if (errno == ENOENT || errno == ENAMETOOLONG)
            return {};
        throw XMP_Error(kXMPErr_ExternalFailure, err::kFolderInspect);
    }
    FolderEntry entry;
    entry.access = AccessFrom(st);
    if (S_ISLNK(st.st_mode))
        entry.kind = FolderEntry::Kind::Link;
    else if (S_ISREG(st.st_mode))
        entry.kind = FolderEntry::Kind::File;
    else if (S_ISDIR(st.st_mode))
        entry.kind = FolderEntry::Kind::Folder;
    else
        entry.kind = FolderEntry::Kind::Other;
    return entry;
}

std::string Folder::LinkText(std::string_view name) const
{
    const std::string sys = NameOrRaise(name, err::kFolderLinkText);
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t got = ::readlinkat(static_cast<int>(descriptor_), sys.c_str(), buffer.data(), buffer.size());
        if (got < 0)
            throw XMP_Error(kXMPErr_ExternalFailure, err::kFolderLinkText);
        if (static_cast<std::size_t>(got) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(got));
        if (buffer.size() >= (1u << 16))
            throw XMP_Error(kXMPErr_ExternalFailure, err::kFolderLinkText);
        buffer.resize(buffer.size() * 4);
    }
}

FileHandle Folder::Open(std::string_view name, bool readOnly) const
{
    const std::string sys = NameOrRaise(name, err::kOpenConvert);
    const int flags = (readOnly ? O_RDONLY : O_RDWR) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    const int opened = ::openat(static_cast<int>(descriptor_), sys.c_str(), flags);
    if (opened < 0) {
        if (errno == ELOOP)
            throw XMP_Error(kXMPErr_ExternalFailure, err::kOpenLink);
        if (errno == ENAMETOOLONG)
            return kInvalidFileHandle; // as Inspect: such a name cannot be there
        return posix::OpenFailure(errno);
    }
    detail::Holder holder = detail::Holder::None;
    const int fd = posix::ShareLikeWindows(opened, readOnly ? F_RDLCK : F_WRLCK, &holder);
    if (fd < 0)
        throw XMP_Error(kXMPErr_ExternalFailure, err::kOpenOther); // a sharing violation, as Open says
    return posix::RefuseFolder(fd);
}

FileHandle Folder::CreateNew(std::string_view name, const std::optional<FileAccess>& like) const
{
    const std::string sys = NameOrRaise(name, err::kCreateConvert);
    const int dir = static_cast<int>(descriptor_);
    // O_EXCL also refuses a link at the name (even a dangling one): nothing is created through it.
    const int created = ::openat(dir, sys.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                                 like ? 0600 : 0666);
    if (created < 0) {
        if (errno == EEXIST)
            throw XMP_Error(kXMPErr_InternalFailure, err::kCreateExists);
        if (errno == ENOSPC || errno == EDQUOT)
            throw XMP_Error(kXMPErr_DiskSpace, err::kCreateFailed);
        throw XMP_Error(kXMPErr_InternalFailure, err::kCreateFailed);
    }
    const int fd = posix::ShareLikeWindows(created, F_WRLCK, nullptr);
    if (fd < 0) {
        // Someone opened the new file by name before it was held: it is not ours to use.
        (void)::unlinkat(dir, sys.c_str(), 0);
        throw XMP_Error(kXMPErr_ExternalFailure, err::kOpenOther);
    }
    if (like)
        ApplyAccess(fd, *like);
    return static_cast<FileHandle>(fd);
}

void Folder::RenameOver(std::string_view from, std::string_view to) const
{
    const std::string a = NameOrRaise(from, err::kReplaceConvert);
    const std::string b = NameOrRaise(to, err::kReplaceConvert);
    const int dir = static_cast<int>(descriptor_);
    if (::renameat(dir, a.c_str(), dir, b.c_str()) != 0)
        throw XMP_Error(kXMPErr_ExternalFailure, err::kReplaceFailed);
}

void Folder::Delete(std::string_view name) const
{
    const std::string sys = NameOrRaise(name, err::kDeleteConvert);
    if (::unlinkat(static_cast<int>(descriptor_), sys.c_str(), 0) != 0 && errno != ENOENT)
        throw XMP_Error(kXMPErr_ExternalFailure, err::kDeleteFailed);
}

void Folder::Sync() const
{
    posix::SyncFolder(static_cast<int>(descriptor_), ".");
}

} // namespace Host_IO
