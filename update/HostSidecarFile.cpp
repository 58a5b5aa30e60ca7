/*
 * Finds the file a sidecar path really leads to, once, at construction, and then does all reading,
 * replacing and deleting on that folder and name. Resolve walks the links and records the owner
 * the file must have; RequireOwner checks that owner again on each handle that open() returns. A
 * new content is stored in steps the caller runs in order: writeTemp, takeTemp, then syncFolder,
 * with removeTemp to drop a temporary file that is not taken.
 */
#include "update/HostSidecarFile.hpp"

#include "sdk/xmp/XMP_Error.hpp"

#include <string_view>

namespace XMP_PLUGIN {

namespace {

using Host_IO::Folder;
using Host_IO::FolderEntry;

// Links on the way from the sidecar to its file; more is a loop, or nothing a user would make.
constexpr int kMaxLinks = 8;

std::string User(std::uint32_t id)
{
    return "user " + std::to_string(id);
}

// Does not return, and Resolve counts on that: after a failed check it would otherwise go on to
// read an access value that is not there.
[[noreturn]] void NotFollowed(const std::string& sidecar, const std::string& why)
{
    throw XMP_Error(kXMPErr_ExternalFailure, sidecar + " is a symbolic link that is not followed: " + why);
}

} // namespace

// Where Resolve ended up. It is declared publicly in the class so that the free function Resolve
// can return it.
struct HostSidecarFile::Place {
    Folder folder;
    std::string name;
    // Empty when the path was no link; otherwise the media file's owner.
    std::optional<std::uint32_t> owner;
};

namespace {

// Each pass inspects one name: a link moves folder and name on to its target, anything else ends
// the walk. `owner` is set only after a link was followed, so it also tells the cases below
// whether the name came from the caller or from a link.
HostSidecarFile::Place Resolve(const std::string& path, const std::optional<Host_IO::FileAccess>& media)
{
    std::string name;
    Folder folder = Folder::Holding(path, name);
    std::optional<std::uint32_t> owner;
    for (int links = 0;; ++links) {
        const FolderEntry entry = folder.Inspect(name);
        const std::string here = folder.PathOf(name);
        switch (entry.kind) {
        case FolderEntry::Kind::Absent:
            // A sidecar that is simply missing is fine, as it may be about to be created; a link
            // to nothing is refused.
            if (owner)
                NotFollowed(path, "its target " + here + " does not exist");
            return {std::move(folder), std::move(name), owner};
        case FolderEntry::Kind::File:
            // Only a file reached through a link must match the owner; a plain sidecar is accepted
            // whoever owns it. Unknown ownership counts as a mismatch.
            if (owner && (!entry.access || entry.access->owner != *owner))
                NotFollowed(path, "its target " + here + " belongs to " + User(entry.access ? entry.access->owner : 0) +
                                      ", the MXF file to " + User(*owner));
            return {std::move(folder), std::move(name), owner};
        case FolderEntry::Kind::Folder:
        case FolderEntry::Kind::Other:
            if (owner)
                NotFollowed(path, "its target " + here + " is not a plain file");
            throw XMP_Error(kXMPErr_FilePathNotAFile, "New_XMPFiles_IO, path must be a file or not exist");
        case FolderEntry::Kind::Link:
            break;
        }
        if (!entry.access)
            NotFollowed(path, "this system keeps no owner with files, so no link is followed");
        if (!media)
            NotFollowed(path, "the MXF file is not there to say whose links may be followed");
        // Checked for each link before its text is read, so one link of another user anywhere in
        // the chain stops the walk.
        if (entry.access->owner != media->owner)
            NotFollowed(path, (links == 0 ? std::string("the link") : "the link " + here) + " belongs to " +
                                  User(entry.access->owner) + ", the MXF file to " + User(media->owner));
        // `links` counts the links already followed: with kMaxLinks at 8, eight are followed and a
        // ninth is refused.
        if (links == kMaxLinks)
            NotFollowed(path, "it leads through more than " + std::to_string(kMaxLinks) + " links");
        owner = media->owner;
        const std::string text = folder.LinkText(name);
        // A relative link is resolved from the folder that holds it.
        const std::string next = !text.empty() && text.front() == '/' ? text : folder.PathOf(text);
        folder = Folder::Holding(next, name);
        // Such a target names a folder or nothing at all, not an entry that could be inspected in
        // the next pass.
        if (name.empty() || name == "." || name == "..")
            NotFollowed(path, "its target " + next + " is not a plain file");
    }
}

} // namespace

// Resolve runs before any member is built, so a refused link leaves no object behind.
HostSidecarFile::HostSidecarFile(const std::string& path, const std::optional<Host_IO::FileAccess>& mediaAccess)
    : HostSidecarFile(Resolve(path, mediaAccess))
{
}

// Members are initialised in the order the class declares them, and these build on each other:
// tempName_ needs name_, and both shown paths need folder_ and a name. Keep the declarations in
// this order.
HostSidecarFile::HostSidecarFile(Place place)
    : folder_(std::move(place.folder)),
      name_(std::move(place.name)),
      tempName_(name_ + std::string(kSidecarTempSuffix)),
      shown_(folder_.PathOf(name_)),
      tempShown_(folder_.PathOf(tempName_)),
      owner_(place.owner)
{
}

// Closes the handle before it throws, so open() need not clean up. It asks the open handle rather
// than the name, which catches a file swapped in after Resolve looked.
void HostSidecarFile::RequireOwner(const Host_IO::FileHandle handle)
{
    if (!owner_)
        return;
    const std::optional<Host_IO::FileAccess> now = Host_IO::AccessOf(handle);
    if (!now || now->owner != *owner_) {
        Host_IO::Close(handle);
        throw XMP_Error(kXMPErr_ExternalFailure,
                        shown_ + ", the target of the sidecar's link, changed hands while it was opened; it is not used");
    }
}

// Looks afresh at each call; nothing when the name is absent or no longer a plain file.
std::optional<Host_IO::FileAccess> HostSidecarFile::access()
{
    const FolderEntry entry = folder_.Inspect(name_);
    if (entry.kind != FolderEntry::Kind::File)
        return std::nullopt;
    return entry.access;
}

Host_IO::FileHandle HostSidecarFile::open(bool readOnly)
{
    const Host_IO::FileHandle handle = folder_.Open(name_, readOnly);
    if (handle != Host_IO::kInvalidFileHandle)
        RequireOwner(handle);
    return handle;
}

// Nothing when there is no sidecar, which differs from an empty string for an empty one.
std::optional<std::string> HostSidecarFile::read(std::uint64_t limit)
{
    const std::unique_ptr<CommitFile> file = openContent();
    if (!file)
        return std::nullopt;
    std::string content = ReadContent(*file, limit, shown_);
    file->close();
    return content;
}

std::unique_ptr<CommitFile> HostSidecarFile::openContent()
{
    const Host_IO::FileHandle handle = open(true);
    if (handle == Host_IO::kInvalidFileHandle)
        return nullptr;
    return WrapHandle(handle, true);
}

void HostSidecarFile::writeTemp(ByteSource& content)
{
    // A temporary file left by an earlier attempt would be in the way of creating a new one.
    folder_.Delete(tempName_);
    // The new file is created with the present sidecar's access as its model, or with none when
    // there is no sidecar yet.
    const std::unique_ptr<CommitFile> file = WrapHandle(folder_.CreateNew(tempName_, access()), true);
    WriteContent(*file, content);
    // Synced before takeTemp renames it, so the sidecar's name is not given to content that has
    // yet to reach the disk.
    file->sync();
    file->close();
}

// Both names lie in the resolved folder, so a link that led here stays and now leads to the new
// content.
void HostSidecarFile::takeTemp()
{
    folder_.RenameOver(tempName_, name_);
}

void HostSidecarFile::removeTemp()
{
    folder_.Delete(tempName_);
}

// Through a link this deletes the file it leads to, not the link.
void HostSidecarFile::remove()
{
    folder_.Delete(name_);
}

void HostSidecarFile::syncFolder()
{
    folder_.Sync();
}

} // namespace XMP_PLUGIN
