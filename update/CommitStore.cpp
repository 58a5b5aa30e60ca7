#include "update/CommitStore.hpp"

#include "sdk/xmp/XMP_Error.hpp"

#include <exception>
#include <span>

namespace XMP_PLUGIN {

namespace {

// A sidecar larger than this is not read (the handler refuses it as well).
constexpr std::uint64_t kMaxSidecarBytes = 0x40000000;

std::span<const std::uint8_t> BytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string SidecarTempOf(const std::string& sidecar)
{
    return sidecar + ".mxfxmp-new";
}

// The sidecar's content now; none when there is none.
std::optional<std::string> CurrentSidecar(const CommitRequest& request, CommitFiles& files)
{
    if (!request.heldSidecar)
        return files.readWhole(request.sidecarPath, kMaxSidecarBytes);
    const std::uint64_t size = request.heldSidecar->size();
    if (size > kMaxSidecarBytes)
        throw XMP_Error(kXMPErr_ExternalFailure, "MXF XMP sidecar file is too large");
    std::string content(static_cast<std::size_t>(size), '\0');
    request.heldSidecar->read(0, std::span(reinterpret_cast<std::uint8_t*>(content.data()), content.size()));
    return content;
}

// A file with exactly `content`, synced and closed, at a name nothing else uses.
void WriteNewFile(CommitFiles& files, const std::string& path, std::span<const std::uint8_t> content)
{
    files.remove(path);
    const std::unique_ptr<CommitFile> file = files.createNew(path);
    file->write(0, content);
    file->sync();
    file->close();
}

// The sidecar gets `content` (or goes, when none) in one step.
void PutSidecar(CommitFiles& files, const std::string& sidecar, const std::optional<std::string>& content)
{
    if (content) {
        WriteNewFile(files, SidecarTempOf(sidecar), BytesOf(*content));
        files.replace(SidecarTempOf(sidecar), sidecar);
    } else {
        files.remove(sidecar);
    }
    files.syncFolderOf(sidecar);
}

XMP_Error AsXMPError(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const XMP_Error& e) {
        return e;
    } catch (const std::exception& e) {
        return XMP_Error(kXMPErr_ExternalFailure, e.what());
    } catch (...) {
        return XMP_Error(kXMPErr_ExternalFailure, "unexpected failure while writing");
    }
}

std::string MessageOf(std::exception_ptr failure)
{
    return AsXMPError(failure).GetErrMsg();
}

// What a store has done so far, so that a failure undoes exactly that.
struct CommitProgress {
    std::string journalPath;
    std::string journalTemp;
    bool journalWritten = false;  // the journal is at journalPath (or was moved to the backup)
    bool backupWritten = false;
    std::string sidecarTemp;
    bool mediaTouched = false;
    bool sidecarTouched = false;
    bool happened = false; // the store has taken effect; only its last sync is missing
};

class StoreCommit {
public:
    StoreCommit(const CommitRequest& request, CommitFiles& files) : rq_(request), files_(files) {}

    CommitOutcome run()
    {
        const bool mediaChanges = !rq_.plan.patches.empty() || rq_.plan.truncateTo.has_value();
        const bool sidecarChanges = rq_.sidecarChange != SidecarChange::Keep;
        const bool journaled = mediaChanges || rq_.keepBackup;
        if (sidecarChanges && rq_.sidecarPath.empty())
            throw XMP_Error(kXMPErr_BadParam, "the sidecar's path is not known");
        if (journaled && !rq_.media)
            throw XMP_Error(kXMPErr_BadParam, "the media file is not open for the update");

        // Everything the roll-back needs is read before anything is written.
        if (sidecarChanges || rq_.keepBackup)
            oldSidecar_ = CurrentSidecar(rq_, files_);
        if (rq_.verifyUnchanged)
            rq_.verifyUnchanged();
        if (rq_.sidecarChange == SidecarChange::Write)
            progress_.sidecarTemp = SidecarTempOf(rq_.sidecarPath);
        if (rq_.media)
            outcome_.fileSizeBefore = outcome_.fileSizeAfter = rq_.media->size();
        if (journaled)
            journal_ = MakeJournal(sidecarChanges);

        try {
            if (journaled)
                WriteJournal();
            Apply(mediaChanges, sidecarChanges);
            if (journaled)
                ReleaseJournal();
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            Undo(failure);
            throw AsXMPError(failure);
        }
        return outcome_;
    }

private:
    UpdateJournal MakeJournal(bool sidecarChanges)
    {
        UpdateJournal journal = BuildJournal(rq_.mediaPath, *rq_.media, rq_.plan,
                                             rq_.keepBackup ? JournalRanges::Whole : JournalRanges::Changed);
        journal.sidecarChanges = sidecarChanges;
        journal.oldSidecar = oldSidecar_;
        if (rq_.sidecarChange == SidecarChange::Write) {
            journal.newSidecarSize = rq_.newSidecar.size();
            journal.newSidecarChecksum = JournalChecksum(BytesOf(rq_.newSidecar));
            journal.sidecarTempName = std::string(FileNameOf(progress_.sidecarTemp));
        }
        return journal;
    }

