/*
 * Keeps a folder of files in memory, records every change to it as a FileOp, and works out what a
 * disk could hold if power failed partway through. Changes made through MemoryFiles or its
 * MemoryFile handles all pass through record, which numbers them, can make them fail, applies them
 * and appends them to the trace. PowerLossesOf lists the losses worth trying for a trace, and
 * AfterPowerLoss replays the trace up to one of them. Both sides apply operations with ApplyData
 * and ApplyName and refer to a file by the same index, so the live folder and the rebuilt one
 * agree.
 */
#include "tests/crash/MemoryFiles.hpp"

#include "sdk/mxf_binaryloader/BinaryFormat.hpp"

#include "update/UpdateJournal.hpp"

#include <algorithm>
#include <random>

namespace mxfxmp::crash {

using XMP_PLUGIN::CommitFile;

Bytes ToBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

std::string ToText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

const char* KindName(FileOp::Kind kind)
{
    switch (kind) {
    case FileOp::Kind::Create: return "create";
    case FileOp::Kind::Write: return "write";
    case FileOp::Kind::Resize: return "resize";
    case FileOp::Kind::Sync: return "sync";
    case FileOp::Kind::Close: return "close";
    case FileOp::Kind::Replace: return "rename";
    case FileOp::Kind::Remove: return "remove";
    case FileOp::Kind::SyncFolder: return "folder sync";
    }
    return "?";
}

namespace {

// Applies a Write or Resize and ignores other kinds. A write past the end first grows the content
// with zero bytes: 3 bytes written at offset 6 of a 4-byte file give 9 bytes, with zeros at 4 and
// 5.
void ApplyData(Bytes& content, const FileOp& op)
{
    if (op.kind == FileOp::Kind::Resize) {
        content.resize(static_cast<std::size_t>(op.offset));
    } else if (op.kind == FileOp::Kind::Write) {
        const std::size_t end = static_cast<std::size_t>(op.offset) + op.bytes.size();
        if (content.size() < end)
            content.resize(end);
        std::copy(op.bytes.begin(), op.bytes.end(), content.begin() + static_cast<std::ptrdiff_t>(op.offset));
    }
}

// Changes only which name leads to which file index; contents stay where they are.
void ApplyName(std::map<std::string, int>& names, const FileOp& op)
{
    if (op.kind == FileOp::Kind::Create) {
        names[op.name] = op.file;
    } else if (op.kind == FileOp::Kind::Replace) {
        const auto from = names.find(op.name);
        // In a replay the creation of the source may have been lost while its rename was kept, so
        // a missing source must do nothing.
        if (from == names.end())
            return;
        // Copied out first, because erase invalidates the iterator. The assignment below then
        // takes the target name away from any file that had it.
        const int file = from->second;
        names.erase(from);
        names[op.target] = file;
    } else if (op.kind == FileOp::Kind::Remove) {
        names.erase(op.name);
    }
}

bool ChangesName(FileOp::Kind kind)
{
    return kind == FileOp::Kind::Create || kind == FileOp::Kind::Replace || kind == FileOp::Kind::Remove;
}

bool ChangesData(FileOp::Kind kind)
{
    return kind == FileOp::Kind::Write || kind == FileOp::Kind::Resize;
}

// A handle on one file by index, not by name, so it keeps reaching the same content after the name
// is replaced or removed. It holds a reference to the MemoryFiles, which must outlive it.
class MemoryFile final : public CommitFile {
public:
    MemoryFile(MemoryFiles& files, int file, bool writable) : files_(files), file_(file), writable_(writable) {}

