#pragma once
// The file operations a crash-safe store is made of, behind one interface: Host_IO in the
// product, a recording in-memory file system in the crash tests (which replay power losses at
// every step). Failures raise XMP_Error, as Host_IO does.

#include "io/FileIdentity.hpp"
#include "io/Host_IO.hpp"
#include "update/ByteSource.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

// A sidecar larger than this is not read (the handler refuses it as well).
inline constexpr std::uint64_t kMaxSidecarBytes = 0x40000000;

// Appended to the name of a sidecar's file for the temporary file that replaces it.
inline constexpr std::string_view kSidecarTempSuffix = ".mxfxmp-new";

// An open file: positioned reads and writes, size changes and a sync.
class CommitFile {
public:
    virtual ~CommitFile() = default;
    virtual std::uint64_t size() = 0;
    // Exactly out.size() bytes at offset; fewer raise.
    virtual void read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
    virtual void write(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    // Grows to `length` with the space reserved; never shrinks.
    virtual void reserve(std::uint64_t length) = 0;
    // Cuts or extends to `length`.
    virtual void resize(std::uint64_t length) = 0;
    virtual void sync() = 0;
    // Releases the file, raising when the system reports a failure.
    virtual void close() = 0;

    // Who the file is, whatever its name, and how many names it has.
    virtual Host_IO::FileIdentity identity() = 0;
    virtual std::uint32_t links() = 0;
    // The marker of a store under way, kept on the file itself (see io/FileIdentity.hpp).
    virtual std::optional<std::string> readMarker(bool& supported) = 0;
    virtual bool writeMarker(std::string_view value) = 0;
    virtual void removeMarker() = 0;
    // Takes group's and others' write permission off (what the umask let through on creation).
    virtual void denyOthersWrite() = 0;
    // Who may use it (POSIX owner, group and permission bits); none where the platform keeps
    // no such thing with the file.
    virtual std::optional<Host_IO::FileAccess> access() { return std::nullopt; }
};

// The sidecar as a store reads and replaces it. Its content lives in one plain file: the sidecar
// itself or, where the sidecar is a symbolic link that may be followed, the link's target (the
// link stays a link). New content is written to a temporary file beside that file, with that
// file's access, and renamed over it.
class SidecarFile {
public:
    virtual ~SidecarFile() = default;
    // The file that holds the content, as messages name it.
    virtual const std::string& path() const = 0;
    // The temporary file beside it.
    virtual const std::string& tempPath() const = 0;
    // Who may read the content now; none when there is no sidecar or the platform keeps no
    // access with files.
    virtual std::optional<Host_IO::FileAccess> access() = 0;
    // The content now, none when there is no sidecar; raises above `limit` bytes.
    virtual std::optional<std::string> read(std::uint64_t limit) = 0;
    // The file that holds the content, open for reading (to be read in pieces); none when there
    // is no sidecar.
    virtual std::unique_ptr<CommitFile> openContent() = 0;
    // A new temporary file with exactly what `content` produces, synced and closed (one left by
    // an interrupted store is replaced).
    virtual void writeTemp(ByteSource& content) = 0;
    // The sidecar becomes the temporary file, in one step.
    virtual void takeTemp() = 0;
    // A missing file is not an error.
    virtual void removeTemp() = 0;
    virtual void remove() = 0;
    // The names changed beside the sidecar's file are on the disk afterwards.
    virtual void syncFolder() = 0;
};

// Names in folders.
class CommitFiles {
public:
    virtual ~CommitFiles() = default;
    // A new empty file, opened for writing through the call that created it; raises when
    // something is already there (a link included). With `like`, the file gets that access as
    // far as the process may give it (Host_IO::Folder::CreateNew).
    virtual std::unique_ptr<CommitFile> createNew(const std::string& path,
                                                  const std::optional<Host_IO::FileAccess>& like = std::nullopt) = 0;
    // None when nothing is there.
    virtual std::unique_ptr<CommitFile> open(const std::string& path, bool forWriting) = 0;
    virtual bool exists(const std::string& path) = 0;
    // A plain file's whole content, none when nothing is there; raises above `limit` bytes or
    // when something other than a plain file is there.
    virtual std::optional<std::string> readWhole(const std::string& path, std::uint64_t limit) = 0;
    // A record that may steer writes to `media` (a journal, a backup): its content and who it is,
    // none when nothing is there. When it is not one that may be trusted (a link, another
    // owner's, see Host_IO::OpenTrustedRecord), `refusal` says why and nothing is read.
    struct Record {
        std::string content;
        Host_IO::FileIdentity identity;
        std::optional<Host_IO::FileAccess> access; // who may read it (see CommitFile::access)
    };
    virtual std::optional<Record> readTrusted(const std::string& path, CommitFile& media, std::uint64_t limit,
                                              std::string& refusal) = 0;
    // The folder holding `path`, absolute and resolved, with a separator at its end.
    virtual std::string resolvedFolderOf(const std::string& path) = 0;
    virtual bool isSymbolicLink(const std::string& path) = 0;
    // `target` becomes the file at `from` in one step, replacing what was there.
    virtual void replace(const std::string& from, const std::string& target) = 0;
    // A missing file is not an error.
    virtual void remove(const std::string& path) = 0;
    // The names created, replaced and removed beside `path` are on the disk afterwards.
    virtual void syncFolderOf(const std::string& path) = 0;
    // The sidecar at `path` of a media file with `mediaAccess` (none: unknown). This one takes
    // the sidecar at its own path through the operations above (a folder without links); Host_IO's
    // follows a link only when the link and its target belong to the media file's owner, and
    // raises XMP_Error naming why for any other.
    virtual std::unique_ptr<SidecarFile> openSidecar(const std::string& path,
                                                     const std::optional<Host_IO::FileAccess>& mediaAccess);
};

// Host_IO's files. The media file of a session is used through the session's own handle.
class HostCommitFiles final : public CommitFiles {
public:
    std::unique_ptr<CommitFile> createNew(const std::string& path,
                                          const std::optional<Host_IO::FileAccess>& like = std::nullopt) override;
    std::unique_ptr<CommitFile> open(const std::string& path, bool forWriting) override;
    bool exists(const std::string& path) override;
    std::optional<std::string> readWhole(const std::string& path, std::uint64_t limit) override;
    std::optional<Record> readTrusted(const std::string& path, CommitFile& media, std::uint64_t limit,
                                      std::string& refusal) override;
    std::string resolvedFolderOf(const std::string& path) override;
    bool isSymbolicLink(const std::string& path) override;
    void replace(const std::string& from, const std::string& target) override;
    void remove(const std::string& path) override;
    void syncFolderOf(const std::string& path) override;
    std::unique_ptr<SidecarFile> openSidecar(const std::string& path,
                                             const std::optional<Host_IO::FileAccess>& mediaAccess) override;
};

// The whole content of an open file; raises naming `shown` above `limit` bytes.
std::string ReadContent(CommitFile& file, std::uint64_t limit, const std::string& shown);

// A Host_IO handle as a CommitFile. With `owns` false the handle stays the caller's: close()
// and the destructor leave it open.
std::unique_ptr<CommitFile> WrapHandle(Host_IO::FileHandle handle, bool owns);
// The handle of a CommitFile made by WrapHandle or HostCommitFiles; kInvalidFileHandle for others.
Host_IO::FileHandle HandleOf(CommitFile& file);

} // namespace XMP_PLUGIN
