#pragma once
// The commit of a store: the planned MXF bytes and the new sidecar reach the disk all together
// or not at all. Order: journal (old bytes, old size, old sidecar) written and synced with its
// folder; an extended backup, when one is kept, written beside it and synced; the new sidecar
// written to a temporary file beside it and synced (which also proves it can be created); the
// old sidecar read back whole for a roll-back (once what the new one was made from has gone, so
// that a large packet is not held three times) and checked against what the journal took; the
// file's space reserved; the MXF patches written in the plan's order and synced; the sidecar
// replaced in one step and its folder synced; the journal removed (or kept as the new backup) and
// the folder synced; the extended backup given its name. A failure after the first MXF byte rolls
// the file and the sidecar back before it is reported; a crash at any moment leaves the journal,
// from which the next open rolls back.

#include "update/CommitFiles.hpp"
#include "update/UpdateJournal.hpp"
#include "update/WritePlan.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace XMP_PLUGIN {

enum class SidecarChange : std::uint8_t {
    Keep,    // the sidecar stays as it is
    Write,   // the sidecar gets newSidecar (created when absent)
    Remove,  // the sidecar goes (a restore of a file that had none)
};

struct CommitRequest {
    std::string mediaPath;
    // The session's own handle on the media file, held exclusively. May be null when the plan
    // writes nothing and no backup is kept.
    CommitFile* media = nullptr;
    WritePlan plan; // MXF bytes in the order of safety; empty: the MXF file does not change
    // The session's check that the file still holds what the plan was made from; raises when
    // not. Called right before the journal is written.
    std::function<void()> verifyUnchanged;

    std::string sidecarPath; // must not be empty when the sidecar changes
    // Where the sidecar lives, when the caller found it already (and read it through it); null:
    // the store finds it from sidecarPath (CommitFiles::openSidecar).
    SidecarFile* sidecar = nullptr;
    SidecarChange sidecarChange = SidecarChange::Keep;
    // With SidecarChange::Write: the new sidecar, produced when it is needed (its digest for the
    // journal, then into its temporary file) and released once it is on the disk, so that what
    // it is made from need not stay beside the old sidecar.
    std::unique_ptr<ByteSource> newSidecar;
    // The caller's held handle on the sidecar (or null): the old content is read through it,
    // since the caller's exclusive hold keeps other openers out. It is read in pieces into the
    // journal, and whole once the new sidecar is on the disk and released (for the roll-back).
    CommitFile* heldSidecar = nullptr;
    // Lets go of that hold right before the sidecar is replaced (Windows cannot replace an
    // open file).
    std::function<void()> releaseSidecar;

    // A backup is kept (update/KeptBackup.hpp): the journal stays as <media>.mxfxmp-backup, or the
    // one there is extended. A backup there that does not undo what the file holds now stops the
    // store before anything is written.
    bool keepBackup = false;
    // A backup already there is extended by this store too, so that it keeps undoing every store
    // since its first (off for a restore's own commit). One that does not undo what the file
    // holds now is left alone, with a warning.
    bool extendBackup = true;
    // Once the store has happened (its journal is gone), a failing last folder sync is a warning
    // in the outcome instead of a failure that puts both files back: for a restore, whose bytes
    // are then in place and synced.
    bool lateSyncIsWarning = false;
};

struct CommitOutcome {
    std::uint64_t mediaBytesWritten = 0;
    std::uint64_t fileSizeBefore = 0;
    std::uint64_t fileSizeAfter = 0;
    std::uint64_t journalBytes = 0; // 0 when no journal was needed
    std::uint64_t sidecarBytes = 0;
    unsigned syncs = 0;             // file and folder syncs
    bool backupKept = false;     // a new backup undoes this store
    bool backupExtended = false; // the backup undoes this store and every one since its first
    std::vector<std::string> warnings; // what went wrong after the store had happened, or was left

};

// Raises XMP_Error with the true cause (113 disk full, 115 a failing write, 11 otherwise) when
// the store did not happen; the MXF file and the sidecar are then as they were, or, when even
// the roll-back failed, the journal is left for the next open and the message says so.
CommitOutcome CommitStore(const CommitRequest& request, CommitFiles& files);

// The access of a journal, and so of the backup it becomes: no more readable than the media file
// or the old sidecar whose bytes it holds, and written by nobody but its owner. Read bits go to
// the media file's owner (or to root, when the old sidecar was another user's and private), to the
// media file's group where both files let that group read, to others where both let everyone
// read. None when the media file's access is not known.
std::optional<Host_IO::FileAccess> RecordAccess(const std::optional<Host_IO::FileAccess>& media,
                                               const std::optional<Host_IO::FileAccess>& oldSidecar);

// The report of a roll-back for the host (its update-report channel, code 901).
std::string RollBackReport(std::string_view journalPath, std::uint64_t sizeBefore, std::uint64_t sizeAfter,
                           std::uint64_t bytesWritten, std::string_view why);

// The journal of an interrupted store of this file that a roll-back would apply (beside this
// name, or named by the marker on the file for a store through another name); none when there
// is none. A journal that may not be applied raises XMP_Error 11 naming it and why. Writes nothing.
std::optional<std::string> InterruptedStoreOf(std::string_view mediaPath, CommitFile& media, CommitFiles& files);

// When a journal lies beside the media file: takes the file exclusively (with `waitForWriter`,
// waiting briefly for a live writer, which removes its journal when done; otherwise failing at
// once while one holds the file), rolls it and its sidecar back, syncs, and
// removes the journal. Returns the report text when it rolled back, none when there was nothing
// to do. A damaged or foreign journal is never applied: XMP_Error 11 naming it, nothing changed.
// Running it again after it succeeded, or after it was interrupted, is safe.
std::optional<std::string> RecoverFromJournal(std::string_view mediaPath, bool waitForWriter = true);
// The same on a media file the caller already holds exclusively.
std::optional<std::string> RecoverFromJournal(std::string_view mediaPath, CommitFile& media, CommitFiles& files);

// Undoes the store that left <media>.mxfxmp-backup, when the file and the sidecar still hold
// exactly what that store wrote (otherwise XMP_Error 11 naming why, nothing changed); through a
// journal of its own, so a crash during the restore is rolled back too. Removes the backup.
// Returns the report text. Raises only when nothing was restored (or, when even putting things
// back failed, the message says what is left); once the old bytes are in place and synced, a
// failing clean-up (the last folder sync, removing the backup) is a "warning:" line of the report.
std::string RestoreFromBackup(std::string_view mediaPath, CommitFile& media, CommitFiles& files);

} // namespace XMP_PLUGIN