    std::uint64_t size() override { return files_.sizeOf(file_); }
    void read(std::uint64_t offset, std::span<std::uint8_t> out) override { files_.readFrom(file_, offset, out); }
    void write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override
    {
        RequireWritable();
        // The operation owns a copy of the bytes, since the caller's buffer may be gone when the
        // trace is replayed.
        FileOp op{FileOp::Kind::Write, file_, {}, {}, offset, Bytes(bytes.begin(), bytes.end())};
        files_.record(std::move(op));
    }
    void reserve(std::uint64_t length) override
    {
        RequireWritable();
        // Only growth is recorded: a file already long enough is not cut and no operation number
        // is used up.
        if (length > size())
            files_.record({FileOp::Kind::Resize, file_, {}, {}, length, {}});
    }
    void resize(std::uint64_t length) override
    {
        RequireWritable();
        files_.record({FileOp::Kind::Resize, file_, {}, {}, length, {}});
    }
    void sync() override { files_.record({FileOp::Kind::Sync, file_, {}, {}, 0, {}}); }
    void close() override
    {
        // A second close records nothing. closed_ is set only after record returns, so a close
        // made to fail can be tried again.
        if (closed_)
            return;
        files_.record({FileOp::Kind::Close, file_, {}, {}, 0, {}});
        closed_ = true;
    }
    Host_IO::FileIdentity identity() override { return files_.identityOf(file_); }
    std::uint32_t links() override { return 1; }
    // A folder of names only: no markers, so the journal beside the name is the only one.
    std::optional<std::string> readMarker(bool& supported) override
    {
        supported = false;
        return std::nullopt;
    }
    bool writeMarker(std::string_view) override { return false; }
    void removeMarker() override {}
    void denyOthersWrite() override {}

private:
    void RequireWritable() const
    {
        if (!writable_)
            throw XMP_Error(kXMPErr_FilePermission, "opened read-only");
    }

