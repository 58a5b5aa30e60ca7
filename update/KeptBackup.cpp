/*
 * Decides whether the backup beside a media file still undoes that file's present state, and
 * prepares what a further store needs to extend it. ReadBackup decodes a record and checks the
 * media name; Holds then compares the record with the media and the sidecar as they are now. A
 * backup that fails either step becomes Stale with a reason, which UnfitBackup turns into a
 * refusal. A new backup waits under a temporary name until SettlePendingBackup gives it the final
 * one or removes it.
 */
#include "update/KeptBackup.hpp"

#include "sdk/xmp/XMP_Error.hpp"

namespace XMP_PLUGIN {

namespace {

// The result carries no record, so nothing from a rejected backup reaches the caller.
KeptBackup Stale(std::string why)
{
    KeptBackup kept;
    kept.state = KeptBackup::State::Stale;
    kept.why = std::move(why);
    return kept;
}

// The record at `path` as a backup of this file, or why it is not one.
KeptBackup ReadBackup(const std::string& path, std::string_view mediaPath, CommitFile& media, CommitFiles& files)
{
    std::string refusal;
    const std::optional<CommitFiles::Record> record = files.readTrusted(path, media, kMaxJournalSize, refusal);
    // Tested before the missing record, because a refused record comes back empty as well and
    // would pass for no backup.
    if (!refusal.empty())
        return Stale(path + " was not applied: " + refusal);
    if (!record)
        return {};
    KeptBackup kept;
    try {
        kept.record = DecodeJournal(BytesOf(record->content));
        // Thrown into the catch below, so a record of another file is reported in the same form as
        // one that cannot be decoded.
        if (kept.record.mediaName != FileNameOf(mediaPath))
            throw JournalRefused("it belongs to another file (" + kept.record.mediaName + ")");
    } catch (const JournalRefused& why) {
        return Stale(path + " was not applied: " + why.what());
    }
    kept.state = KeptBackup::State::Fits;
    kept.access = record->access;
    return kept;
}

// The sidecar is compared only when the media already matches.
bool Holds(const KeptBackup& kept, CommitFile& media, const std::optional<std::string>& sidecarNow)
{
    return MediaHoldsUpdate(kept.record, media) && SidecarHolds(kept.record, sidecarNow);
}

} // namespace

std::string BackupTempPathFor(std::string_view mediaPath)
{
    return BackupPathFor(mediaPath) + "-new";
}

// A backup whose update left the sidecar alone accepts any sidecar, even a missing one. Otherwise
// one must be there, and its size is compared first, so the digest is computed only for equal
// sizes.
bool SidecarHolds(const UpdateJournal& backup, const std::optional<std::string>& sidecarNow)
{
    return !backup.sidecarChanges || (sidecarNow && sidecarNow->size() == backup.newSidecarSize &&
                                      JournalDigest(BytesOf(*sidecarNow)) == backup.newSidecarDigest);
}

KeptBackup LookAtBackup(std::string_view mediaPath, CommitFile& media, const std::optional<std::string>& sidecarNow,
                        CommitFiles& files)
{
    const std::string path = BackupPathFor(mediaPath);
    KeptBackup kept = ReadBackup(path, mediaPath, media, files);
    if (kept.state == KeptBackup::State::Fits && !Holds(kept, media, sidecarNow))
        return Stale("the file or its sidecar changed after the update that " + path + " undoes");
    return kept;
}

std::string RefusalBeside(const KeptBackup& kept)
{
    return kept.why + ", so it cannot keep the metadata from before it, and a second backup cannot be kept beside "
                      "it; nothing was written. Restore it, or move it away to keep a new backup";
}

std::optional<std::string> UnfitBackup(std::string_view mediaPath, CommitFile& media,
                                       const std::optional<std::string>& sidecarNow, CommitFiles& files)
{
    if (!files.exists(BackupPathFor(mediaPath)))
        return std::nullopt;
    const KeptBackup kept = LookAtBackup(mediaPath, media, sidecarNow, files);
    // Only a stale backup stands in the way; one that fits can be extended.
    if (kept.state != KeptBackup::State::Stale)
        return std::nullopt;
    return RefusalBeside(kept);
}

// A store can stop before or after its changes took effect. If the media and sidecar hold the
// update the pending record undoes, the record takes the backup's name, replacing an older one;
// otherwise it describes a state that is not there and is removed.
void SettlePendingBackup(std::string_view mediaPath, CommitFile& media, const std::optional<std::string>& sidecarNow,
                         CommitFiles& files)
{
    const std::string pending = BackupTempPathFor(mediaPath);
    if (!files.exists(pending))
        return;
    const KeptBackup kept = ReadBackup(pending, mediaPath, media, files);
    if (kept.state == KeptBackup::State::Fits && Holds(kept, media, sidecarNow))
        files.replace(pending, BackupPathFor(mediaPath));
    else
        files.remove(pending);
    // Makes the rename or the removal last; both happen in the same folder.
    files.syncFolderOf(pending);
}

// Keeps the oldest state and moves the expected state forward. With a first store that changed the
// sidecar from A to B and a second from B to C, oldSidecar stays A while the new size and digest
// become those of C.
UpdateJournal ExtendedBackup(const UpdateJournal& backup, CommitFile& media, const WritePlan& plan,
                             const std::optional<std::string>& sidecarNow, const std::optional<ContentDigest>& newSidecar)
{
    UpdateJournal extended = AccumulateBackup(backup, media, plan);
    // The sidecar of the first state stays: the one the backup's first store replaced, or, when
    // none of its stores changed the sidecar, the one there now.
    extended.sidecarChanges = backup.sidecarChanges || newSidecar.has_value();
    extended.oldSidecar = backup.sidecarChanges ? backup.oldSidecar : sidecarNow;
    if (newSidecar) {
        extended.newSidecarSize = newSidecar->size;
        extended.newSidecarDigest = newSidecar->digest;
    } else {
        extended.newSidecarSize = backup.newSidecarSize;
        extended.newSidecarDigest = backup.newSidecarDigest;
    }
    return extended;
}

// Allows no more group or other access than both inputs do. Fresh 0644 with old 0640 gives 0640,
// and 0600 if the groups differ. Without `old` the fresh access is returned unchanged.
std::optional<Host_IO::FileAccess> NarrowerAccess(const std::optional<Host_IO::FileAccess>& fresh,
                                                  const std::optional<Host_IO::FileAccess>& old)
{
    if (!fresh || !old)
        return fresh;
    Host_IO::FileAccess access = *fresh;
    // The owner's read and write bits are exempt from the narrowing: they stay if `fresh` has
    // them, even when `old` lacks them.
    access.mode &= old->mode | 0600;
    if (old->group != access.group)
        access.mode &= ~0070u;
    // Only root may read what two different users were each let read.
    if (old->owner != access.owner)
        access.owner = 0;
    return access;
}

} // namespace XMP_PLUGIN
