#pragma once
// The backup a store keeps beside the media file (<media>.mxfxmp-backup), an undo record of the
// journal's format that spans every store since the first one that kept it: the bytes and the
// sidecar the file had before that first store, and digests of what the file and its sidecar hold
// after the latest. A later store extends it (writing it whole to <media>.mxfxmp-backup-new before
// the MXF file changes, taking its name once the store has happened), so that a restore always
// gives back the file as it was before the first backed-up store, and refuses when the file holds
// anything else.

#include "update/CommitFiles.hpp"
#include "update/UpdateJournal.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

std::string BackupTempPathFor(std::string_view mediaPath);

struct KeptBackup {
    enum class State { None, Fits, Stale };
    State state = State::None;
    UpdateJournal record;                      // Fits
    std::optional<Host_IO::FileAccess> access; // Fits: who may read the backup file
    std::string why;                           // Stale: why it does not undo what the file holds
};

// The backup beside the media file and whether it undoes exactly what the file (held by the
// caller) and its sidecar (`sidecarNow`, none when absent) hold now. A backup that may not be
// trusted (Host_IO::OpenTrustedRecord's rules), is damaged or another file's is Stale.
KeptBackup LookAtBackup(std::string_view mediaPath, CommitFile& media, const std::optional<std::string>& sidecarNow,
                        CommitFiles& files);

// Why a store that keeps a backup is refused beside `kept` (Stale): the first original must not
// be replaced.
std::string RefusalBeside(const KeptBackup& kept);

// The backup beside a media file whose sidecar holds `sidecarNow`, for a store about to be
// planned: none when there is none or it fits; otherwise RefusalBeside of it.
std::optional<std::string> UnfitBackup(std::string_view mediaPath, CommitFile& media,
                                       const std::optional<std::string>& sidecarNow, CommitFiles& files);

// Whether the sidecar holds what the backup's last store left there (always, when its stores did
// not change the sidecar).
bool SidecarHolds(const UpdateJournal& backup, const std::optional<std::string>& sidecarNow);

// A backup that a store wrote but could not give its name before it ended (a crash after the
// store happened): taken when it holds for the file and the sidecar now, removed otherwise.
void SettlePendingBackup(std::string_view mediaPath, CommitFile& media, const std::optional<std::string>& sidecarNow,
                         CommitFiles& files);

// `backup` extended by a store of `plan` on `media` that gives the sidecar the content known by
// `newSidecar` (none: the store leaves the sidecar as `sidecarNow`).
UpdateJournal ExtendedBackup(const UpdateJournal& backup, CommitFile& media, const WritePlan& plan,
                             const std::optional<std::string>& sidecarNow, const std::optional<ContentDigest>& newSidecar);

// Who may read an extended backup: no more than the old backup (whose access came from the first
// store's files) and than `fresh`, what a backup made now would get.
std::optional<Host_IO::FileAccess> NarrowerAccess(const std::optional<Host_IO::FileAccess>& fresh,
                                                  const std::optional<Host_IO::FileAccess>& old);

} // namespace XMP_PLUGIN