    MemoryFiles& files_;
    int file_;
    bool writable_;
    bool closed_ = false;
};

} // namespace

// Numbers the initial files in the order of the set, which AfterPowerLoss repeats, so an index in
// the trace means the same file in both. contents_ and births_ grow together and share that index.
// The initial files leave no operations in the trace.
MemoryFiles::MemoryFiles(FileSet initial) : initial_(std::move(initial))
{
    for (const auto& [name, content] : initial_) {
        names_[name] = static_cast<int>(contents_.size());
        contents_.push_back(content);
        births_.push_back(name);
    }
}

Host_IO::FileIdentity MemoryFiles::identityOf(int file) const
{
    // Named after the file's first name, so that the same file has the same identity in the
    // folder rebuilt after a power loss.
    const std::string& birth = births_.at(static_cast<std::size_t>(file));
    return {Host_IO::FileIdentity::Kind::Posix, 1, std::hash<std::string>{}(birth)};
}

// The one way in for changes. Numbers count from 0, and a failing operation uses one up too, but
// it throws before anything is changed or traced.
void MemoryFiles::record(FileOp op)
{
    const std::size_t number = operations_++;
    // With failAt_ at 3, operation 3 throws and 4 succeeds, unless failLater_ is set, when 4 and
    // all after it throw as well.
    if (failAt_ && (*failAt_ == number || (failLater_ && number > *failAt_)))
        throw *failure_;
    if (op.kind == FileOp::Kind::Create) {
        // The new content lands at the index the operation carries only because createNew took the
        // size of contents_ just before.
        contents_.emplace_back();
        births_.push_back(op.name);
    }
    if (ChangesData(op.kind))
        ApplyData(contents_.at(static_cast<std::size_t>(op.file)), op);
    ApplyName(names_, op);
    // Must come last, as the operation is moved from here.
    trace_.push_back(std::move(op));
}

std::uint64_t MemoryFiles::sizeOf(int file) const
{
    return contents_.at(static_cast<std::size_t>(file)).size();
}

void MemoryFiles::readFrom(int file, std::uint64_t offset, std::span<std::uint8_t> out) const
{
    const Bytes& content = contents_.at(static_cast<std::size_t>(file));
    // The offset is checked first so that the subtraction cannot wrap below zero. For 10 bytes, a
    // read of 3 at offset 8 throws, as only 2 remain; there are no short reads.
    if (offset > content.size() || out.size() > content.size() - offset)
        throw XMP_Error(kXMPErr_ReadError, "read past the end of the file");
    std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
}

std::unique_ptr<CommitFile> MemoryFiles::createNew(const std::string& path, const std::optional<Host_IO::FileAccess>&)
{
    // Refused before anything is recorded, so a clash of names uses no operation number.
    if (names_.count(path))
        throw XMP_Error(kXMPErr_InternalFailure, "Host_IO::Create, path exists");
    const int file = static_cast<int>(contents_.size());
    record({FileOp::Kind::Create, file, path, {}, 0, {}});
    return std::make_unique<MemoryFile>(*this, file, true);
}

// A missing file gives a null pointer rather than an exception. Opening is not recorded, so it
// cannot be made to fail by number.
std::unique_ptr<CommitFile> MemoryFiles::open(const std::string& path, bool forWriting)
{
    const auto it = names_.find(path);
    if (it == names_.end())
        return nullptr;
    return std::make_unique<MemoryFile>(*this, it->second, forWriting);
}

bool MemoryFiles::exists(const std::string& path)
{
    return names_.count(path) != 0;
}

// A missing file gives nothing, while one longer than `limit` throws; exactly `limit` bytes are
// still accepted.
std::optional<std::string> MemoryFiles::readWhole(const std::string& path, std::uint64_t limit)
{
    const auto it = names_.find(path);
    if (it == names_.end())
        return std::nullopt;
    const Bytes& content = contents_.at(static_cast<std::size_t>(it->second));
    if (content.size() > limit)
        throw XMP_Error(kXMPErr_ExternalFailure, path + " is too large");
    return ToText(content);
}

// `refusal` is left empty in every case, so a missing file is told only by the empty result.
std::optional<XMP_PLUGIN::CommitFiles::Record> MemoryFiles::readTrusted(const std::string& path, XMP_PLUGIN::CommitFile&,
                                                                        std::uint64_t limit, std::string& refusal)
{
    refusal.clear();
    const std::optional<std::string> content = readWhole(path, limit);
    if (!content)
        return std::nullopt;
    return Record{*content, identityOf(names_.at(path)), std::nullopt};
}

std::string MemoryFiles::resolvedFolderOf(const std::string& path)
{
    // Keeps the final slash: "a/b.mxf" gives "a/". Without a slash, find_last_of returns npos,
    // adding 1 wraps to 0, and the result is empty.
    return path.substr(0, path.find_last_of('/') + 1);
}

bool MemoryFiles::isSymbolicLink(const std::string&)
{
    return false;
}

void MemoryFiles::replace(const std::string& from, const std::string& target)
{
    if (!names_.count(from))
        throw XMP_Error(kXMPErr_ExternalFailure, "Host_IO::RenameOver, MoveFileExW failure");
    record({FileOp::Kind::Replace, -1, from, target, 0, {}});
}

void MemoryFiles::remove(const std::string& path)
{
    // Recorded even when no such name exists; it then changes nothing but still takes a number.
    record({FileOp::Kind::Remove, -1, path, {}, 0, {}});
}

// The path is ignored because all names count as one folder, so a sync makes every pending name
// change durable.
void MemoryFiles::syncFolderOf(const std::string&)
{
    record({FileOp::Kind::SyncFolder, -1, {}, {}, 0, {}});
}

// `number` counts from the first operation ever recorded, not from this call. A number already
// passed has an effect only with `andEveryLater`.
void MemoryFiles::failOperation(std::size_t number, XMP_Error error, bool andEveryLater)
{
    failAt_ = number;
    failLater_ = andEveryLater;
    failure_ = std::move(error);
}

// The folder as a running program sees it, synced or not. Contents that no name leads to any more
// are left out.
FileSet MemoryFiles::current() const
{
    FileSet files;
    for (const auto& [name, file] : names_)
        files[name] = contents_.at(static_cast<std::size_t>(file));
    return files;
}

// Replays the first `loss.operations` entries, tracking for data and for names both what is
// durable and what is still pending. It then decides which pending name changes survived, and
// last, for each surviving name, how much of its file's unsynced data did. `initial` must be the
// set the trace was recorded from, or the indexes point to other files.
FileSet AfterPowerLoss(const FileSet& initial, std::span<const FileOp> trace, const PowerLoss& loss)
{
    struct Node {
        Bytes durable;
        Bytes current;
        std::vector<const FileOp*> pending; // data changes since the last sync
    };
    std::vector<Node> nodes;
    std::map<std::string, int> names;
    for (const auto& [name, content] : initial) {
        names[name] = static_cast<int>(nodes.size());
        nodes.push_back({content, content, {}});
    }
    std::map<std::string, int> durableNames = names;
    std::vector<const FileOp*> pendingNames;

    const std::size_t count = std::min(loss.operations, trace.size());
    for (const FileOp& op : trace.first(count)) {
        // A new file starts with empty durable content, so its name can survive a loss while its
        // data does not.
        if (op.kind == FileOp::Kind::Create)
            nodes.resize(std::max<std::size_t>(nodes.size(), static_cast<std::size_t>(op.file) + 1));
        if (ChangesData(op.kind)) {
            Node& node = nodes.at(static_cast<std::size_t>(op.file));
            ApplyData(node.current, op);
            node.pending.push_back(&op);
        } else if (op.kind == FileOp::Kind::Sync) {
            Node& node = nodes.at(static_cast<std::size_t>(op.file));
            // Syncing a file secures its data but not its name, which stays pending until the
            // folder is synced.
            node.durable = node.current;
            node.pending.clear();
        } else if (ChangesName(op.kind)) {
            ApplyName(names, op);
            pendingNames.push_back(&op);
        } else if (op.kind == FileOp::Kind::SyncFolder) {
            durableNames = names;
            pendingNames.clear();
        }
    }

    std::map<std::string, int> survived = durableNames;
    for (std::size_t i = 0; i < pendingNames.size(); ++i) {
        // A mask picks changes one by one: 5, binary 101, keeps the first and third and loses the
        // second. Without one, the first `namesKept` survive. Changes past the 32nd have no bit
        // and are lost under a mask.
        const bool kept = loss.namesMask ? i < 32 && ((*loss.namesMask >> i) & 1u) != 0 : i < loss.namesKept;
        if (kept)
            ApplyName(survived, *pendingNames[i]);
    }

    // A fixed seed gives the same torn result on every run, so a failing loss can be repeated.
    std::mt19937 random(loss.seed);
    FileSet result;
    for (const auto& [name, file] : survived) {
        const Node& node = nodes.at(static_cast<std::size_t>(file));
        Bytes content = node.durable;
        const std::size_t pending = node.pending.size();
        if (loss.data == PowerLoss::Data::Kept) {
            for (const FileOp* op : node.pending)
                ApplyData(content, *op);
        } else if (loss.data == PowerLoss::Data::Torn && pending > 0) {
            // The first half reached the disk; of the next write only some sectors did.
            for (std::size_t i = 0; i < pending / 2; ++i)
                ApplyData(content, *node.pending[i]);
            const FileOp& torn = *node.pending[pending / 2];
            if (torn.kind == FileOp::Kind::Write) {
                const std::uint64_t end = torn.offset + torn.bytes.size();
                // Starts at the sector boundary at or below the offset. With sectors of S bytes,
                // 2S bytes written at S + 1 fall into three parts: S + 1 to 2S, 2S to 3S, and the
                // one byte at 3S. Each part is kept or lost by its own draw.
                for (std::uint64_t sector = torn.offset / kSectorSize * kSectorSize; sector < end; sector += kSectorSize) {
                    if (random() % 2 == 0)
                        continue;
                    const std::uint64_t from = std::max(sector, torn.offset);
                    const std::uint64_t to = std::min(sector + kSectorSize, end);
                    FileOp part{FileOp::Kind::Write, torn.file, {}, {}, from, {}};
                    part.bytes.assign(torn.bytes.begin() + static_cast<std::ptrdiff_t>(from - torn.offset),
                                      torn.bytes.begin() + static_cast<std::ptrdiff_t>(to - torn.offset));
                    ApplyData(content, part);
                }
            } else if (random() % 2 == 1) {
                ApplyData(content, torn);
            }
        }
        result[name] = std::move(content);
    }
    return result;
}

// Lists losses for each point from before the first operation to after the last, hence `k <=
// trace.size()`. At each point, every chosen set of surviving names is combined with dropped, kept
// and torn data.
std::vector<PowerLoss> PowerLossesOf(std::span<const FileOp> trace, bool thorough)
{
    std::vector<PowerLoss> losses;
    std::size_t pendingNames = 0;
    for (std::size_t k = 0; k <= trace.size(); ++k) {
        // Counts pending name changes by the same rule as AfterPowerLoss, so the numbers chosen
        // here match the list it builds.
        if (k > 0) {
            const FileOp::Kind kind = trace[k - 1].kind;
            if (ChangesName(kind))
                ++pendingNames;
            else if (kind == FileOp::Kind::SyncFolder)
                pendingNames = 0;
        }
        // Losing all pending names is always tried. With 3 pending, the quick run keeps 0, 1 or 3
        // of them and the thorough run 0, 1, 2 or 3.
        std::vector<std::size_t> kept = {0};
        if (pendingNames > 0) {
            if (thorough) {
                for (std::size_t n = 1; n <= pendingNames; ++n)
                    kept.push_back(n);
            } else {
                if (pendingNames > 1)
                    kept.push_back(pendingNames / 2);
                kept.push_back(pendingNames);
            }
        }
        const std::uint32_t seeds = thorough ? 8 : 1;
        const auto add = [&](std::size_t names, std::optional<std::uint32_t> mask) {
            // The seed plays no part for dropped or kept data, so one loss of each is enough.
            losses.push_back({k, PowerLoss::Data::Dropped, names, mask, 1});
            losses.push_back({k, PowerLoss::Data::Kept, names, mask, 1});
            for (std::uint32_t seed = 1; seed <= seeds; ++seed)
                losses.push_back({k, PowerLoss::Data::Torn, names, mask, seed});
        };
        for (const std::size_t names : kept)
            add(names, std::nullopt);
        // Masks cover survivors that are not simply the first few. The limit of 5 holds this to 30
        // masks per point, as each further name doubles them.
        if (thorough && pendingNames > 1 && pendingNames <= 5) {
            // Leaves out the masks for none and for all, which the counts above already cover: 3
            // pending names give masks 1 to 6.
            for (std::uint32_t mask = 1; mask + 1 < (1u << pendingNames); ++mask)
                add(0, mask);
        }
    }
    return losses;
}

// One line per file with size and checksum, so two folders can be compared or printed as short
// text.
std::string Summary(const FileSet& files)
{
    std::string text;
    for (const auto& [name, content] : files)
        text += name + ": " + std::to_string(content.size()) + " bytes, checksum " +
                std::to_string(MXF::SDK::MetaMetadata::Loading::Format::crc32(content)) + "\n";
    return text;
}

// Puts the fields of a loss into words for a failure message. `trace` must be the one the loss was
// made for, since the last operation is looked up in it by number.
std::string Describe(const PowerLoss& loss, std::span<const FileOp> trace)
{
    std::string text = "power lost after " + std::to_string(loss.operations) + " of " + std::to_string(trace.size()) +
                       " operations";
    if (loss.operations > 0 && loss.operations <= trace.size()) {
        const FileOp& last = trace[loss.operations - 1];
        text += std::string(" (last: ") + KindName(last.kind) + (last.name.empty() ? "" : " " + last.name) + ")";
    }
    const char* data = loss.data == PowerLoss::Data::Dropped ? "dropped" : loss.data == PowerLoss::Data::Kept ? "kept" : "torn";
    text += std::string(", unsynced data ") + data + ", seed " + std::to_string(loss.seed) + ", name changes kept: " +
            (loss.namesMask ? "mask " + std::to_string(*loss.namesMask) : "first " + std::to_string(loss.namesKept));
    return text;
}

} // namespace mxfxmp::crash