    void Sync(CommitFile& file)
    {
        file.sync();
        ++outcome_.syncs;
    }

    void SyncFolderOf(const std::string& path)
    {
        files_.syncFolderOf(path);
        ++outcome_.syncs;
    }

    // Complete on the disk under its final name before the first MXF byte changes: a journal
    // that exists is always whole.
    void WriteJournal()
    {
        progress_.journalPath = JournalPathFor(rq_.mediaPath);
        if (files_.exists(progress_.journalPath))
            throw XMP_Error(kXMPErr_ExternalFailure,
                            progress_.journalPath + " of an earlier update is still there; open the file again to roll it back");
        const std::vector<std::uint8_t> bytes = EncodeJournal(journal_);
        progress_.journalTemp = JournalTempPathFor(rq_.mediaPath);
        WriteNewFile(files_, progress_.journalTemp, bytes);
        ++outcome_.syncs;
        files_.replace(progress_.journalTemp, progress_.journalPath);
        progress_.journalWritten = true;
        SyncFolderOf(progress_.journalPath);
        outcome_.journalBytes = bytes.size();
    }

    void Apply(bool mediaChanges, bool sidecarChanges)
    {
        // The new sidecar is on the disk before the MXF file changes: a sidecar that cannot be
        // created, or a disk too full for it, stops the store with nothing changed.
        if (rq_.sidecarChange == SidecarChange::Write) {
            WriteNewFile(files_, progress_.sidecarTemp, BytesOf(rq_.newSidecar));
            ++outcome_.syncs;
            outcome_.sidecarBytes = rq_.newSidecar.size();
        }
        if (mediaChanges) {
            CommitFile& media = *rq_.media;
            progress_.mediaTouched = true;
            // Space first: a full disk fails here, before any byte of the file has changed.
            if (journal_.newSize > journal_.oldSize)
                media.reserve(journal_.newSize);
            for (const Patch& patch : rq_.plan.patches) {
                media.write(patch.offset, patch.bytes);
                outcome_.mediaBytesWritten += patch.bytes.size();
            }
            if (rq_.plan.truncateTo)
                media.resize(*rq_.plan.truncateTo);
            Sync(media);
            outcome_.fileSizeAfter = journal_.newSize;
        }
        if (sidecarChanges) {
            if (rq_.releaseSidecar)
                rq_.releaseSidecar();
            progress_.sidecarTouched = true;
            if (rq_.sidecarChange == SidecarChange::Write)
                files_.replace(progress_.sidecarTemp, rq_.sidecarPath);
            else
                files_.remove(rq_.sidecarPath);
            // Without a journal, the sidecar's new name is the store.
            progress_.happened = progress_.journalTemp.empty();
            SyncFolderOf(rq_.sidecarPath);
        }
    }

    // The commit point: once the journal is gone from its name, the store has happened.
    void ReleaseJournal()
    {
        if (rq_.keepBackup) {
            files_.replace(progress_.journalPath, BackupPathFor(rq_.mediaPath));
            progress_.backupWritten = true;
            outcome_.backupKept = true;
        } else {
            files_.remove(progress_.journalPath);
        }
        progress_.happened = true;
        SyncFolderOf(progress_.journalPath);
    }

