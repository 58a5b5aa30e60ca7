#pragma once
// A folder held open for a series of operations on names in it: what a file that is replaced by
// renames (a new file beside it, then renamed over it) is made of. On POSIX every operation goes
// through the folder's own descriptor (openat, renameat, ...), so all of them meet the same folder
// even when a name on the path to it is replaced meanwhile, and none follows a link at the name
// itself. Windows has no such calls for these operations: there they go by path, and a link (a
// reparse point) at the name is reported, never opened through.

#include "io/Host_IO.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Host_IO {

// What a name in a folder is: the entry itself, not what a link there points to.
struct FolderEntry {
    enum class Kind { Absent, File, Folder, Link, Other };
    Kind kind = Kind::Absent;
    std::optional<FileAccess> access; // POSIX; a link's own owner for a link
};

class Folder {
public:
    // The folder that holds `path` (".", when it names no folder), with the last component of
    // `path` in `name`. Raises when the folder cannot be opened.
    static Folder Holding(std::string_view path, std::string& name);

    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The path of `name` in this folder, as messages show it.
    std::string PathOf(std::string_view name) const;
    FolderEntry Inspect(std::string_view name) const;
    // The text of the symbolic link at `name`; raises when it is none or cannot be read.
    std::string LinkText(std::string_view name) const;
    // Opens the file at `name` with the sharing of Host_IO::Open; kInvalidFileHandle when nothing
    // is there. Never through a link: a link at `name` raises kOpenLink.
    FileHandle Open(std::string_view name, bool readOnly) const;
    // A new file at `name`, where nothing may be (not even a link), opened read-write and held as
    // a read-write Open holds it. With `like`, its permission bits, and its owner and group where
    // this process may give files away (root), are set through the new descriptor; group bits go
    // when the file cannot have that group. Without it the system's defaults apply.
    FileHandle CreateNew(std::string_view name, const std::optional<FileAccess>& like) const;
    // `to` becomes the file at `from`, in one step, replacing what was there (a link itself).
    void RenameOver(std::string_view from, std::string_view to) const;
    // A missing name is not an error; a link is removed itself.
    void Delete(std::string_view name) const;
    // The names changed in the folder are on the disk afterwards (nothing to do on Windows).
    void Sync() const;

private:
    Folder(std::string prefix, std::intptr_t descriptor) : prefix_(std::move(prefix)), descriptor_(descriptor) {}

    std::string prefix_;            // the path as given up to its last separator (included)
    std::intptr_t descriptor_ = -1; // POSIX only
};

} // namespace Host_IO
