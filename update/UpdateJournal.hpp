#pragma once
// The undo journal of an update: what the MXF file and its sidecar held before the update
// changed them, written beside the media file (<media>.mxfxmp-journal) and on the disk before
// the first byte of the MXF file changes. While it exists the update has not happened: the next
// open of the file rolls the file back from it. Kept after a store as <media>.mxfxmp-backup, the
// same record undoes that store on request. The byte format is described in the README
// ("Undo journal"); every integer is little-endian and the whole record is checksummed.

#include "io/FileIdentity.hpp"
#include "update/ByteSource.hpp"
#include "update/CommitFiles.hpp"
#include "update/Sha256.hpp"
#include "update/WritePlan.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace XMP_PLUGIN {

inline constexpr std::string_view kJournalSuffix = ".mxfxmp-journal";
inline constexpr std::string_view kBackupSuffix = ".mxfxmp-backup";

inline constexpr std::string_view kSidecarSuffix = ".xmp";

std::string JournalPathFor(std::string_view mediaPath);
std::string BackupPathFor(std::string_view mediaPath);
std::string SidecarPathFor(std::string_view mediaPath);
// Where a journal, and a new sidecar, are written before they take their names. Only the holder
// of the media file's exclusive lock uses them, so one fixed name each is enough, and a leftover
// of an interrupted store is simply replaced.
std::string JournalTempPathFor(std::string_view mediaPath);
std::string SidecarTempPathFor(std::string_view mediaPath);
// The last component of a path, either separator.
std::string_view FileNameOf(std::string_view path);

// Writes reach the disk, and are torn by a power loss, in whole sectors: the journal knows each
// run of the file by blocks of this size, cut at multiples of it in the file.
inline constexpr std::uint32_t kJournalBlockSize = 512;
// The range that stands for the bytes a store adds past the old end of the file.
inline constexpr std::uint64_t kTailRange = ~std::uint64_t{0};

struct JournalRange {
    std::uint64_t offset = 0;           // kTailRange: the grown tail, [oldSize, newSize)
    std::vector<std::uint8_t> oldBytes; // what the file held there before the update (none for the tail)
    // Per block of the range, the SHA-256 of every content the store's writes give it on their
    // way, in their order; the last is its final content (after a cut, of what is left of it).
    std::vector<std::vector<Sha256Digest>> blockStates;
    bool operator==(const JournalRange&) const = default;
};

struct UpdateJournal {
    Host_IO::FileIdentity media;     // the file the store wrote, whatever its name
    std::string mediaName;           // file name of the media file it belongs to
    std::uint64_t oldSize = 0;
    std::uint64_t newSize = 0;
    std::uint32_t blockSize = kJournalBlockSize;
    std::vector<JournalRange> ranges; // disjoint, ascending, inside the old size; then the tail
    // The sidecar, when the update replaces or creates it.
    bool sidecarChanges = false;
    std::optional<std::string> oldSidecar; // none: there was no sidecar
    Sha256Digest newSidecarDigest{};
    std::uint64_t newSidecarSize = 0;
    std::string sidecarTempName;           // file name of the update's temporary sidecar (or empty)
    bool operator==(const UpdateJournal&) const = default;
};

// Why a journal is not applied: damaged, foreign, or from a newer version.
class JournalRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The marker a store keeps on the media file itself while its journal exists, so that a reader
// or writer through any other name of the file finds the journal: the journal's absolute path
// and its own identity (a marker is outside input too: what it names must be that very file).
struct StoreMarker {
    Host_IO::FileIdentity journal;
    std::string journalPath;
    bool operator==(const StoreMarker&) const = default;
};
std::string EncodeStoreMarker(const StoreMarker& marker);
// Raises JournalRefused when it is not one of ours.
StoreMarker DecodeStoreMarker(std::string_view value);

// The record of a journal as it is written, in pieces: its old sidecar comes from `oldSidecar` when
// one is given (journal.oldSidecar is then not looked at), so that a large one is read from its
// file into the record rather than held; its checksum is computed as it goes. EncodeJournal gives
// the same bytes.
class JournalRecord final : public ByteSource {
public:
    // `journal` (and `oldSidecar`) must outlive the record.
    explicit JournalRecord(const UpdateJournal& journal, ByteSource* oldSidecar = nullptr);
    JournalRecord(const JournalRecord&) = delete;
    JournalRecord& operator=(const JournalRecord&) = delete;
    std::uint64_t size() override;
    // Raises when the old sidecar gives another number of bytes than it said.
    void produce(const ByteSink& sink) override;

private:
    const UpdateJournal& journal_;
    std::optional<HeldBytes> heldSidecar_;
    ByteSource* oldSidecar_;
    std::uint64_t oldSidecarSize_ = 0;
};

std::vector<std::uint8_t> EncodeJournal(const UpdateJournal& journal);
// Raises JournalRefused naming what is wrong; never reads outside `bytes`.
UpdateJournal DecodeJournal(std::span<const std::uint8_t> bytes);

// A journal larger than this is not one of ours.
inline constexpr std::uint64_t kMaxJournalSize = 0x40000000ull + (256ull << 20);

// The sidecar's digest in a journal.
Sha256Digest JournalDigest(std::span<const std::uint8_t> bytes);

// Which old bytes a journal keeps. An undo needs only the bytes the plan really changes (a
// rewrite of header metadata leaves most of its bytes as they were); a backup keeps every range
// the plan overwrites whole, so that a restore can check all of it is still the store's.
enum class JournalRanges { Changed, Whole };

// The journal of `plan` applied to `media`: the old bytes of the ranges the plan overwrites or
// truncates away, read from the file now; the checksums of what the plan writes there.
UpdateJournal BuildJournal(std::string_view mediaPath, CommitFile& media, const WritePlan& plan,
                           JournalRanges kept = JournalRanges::Changed);

// The backup once `plan` is applied on top of the stores `backup` already undoes (`backup` must
// hold for the file now, MediaHoldsUpdate): for every range it knows or the plan touches, below
// the size the file had before the first of them, the bytes of that first state (the backup's
// where it has them, the file's now elsewhere, which no earlier store changed), and the digests of
// what the ranges and the grown tail hold once the plan is applied. The sidecar fields are the
// caller's to set.
UpdateJournal AccumulateBackup(const UpdateJournal& backup, CommitFile& media, const WritePlan& plan);

// The size the file has once `plan` is applied.
std::uint64_t PlannedSize(const WritePlan& plan, std::uint64_t oldSize);

// Puts the media file's old bytes and size back and syncs it; returns the bytes it wrote.
// Idempotent: bytes that are already the old ones are not written again.
std::uint64_t RollBackMedia(const UpdateJournal& journal, CommitFile& media);

// Whether the media file's bytes and size are exactly what the journal's update wrote.
bool MediaHoldsUpdate(const UpdateJournal& journal, CommitFile& media);

// Whether every block the journal knows holds, in the media file now, either its old bytes or a
// content the update's writes gave it, and the size is one the update passed through: the file
// is this update's, however far it got. Otherwise the reason.
std::optional<std::string> MediaStrayedFrom(const UpdateJournal& journal, CommitFile& media);

} // namespace XMP_PLUGIN