    void Undo(std::exception_ptr failure)
    {
        try {
            if (progress_.mediaTouched)
                RollBackMedia(journal_, *rq_.media);
            if (progress_.sidecarTouched)
                PutSidecar(files_, rq_.sidecarPath, oldSidecar_);
            if (!progress_.sidecarTemp.empty())
                files_.remove(progress_.sidecarTemp);
            if (progress_.backupWritten)
                files_.remove(BackupPathFor(rq_.mediaPath)); // it describes a store that did not happen
            // No journal was there when this store began, so one there now is this store's.
            if (!progress_.journalTemp.empty()) {
                files_.remove(progress_.journalTemp);
                files_.remove(progress_.journalPath);
                files_.syncFolderOf(progress_.journalPath);
            }
        } catch (...) {
            const XMP_Error cause = AsXMPError(failure);
            const std::string undo = MessageOf(std::current_exception());
            std::string message = cause.GetErrMsg();
            if (progress_.happened)
                message += "; the file and its sidecar hold the update, which could not be made sure on the disk, "
                           "and putting them back failed too (" + undo + ")";
            else if (progress_.journalWritten)
                message += "; putting the file back failed too (" + undo + "): it is put back from " +
                           progress_.journalPath + " when it is next opened";
            else
                message += "; cleaning up failed too (" + undo + ")";
            throw XMP_Error(cause.GetID(), message);
        }
    }

    const CommitRequest& rq_;
    CommitFiles& files_;
    std::optional<std::string> oldSidecar_;
    UpdateJournal journal_;
    CommitProgress progress_;
    CommitOutcome outcome_;
};

// A journal that belongs to this file as it is now; raises JournalRefused otherwise.
UpdateJournal ReadOwnJournal(std::string_view mediaPath, const std::string& journalBytes, CommitFile& media)
{
    UpdateJournal journal = DecodeJournal(BytesOf(journalBytes));
    if (journal.mediaName != FileNameOf(mediaPath))
        throw JournalRefused("it belongs to another file (" + journal.mediaName + ")");
    const std::uint64_t size = media.size();
    if (size < std::min(journal.oldSize, journal.newSize) || size > std::max(journal.oldSize, journal.newSize))
        throw JournalRefused("the file's size (" + std::to_string(size) + " bytes) is neither the size before the update nor one it could have reached");
    // It never names a file other than this file's own temporary sidecar.
    if (!journal.sidecarTempName.empty() && journal.sidecarTempName != FileNameOf(SidecarTempPathFor(mediaPath)))
        throw JournalRefused("it names a temporary file that is not one of this file's");
    return journal;
}

XMP_Error Refusal(const std::string& what, const JournalRefused& why)
{
    return XMP_Error(kXMPErr_ExternalFailure,
                     what + " was not applied: " + why.what() + "; nothing was changed. Move it away to use the file as it is");
}

} // namespace

CommitOutcome CommitStore(const CommitRequest& request, CommitFiles& files)
{
    return StoreCommit(request, files).run();
}

std::string RollBackReport(std::string_view journalPath, std::uint64_t sizeBefore, std::uint64_t sizeAfter,
                           std::uint64_t bytesWritten, std::string_view why)
{
    std::string text = "mxfxmp-report 1\nresult: rolled-back\n";
    text += "journal: " + std::string(journalPath) + "\n";
    text += "bytes-written: " + std::to_string(bytesWritten) + "\n";
    text += "file-size-before: " + std::to_string(sizeBefore) + "\n";
    text += "file-size-after: " + std::to_string(sizeAfter) + "\n";
    text += "cause: " + std::string(why) + "\n";
    return text;
}

