/*
 * Does the file work of a commit through Host_IO, with one object per open handle and a set of
 * calls that take paths. createNew and open pass their handle through WrapHandle, and the caller
 * gets back a CommitFile that owns it; ReadContent loads such a file whole under a size limit. The
 * code calls close() itself where a failed close has to be reported, since the destructor swallows
 * that failure. Records read by path meet stricter rules than a plain open: readWhole refuses
 * links, and readTrusted lets Host_IO decide with the media file's handle at hand.
 */
#include "update/CommitFiles.hpp"

#include "io/FileIdentity.hpp"
#include "io/Folder.hpp"
#include "io/Host_IO.hpp"
#include "io/ReadFailure.hpp"
#include "update/HostSidecarFile.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <algorithm>
#include <utility>

namespace XMP_PLUGIN {

namespace {

// Host_IO moves at most this much per call.
constexpr std::uint64_t kChunk = 1u << 30;

class HostCommitFile final : public CommitFile {
public:
    // With owns false the handle belongs to someone else: close() and the destructor then forget
    // it but leave it open.
    HostCommitFile(Host_IO::FileHandle handle, bool owns) : handle_(handle), owns_(owns) {}
    ~HostCommitFile() override
    {
        try {
            close();
        } catch (...) {
            // Only reached when close() was not called; the caller had a failure to report already.
        }
    }

    std::uint64_t size() override { return static_cast<std::uint64_t>(Host_IO::Length(handle_)); }

    // Fills the whole span or throws; a short read just makes the loop ask again for the rest.
    // Reading 2.5 GiB takes at least three calls, of 1, 1 and 0.5 GiB.
    void read(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        // Moves with each successful read, so a failure is reported where it happened: if the
        // third 1 GiB call fails, at is offset + 2 GiB, not offset.
        std::uint64_t at = offset;
        try {
            Host_IO::Seek(handle_, static_cast<std::int64_t>(offset), SeekMode::FromStart);
            while (!out.empty()) {
                const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(out.size(), kChunk));
                const std::uint32_t got = Host_IO::Read(handle_, out.data(), want);
                if (got == 0) break;
                out = out.subspan(got);
                at += got;
            }
        } catch (const XMP_Error& e) {
            throw Host_IO::ReadFailure(e.GetErrMsg(), at); // a failed read or seek, where it happened
        }
        // Reached with bytes still wanted only when a read returned 0, the end of the file. It
        // lies outside the try, so this error is not turned into a ReadFailure.
        if (!out.empty())
            throw XMP_Error(kXMPErr_ReadError, "the file ends before the bytes to be saved");
    }

    // The span advances by the count asked for, so this relies on Host_IO::Write to write the
    // whole chunk or throw. A failure part way leaves the earlier chunks written.
    void write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override
    {
        Host_IO::Seek(handle_, static_cast<std::int64_t>(offset), SeekMode::FromStart);
        while (!bytes.empty()) {
            const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes.size(), kChunk));
            Host_IO::Write(handle_, bytes.data(), count);
            bytes = bytes.subspan(count);
        }
    }

    void reserve(std::uint64_t length) override { Host_IO::Reserve(handle_, static_cast<std::int64_t>(length)); }
    void resize(std::uint64_t length) override { Host_IO::SetEOF(handle_, static_cast<std::int64_t>(length)); }
    void sync() override { Host_IO::Sync(handle_); }
    std::optional<Host_IO::FileAccess> access() override { return Host_IO::AccessOf(handle_); }

    void close() override
    {
        // The member is emptied before the handle is closed: if Host_IO::Close throws, the
        // destructor's own close() does not pass the same handle a second time.
        const Host_IO::FileHandle handle = std::exchange(handle_, Host_IO::kInvalidFileHandle);
        if (owns_)
            Host_IO::Close(handle);
    }

    Host_IO::FileIdentity identity() override { return Host_IO::IdentityOf(handle_); }
    std::uint32_t links() override { return Host_IO::LinkCount(handle_); }
    std::optional<std::string> readMarker(bool& supported) override { return Host_IO::ReadStoreMarker(handle_, supported); }
    bool writeMarker(std::string_view value) override { return Host_IO::WriteStoreMarker(handle_, value); }
    void removeMarker() override { Host_IO::RemoveStoreMarker(handle_); }
    void denyOthersWrite() override { Host_IO::DenyOthersWrite(handle_); }

    // For HandleOf, which needs the raw handle behind the interface; kInvalidFileHandle once
    // close() has run.
    Host_IO::FileHandle handle() const { return handle_; }

private:
    Host_IO::FileHandle handle_;
    bool owns_;
};

} // namespace

// The limit is checked before the string is allocated, so an oversized file costs no memory. The
// size is taken once: a file that shrinks before the read makes read() throw, and bytes appended
// later are not included. `shown` is the name used in error messages.
std::string ReadContent(CommitFile& file, std::uint64_t limit, const std::string& shown)
{
    const std::uint64_t size = file.size();
    if (size > limit)
        throw XMP_Error(kXMPErr_ExternalFailure, shown + " is too large");
    std::string content(static_cast<std::size_t>(size), '\0');
    try {
        file.read(0, std::span(reinterpret_cast<std::uint8_t*>(content.data()), content.size()));
    } catch (const XMP_Error& e) {
        // Which of the files of a store could not be read.
        if (Host_IO::IsReadFailure(e))
            throw XMP_Error(e.GetID(), shown + ": " + e.GetErrMsg());
        // Other errors, such as the file ending early, go on as they are, without the file's name.
        throw;
    }
    return content;
}

