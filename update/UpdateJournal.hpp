#pragma once
// The undo journal of an update: what the MXF file and its sidecar held before the update
// changed them, written beside the media file (<media>.mxfxmp-journal) and on the disk before
// the first byte of the MXF file changes. While it exists the update has not happened: the next
// open of the file rolls the file back from it. Kept after a store as <media>.mxfxmp-backup, the
// same record undoes that store on request. The byte format is described in the README
// ("Undo journal"); every integer is little-endian and the whole record is checksummed.

#include "update/CommitFiles.hpp"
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

struct JournalRange {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> oldBytes; // what the file held there before the update
    std::uint32_t newChecksum = 0;      // of the bytes the update put there
    bool operator==(const JournalRange&) const = default;
};

struct UpdateJournal {
    std::string mediaName;           // file name of the media file it belongs to
    std::uint64_t oldSize = 0;
    std::uint64_t newSize = 0;
    std::vector<JournalRange> ranges; // disjoint, ascending, inside the old size
    // The sidecar, when the update replaces or creates it.
    bool sidecarChanges = false;
    std::optional<std::string> oldSidecar; // none: there was no sidecar
    std::uint32_t newSidecarChecksum = 0;
    std::uint64_t newSidecarSize = 0;
    std::string sidecarTempName;           // file name of the update's temporary sidecar (or empty)
    bool operator==(const UpdateJournal&) const = default;
};

// Why a journal is not applied: damaged, foreign, or from a newer version.
class JournalRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> EncodeJournal(const UpdateJournal& journal);
// Raises JournalRefused naming what is wrong; never reads outside `bytes`.
UpdateJournal DecodeJournal(std::span<const std::uint8_t> bytes);

// A journal larger than this is not one of ours.
inline constexpr std::uint64_t kMaxJournalSize = 0x40000000ull + (256ull << 20);

std::uint32_t JournalChecksum(std::span<const std::uint8_t> bytes) noexcept;

// Which old bytes a journal keeps. An undo needs only the bytes the plan really changes (a
// rewrite of header metadata leaves most of its bytes as they were); a backup keeps every range
// the plan overwrites whole, so that a restore can check all of it is still the store's.
enum class JournalRanges { Changed, Whole };

// The journal of `plan` applied to `media`: the old bytes of the ranges the plan overwrites or
// truncates away, read from the file now; the checksums of what the plan writes there.
UpdateJournal BuildJournal(std::string_view mediaPath, CommitFile& media, const WritePlan& plan,
                           JournalRanges kept = JournalRanges::Changed);

// The size the file has once `plan` is applied.
std::uint64_t PlannedSize(const WritePlan& plan, std::uint64_t oldSize);

// Puts the media file's old bytes and size back and syncs it; returns the bytes it wrote.
// Idempotent: bytes that are already the old ones are not written again.
std::uint64_t RollBackMedia(const UpdateJournal& journal, CommitFile& media);

// Whether the media file's bytes and size are exactly what the journal's update wrote.
bool MediaHoldsUpdate(const UpdateJournal& journal, CommitFile& media);

} // namespace XMP_PLUGIN
