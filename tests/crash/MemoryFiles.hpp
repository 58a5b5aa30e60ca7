#pragma once
// An in-memory folder for the commit of a store, in the manner of the crash-test file systems of
// embedded databases: it records every write, size change, sync, rename and removal, can fail
// any one of them on request, and can tell what a disk would hold if the power went after any
// recorded operation: written data survives only up to the file's last sync (the rest dropped,
// kept, or torn at sector size), and names only up to the folder's last sync.

#include "sdk/xmp/XMP_Error.hpp"
#include "update/CommitFiles.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mxfxmp::crash {

using Bytes = std::vector<std::uint8_t>;
// What the folder holds: file name (full path as the commit uses it) and content.
using FileSet = std::map<std::string, Bytes>;

Bytes ToBytes(std::string_view text);
std::string ToText(const Bytes& bytes);

struct FileOp {
    enum class Kind { Create, Write, Resize, Sync, Close, Replace, Remove, SyncFolder };
    Kind kind = Kind::Write;
    int file = -1;          // Create, Write, Resize, Sync, Close
    std::string name;       // Create, Replace (from), Remove
    std::string target;     // Replace
    std::uint64_t offset = 0; // Write: where; Resize: the new length
    Bytes bytes;            // Write
};

const char* KindName(FileOp::Kind kind);

class MemoryFiles final : public XMP_PLUGIN::CommitFiles {
public:
    explicit MemoryFiles(FileSet initial);

    // The access asked for is not modelled: the folder has no owners.
    std::unique_ptr<XMP_PLUGIN::CommitFile> createNew(const std::string& path,
                                                      const std::optional<Host_IO::FileAccess>& like = std::nullopt) override;
    std::unique_ptr<XMP_PLUGIN::CommitFile> open(const std::string& path, bool forWriting) override;
    bool exists(const std::string& path) override;
    std::optional<std::string> readWhole(const std::string& path, std::uint64_t limit) override;
    std::optional<Record> readTrusted(const std::string& path, XMP_PLUGIN::CommitFile& media, std::uint64_t limit,
                                      std::string& refusal) override;
    std::string resolvedFolderOf(const std::string& path) override;
    bool isSymbolicLink(const std::string& path) override;
    void replace(const std::string& from, const std::string& target) override;
    void remove(const std::string& path) override;
    void syncFolderOf(const std::string& path) override;

    // The operation with this number (counting from 0, every operation that could fail on a
    // disk: writes, size changes, syncs, closes, creations, renames, removals) raises `error`
    // and has no effect; with `andEveryLater`, so do all that follow (a disk that died).
    void failOperation(std::size_t number, XMP_Error error, bool andEveryLater = false);
    std::size_t operationsSoFar() const { return operations_; }

    FileSet current() const;
    const FileSet& initial() const { return initial_; }
    const std::vector<FileOp>& trace() const { return trace_; }

    // Used by the files it hands out.
    void record(FileOp op);
    std::uint64_t sizeOf(int file) const;
    Host_IO::FileIdentity identityOf(int file) const;
    void readFrom(int file, std::uint64_t offset, std::span<std::uint8_t> out) const;

private:
    FileSet initial_;
    std::vector<Bytes> contents_;     // by file number
    std::vector<std::string> births_; // by file number: the name it was made with
    std::map<std::string, int> names_;
    std::vector<FileOp> trace_;
    std::size_t operations_ = 0;
    std::optional<std::size_t> failAt_;
    bool failLater_ = false;
    std::optional<XMP_Error> failure_;
};

// What survives a power loss after the first `operations` entries of a trace.
struct PowerLoss {
    std::size_t operations = 0;
    enum class Data { Dropped, Kept, Torn } data = Data::Dropped; // writes since the file's last sync
    // Of the name changes since the folder's last sync, the first `namesKept` (all when larger);
    // or, when a mask is given, those whose bit is set (a file system that reorders them).
    std::size_t namesKept = 0;
    std::optional<std::uint32_t> namesMask;
    std::uint32_t seed = 1; // which sectors of a torn write survive
};

inline constexpr std::uint64_t kSectorSize = 512;

FileSet AfterPowerLoss(const FileSet& initial, std::span<const FileOp> trace, const PowerLoss& loss);

// Every power loss worth trying on a trace: after each operation, each way of losing data, with
// none, some and all of the pending name changes. `thorough` adds more seeds, every prefix and
// every subset of up to 5 pending name changes.
std::vector<PowerLoss> PowerLossesOf(std::span<const FileOp> trace, bool thorough);

std::string Describe(const PowerLoss& loss, std::span<const FileOp> trace);

// "name: size bytes, checksum" per file, for failure messages that can be read.
std::string Summary(const FileSet& files);

} // namespace mxfxmp::crash