std::optional<std::string> RecoverFromJournal(std::string_view mediaPath, CommitFile& media, CommitFiles& files)
{
    const std::string journalPath = JournalPathFor(mediaPath);
    const std::optional<std::string> bytes = files.readWhole(journalPath, kMaxJournalSize);
    if (!bytes)
        return std::nullopt;
    UpdateJournal journal;
    try {
        journal = ReadOwnJournal(mediaPath, *bytes, media);
    } catch (const JournalRefused& why) {
        throw Refusal(journalPath, why);
    }

    const std::uint64_t sizeBefore = media.size();
    const std::uint64_t written = RollBackMedia(journal, media);
    const std::string sidecar = SidecarPathFor(mediaPath);
    if (journal.sidecarChanges && files.readWhole(sidecar, kMaxSidecarBytes) != journal.oldSidecar)
        PutSidecar(files, sidecar, journal.oldSidecar);
    // What an interrupted store may have left under the temporary names goes too.
    files.remove(SidecarTempOf(sidecar));
    files.remove(JournalTempPathFor(mediaPath));
    files.remove(journalPath);
    files.syncFolderOf(journalPath);
    return RollBackReport(journalPath, sizeBefore, journal.oldSize, written,
                          "an update of this file was interrupted; the file was put back as it was before it");
}

std::optional<std::string> RecoverFromJournal(std::string_view mediaPath, bool waitForWriter)
{
    HostCommitFiles files;
    if (!files.exists(JournalPathFor(mediaPath)))
        return std::nullopt;
    // A live writer holds the file and removes its journal when it is done: a reader waits for
    // it, another writer gives up at once, as it would on opening the file.
    const Host_IO::FileHandle handle =
        waitForWriter ? Host_IO::OpenMediaWhenFree(mediaPath) : Host_IO::OpenMedia(mediaPath, false);
    if (handle == Host_IO::kInvalidFileHandle)
        return std::nullopt;
    const std::unique_ptr<CommitFile> media = WrapHandle(handle, true);
    std::optional<std::string> report = RecoverFromJournal(mediaPath, *media, files);
    media->close();
    return report;
}

std::string RestoreFromBackup(std::string_view mediaPath, CommitFile& media, CommitFiles& files)
{
    const std::string backupPath = BackupPathFor(mediaPath);
    const std::optional<std::string> bytes = files.readWhole(backupPath, kMaxJournalSize);
    if (!bytes)
        throw XMP_Error(kXMPErr_ExternalFailure, "there is no backup to restore (" + backupPath + " is missing)");
    UpdateJournal backup;
    try {
        backup = DecodeJournal(BytesOf(*bytes));
        if (backup.mediaName != FileNameOf(mediaPath))
            throw JournalRefused("it belongs to another file (" + backup.mediaName + ")");
    } catch (const JournalRefused& why) {
        throw Refusal(backupPath, why);
    }

    const std::string sidecar = SidecarPathFor(mediaPath);
    const std::optional<std::string> sidecarNow = files.readWhole(sidecar, kMaxSidecarBytes);
    const bool sidecarAsStored = !backup.sidecarChanges ||
                                 (sidecarNow && sidecarNow->size() == backup.newSidecarSize &&
                                  JournalChecksum(BytesOf(*sidecarNow)) == backup.newSidecarChecksum);
    if (!MediaHoldsUpdate(backup, media) || !sidecarAsStored)
        throw XMP_Error(kXMPErr_ExternalFailure, "the file or its sidecar changed after the update that " + backupPath +
                                                     " undoes; nothing was restored");

    CommitRequest restore;
    restore.mediaPath = std::string(mediaPath);
    restore.media = &media;
    for (const JournalRange& range : backup.ranges) {
        if (!range.oldBytes.empty())
            restore.plan.patches.push_back({range.offset, range.oldBytes, "bytes before the update"});
    }
    if (backup.oldSize < backup.newSize)
        restore.plan.truncateTo = backup.oldSize;
    restore.sidecarPath = sidecar;
    if (backup.sidecarChanges) {
        restore.sidecarChange = backup.oldSidecar ? SidecarChange::Write : SidecarChange::Remove;
        restore.newSidecar = backup.oldSidecar.value_or(std::string());
    }
    const CommitOutcome done = CommitStore(restore, files);
    files.remove(backupPath);
    files.syncFolderOf(backupPath);
    return RollBackReport(backupPath, done.fileSizeBefore, done.fileSizeAfter, done.mediaBytesWritten,
                          "the file was restored from its backup: the update that made the backup is undone");
}

} // namespace XMP_PLUGIN