// The handle is not checked here; open, readWhole and readTrusted test for kInvalidFileHandle
// before they wrap one.
std::unique_ptr<CommitFile> WrapHandle(Host_IO::FileHandle handle, bool owns)
{
    return std::make_unique<HostCommitFile>(handle, owns);
}

// Gives kInvalidFileHandle for any other kind of CommitFile instead of throwing, so the caller
// must test the result, as readTrusted does. The handle stays owned by `file`.
Host_IO::FileHandle HandleOf(CommitFile& file)
{
    const auto* host = dynamic_cast<const HostCommitFile*>(&file);
    return host ? host->handle() : Host_IO::kInvalidFileHandle;
}

std::unique_ptr<CommitFile> HostCommitFiles::createNew(const std::string& path,
                                                      const std::optional<Host_IO::FileAccess>& like)
{
    // Used through the descriptor that created it: a name is never opened a second time, so
    // nothing put there meanwhile can be written instead.
    std::string name;
    // Holding splits the path: it returns the folder and puts the entry's name within it into
    // `name`.
    const Host_IO::Folder folder = Host_IO::Folder::Holding(path, name);
    std::unique_ptr<CommitFile> file = WrapHandle(folder.CreateNew(name, like), true);
    return file;
}

// Returns null when Host_IO::Open gives no handle. Host_IO::Open takes a read-only flag, hence the
// negation.
std::unique_ptr<CommitFile> HostCommitFiles::open(const std::string& path, bool forWriting)
{
    const Host_IO::FileHandle handle = Host_IO::Open(path, !forWriting);
    if (handle == Host_IO::kInvalidFileHandle)
        return nullptr;
    return WrapHandle(handle, true);
}

bool HostCommitFiles::exists(const std::string& path)
{
    // Unlike Host_IO::Exists, a file system that cannot say raises: a journal is never taken
    // for absent (or present) on a failed look.
    return Host_IO::GetFileMode(path) != Host_IO::FileMode::Absent;
}

// Returns nothing when the file is absent and throws when something other than a plain file has
// the name. A file larger than `limit` throws too, so a caller cannot mistake it for a missing
// one.
std::optional<std::string> HostCommitFiles::readWhole(const std::string& path, std::uint64_t limit)
{
    // Journals and backups are read only from plain files of their own: a link there is not
    // followed.
    std::string name;
    const Host_IO::Folder folder = Host_IO::Folder::Holding(path, name);
    const Host_IO::FolderEntry entry = folder.Inspect(name);
    if (entry.kind == Host_IO::FolderEntry::Kind::Absent)
        return std::nullopt;
    if (entry.kind == Host_IO::FolderEntry::Kind::Link)
        throw XMP_Error(kXMPErr_FilePathNotAFile, path + " is a symbolic link, not a plain file");
    if (entry.kind != Host_IO::FolderEntry::Kind::File)
        throw XMP_Error(kXMPErr_FilePathNotAFile, path + " is not a plain file");
    const Host_IO::FileHandle handle = folder.Open(name, true);
    // The entry can vanish between Inspect and Open; that counts as absent, just as if Inspect had
    // not found it.
    if (handle == Host_IO::kInvalidFileHandle)
        return std::nullopt;
    const std::unique_ptr<CommitFile> file = WrapHandle(handle, true);
    std::string content = ReadContent(*file, limit, path);
    // Closed here and not left to the destructor, so that a failed close reaches the caller.
    file->close();
    return content;
}

// An empty result has two meanings, told apart by `refusal`: ReadBackup in KeptBackup.cpp looks at
// that text first and takes an empty result without it as no record. The media must be a file
// opened through this class, because its handle goes to Host_IO with the path.
std::optional<CommitFiles::Record> HostCommitFiles::readTrusted(const std::string& path, CommitFile& media,
                                                                std::uint64_t limit, std::string& refusal)
{
    const Host_IO::FileHandle mediaHandle = HandleOf(media);
    if (mediaHandle == Host_IO::kInvalidFileHandle)
        throw XMP_Error(kXMPErr_InternalFailure, "the media file is not open through Host_IO");
    const Host_IO::FileHandle handle = Host_IO::OpenTrustedRecord(path, mediaHandle, refusal);
    if (handle == Host_IO::kInvalidFileHandle)
        return std::nullopt;
    const std::unique_ptr<CommitFile> file = WrapHandle(handle, true);
    Record record;
    // Identity, access and content are taken from the one open handle, so they describe the same
    // file even if the path is given to another one meanwhile.
    record.identity = file->identity();
    record.access = file->access();
    record.content = ReadContent(*file, limit, path);
    file->close();
    return record;
}

std::string HostCommitFiles::resolvedFolderOf(const std::string& path)
{
    return Host_IO::ResolvedFolderOf(path);
}

bool HostCommitFiles::isSymbolicLink(const std::string& path)
{
    return Host_IO::IsSymbolicLink(path);
}

// `from` takes the name `target`, replacing what is there; SettlePendingBackup calls syncFolderOf
// after it.
void HostCommitFiles::replace(const std::string& from, const std::string& target)
{
    Host_IO::RenameOver(from, target);
}

void HostCommitFiles::remove(const std::string& path)
{
    Host_IO::Delete(path);
}

void HostCommitFiles::syncFolderOf(const std::string& path)
{
    Host_IO::SyncFolderOf(path);
}

// The constructor resolves the path, so a link that is not followed throws here. A sidecar that
// does not exist yet still gives an object, through which it can be written.
std::unique_ptr<SidecarFile> HostCommitFiles::openSidecar(const std::string& path,
                                                         const std::optional<Host_IO::FileAccess>& mediaAccess)
{
    return std::make_unique<HostSidecarFile>(path, mediaAccess);
}

} // namespace XMP_PLUGIN
