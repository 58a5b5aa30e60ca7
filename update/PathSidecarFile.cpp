// The sidecar at its own path, through a CommitFiles' path operations: what a folder without
// links (the in-memory folder of the crash tests) offers.

#include "update/CommitFiles.hpp"

namespace XMP_PLUGIN {

namespace {

// Keeps no file open itself: each operation goes by name to files_, which is held by reference and
// must outlive this object. New content reaches path_ in two steps, writeTemp and then takeTemp,
// so a write that fails midway leaves the sidecar as it was.
class PathSidecarFile final : public SidecarFile {
public:
    PathSidecarFile(CommitFiles& files, const std::string& path)
        : files_(files), path_(path), temp_(path + std::string(kSidecarTempSuffix))
    {
    }

    const std::string& path() const override { return path_; }
    const std::string& tempPath() const override { return temp_; }
    std::optional<Host_IO::FileAccess> access() override { return std::nullopt; }
    std::optional<std::string> read(std::uint64_t limit) override { return files_.readWhole(path_, limit); }

    std::unique_ptr<CommitFile> openContent() override { return files_.open(path_, false); }

    void writeTemp(ByteSource& content) override
    {
        // A temporary file left by an earlier attempt is removed, so createNew finds the name
        // free.
        files_.remove(temp_);
        const std::unique_ptr<CommitFile> file = files_.createNew(temp_);
        WriteContent(*file, content);
        // The content is synced before takeTemp can give it the final name; otherwise a crash
        // could leave that name on incomplete bytes.
        file->sync();
        file->close();
    }

    void takeTemp() override { files_.replace(temp_, path_); }
    void removeTemp() override { files_.remove(temp_); }
    void remove() override { files_.remove(path_); }
    void syncFolder() override { files_.syncFolderOf(path_); }

private:
    CommitFiles& files_;
    std::string path_;
    std::string temp_;
};

} // namespace

// The access argument is ignored here, and the result refers back to this CommitFiles.
std::unique_ptr<SidecarFile> CommitFiles::openSidecar(const std::string& path, const std::optional<Host_IO::FileAccess>&)
{
    return std::make_unique<PathSidecarFile>(*this, path);
}

} // namespace XMP_PLUGIN
