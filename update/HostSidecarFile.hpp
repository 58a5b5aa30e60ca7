#pragma once
// The sidecar of a media file on Host_IO's folders. A sidecar that is a symbolic link is followed
// only when every link on the way and the plain file it ends at belong to the media file's owner:
// then that file is read and replaced beside itself, and the link stays a link. Any other link is
// refused, naming why, before anything is read or written, so that a link planted beside a file
// cannot make a user (root above all) read or replace a file of another. Every name is used
// through the folder that holds it (Host_IO::Folder), never through a link at the name itself.

#include "io/Folder.hpp"
#include "update/CommitFiles.hpp"

#include <memory>
#include <optional>
#include <string>

namespace XMP_PLUGIN {

class HostSidecarFile final : public SidecarFile {
public:
    // Raises XMP_Error 11 naming the link and why it is not followed.
    HostSidecarFile(const std::string& path, const std::optional<Host_IO::FileAccess>& mediaAccess);

    const std::string& path() const override { return shown_; }
    const std::string& tempPath() const override { return tempShown_; }
    std::optional<Host_IO::FileAccess> access() override;
    std::optional<std::string> read(std::uint64_t limit) override;
    std::unique_ptr<CommitFile> openContent() override;
    void writeTemp(ByteSource& content) override;
    void takeTemp() override;
    void removeTemp() override;
    void remove() override;
    void syncFolder() override;

    // The sidecar's file opened for a reader (with Host_IO::Open's sharing); kInvalidFileHandle
    // when there is none.
    Host_IO::FileHandle open(bool readOnly);
    // Whether the sidecar is the target of a link.
    bool throughLink() const noexcept { return owner_.has_value(); }

    struct Place;

private:
    explicit HostSidecarFile(Place place);
    void RequireOwner(const Host_IO::FileHandle handle);

    Host_IO::Folder folder_;
    std::string name_;
    std::string tempName_;
    std::string shown_;
    std::string tempShown_;
    std::optional<std::uint32_t> owner_; // when reached through a link: whose the file must be
};

} // namespace XMP_PLUGIN
