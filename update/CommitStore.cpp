#include "update/CommitStore.hpp"

#include "sdk/xmp/XMP_Error.hpp"
#include "update/ByteSource.hpp"
#include "update/KeptBackup.hpp"

#include <exception>
#include <span>

namespace XMP_PLUGIN {

namespace {

// What passes through it is hashed on the way: the digest of what the last produce() gave.
class Digesting final : public ByteSource {
public:
    explicit Digesting(ByteSource& inner) : inner_(inner) {}
    std::uint64_t size() override { return inner_.size(); }
    void produce(const ByteSink& sink) override
    {
        Sha256Hash hash;
        std::uint64_t count = 0;
        inner_.produce([&](std::span<const std::uint8_t> piece) {
            hash.update(piece);
            count += piece.size();
            sink(piece);
        });
        digest_ = ContentDigest{count, hash.finish()};
    }
    const std::optional<ContentDigest>& digest() const { return digest_; }

private:
    ByteSource& inner_;
    std::optional<ContentDigest> digest_;
};

// A record (journal, backup) with exactly what `content` produces, synced and closed, at a name
// nothing else uses; its identity. Given `access`, or else never writable by group or others: a
// roll-back would refuse it.
Host_IO::FileIdentity WriteNewRecord(CommitFiles& files, const std::string& path, ByteSource& content,
                                     const std::optional<Host_IO::FileAccess>& access)
{
    files.remove(path);
    const std::unique_ptr<CommitFile> file = files.createNew(path, access);
    if (!access)
        file->denyOthersWrite();
    WriteContent(*file, content);
    file->sync();
    const Host_IO::FileIdentity identity = file->identity();
    file->close();
    return identity;
}

// The sidecar gets `content` (or goes, when none) in one step.
void PutSidecar(SidecarFile& sidecar, const std::optional<std::string>& content)
{
    if (content) {
        HeldBytes bytes(*content);
        sidecar.writeTemp(bytes);
        sidecar.takeTemp();
    } else {
        sidecar.remove();
    }
    sidecar.syncFolder();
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
    std::string backupTemp;       // an extended backup waits there for its name
    std::string sidecarTemp;
    bool markerWritten = false;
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
        if (sidecarChanges && rq_.sidecarPath.empty())
            throw XMP_Error(kXMPErr_BadParam, "the sidecar's path is not known");
        if (rq_.sidecarChange == SidecarChange::Write && !rq_.newSidecar)
            throw XMP_Error(kXMPErr_BadParam, "the new sidecar is not given");
        if ((mediaChanges || rq_.keepBackup) && !rq_.media)
            throw XMP_Error(kXMPErr_BadParam, "the media file is not open for the update");
        const bool backupThere = rq_.media && rq_.extendBackup &&
                                 (files_.exists(BackupPathFor(rq_.mediaPath)) || files_.exists(BackupTempPathFor(rq_.mediaPath)));

        // Everything the roll-back needs is read, or held open to be read, before anything is
        // written.
        const std::optional<Host_IO::FileAccess> mediaAccess = rq_.media ? rq_.media->access() : std::nullopt;
        if (sidecarChanges || rq_.keepBackup || backupThere) {
            sidecar_ = rq_.sidecar;
            if (!sidecar_) {
                ownSidecar_ = files_.openSidecar(rq_.sidecarPath, mediaAccess);
                sidecar_ = ownSidecar_.get();
            }
            OpenOldSidecar();
            // A backup is judged by the sidecar's content (and may take it over whole).
            if (backupThere)
                LoadOldSidecar();
        }
        if (rq_.verifyUnchanged)
            rq_.verifyUnchanged();
        KeptBackup backup;
        if (backupThere) {
            SettlePendingBackup(rq_.mediaPath, *rq_.media, oldSidecar_, files_);
            backup = LookAtBackup(rq_.mediaPath, *rq_.media, oldSidecar_, files_);
        }
        if (backup.state == KeptBackup::State::Stale) {
            if (rq_.keepBackup)
                throw XMP_Error(kXMPErr_ExternalFailure, RefusalBeside(backup));
            outcome_.warnings.push_back(backup.why + ": it was left as it is, and restore refuses it");
        }
        newBackup_ = rq_.keepBackup && backup.state == KeptBackup::State::None;
        const bool extends = backup.state == KeptBackup::State::Fits;
        const bool journaled = mediaChanges || newBackup_;
        if (rq_.sidecarChange == SidecarChange::Write)
            progress_.sidecarTemp = sidecar_->tempPath();
        if (rq_.media)
            outcome_.fileSizeBefore = outcome_.fileSizeAfter = rq_.media->size();
        // The new sidecar is made once here for its digest (what the maker refuses, it refuses
        // before anything is written), and again into its file.
        if (rq_.sidecarChange == SidecarChange::Write)
            newSidecarDigest_ = DigestOf(*rq_.newSidecar);
        if (journaled) {
            RequireEveryNameSeesIt();
            journal_ = MakeJournal(sidecarChanges);
        }
        std::vector<std::uint8_t> extended;
        if (extends)
            extended = EncodeJournal(ExtendedBackup(backup.record, *rq_.media, rq_.plan, oldSidecar_, newSidecarDigest_));

        try {
            if (journaled)
                WriteJournal();
            if (extends)
                WritePendingBackup(extended, backup.access);
            Apply(mediaChanges, sidecarChanges);
            if (journaled)
                ReleaseJournal();
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            Undo(failure);
            throw AsXMPError(failure);
        }
        if (extends)
            TakePendingBackup();
        return outcome_;
    }

private:
    // A store through one name must be seen through every other: the marker on the file does
    // that. Where the file system keeps none, a file with other names is not stored through this
    // one, and a symbolic link is not stored through (the journal would lie beside the link).
    void RequireEveryNameSeesIt()
    {
        bool supported = true;
        (void)rq_.media->readMarker(supported);
        markers_ = supported;
        if (supported)
            return;
        const std::uint32_t links = rq_.media->links();
        if (links > 1)
            throw XMP_Error(kXMPErr_ExternalFailure,
                            rq_.mediaPath + " has " + std::to_string(links) +
                                " names (hard links) and no marker can be kept on it (an extended attribute, which this "
                                "file system or build does not keep), so a store interrupted here could not be seen "
                                "through the other names; nothing was written");
        if (files_.isSymbolicLink(rq_.mediaPath))
            throw XMP_Error(kXMPErr_ExternalFailure,
                            rq_.mediaPath + " is a symbolic link and no marker can be kept on its file (an extended "
                                            "attribute, which this file system or build does not keep), so a store "
                                            "interrupted here could not be seen through the file's own name; store it "
                                            "through that name; nothing was written");
    }

    // The sidecar there now, open to be read: through the caller's hold, or opened here.
    void OpenOldSidecar()
    {
        CommitFile* file = rq_.heldSidecar;
        if (!file) {
            ownOldSidecar_ = sidecar_->openContent();
            file = ownOldSidecar_.get();
        }
        if (!file)
            return;
        oldSidecarShown_ = rq_.heldSidecar ? std::string("MXF XMP sidecar file") : sidecar_->path();
        oldSidecarSize_ = file->size();
        if (oldSidecarSize_ > kMaxSidecarBytes)
            throw XMP_Error(kXMPErr_ExternalFailure, oldSidecarShown_ + " is too large");
        oldSidecarFile_ = file;
        oldSidecarAccess_ = sidecar_->access();
    }

    // The old sidecar whole in memory, for a backup's judgement or a roll-back. When its journal
    // was written from the file, the file must still hold what the journal does.
    void LoadOldSidecar()
    {
        if (oldSidecar_ || !oldSidecarFile_)
            return;
        oldSidecar_ = ReadContent(*oldSidecarFile_, kMaxSidecarBytes, oldSidecarShown_);
        if (journaledSidecar_ && DigestOf(BytesOf(*oldSidecar_)) != *journaledSidecar_)
            throw XMP_Error(kXMPErr_ExternalFailure, oldSidecarShown_ + " changed while it was being replaced");
    }

    // The store's own handle on the old sidecar goes before the sidecar is replaced (Windows
    // cannot replace an open file).
    void CloseOldSidecar()
    {
        if (ownOldSidecar_) {
            ownOldSidecar_->close();
            ownOldSidecar_.reset();
        }
    }

    UpdateJournal MakeJournal(bool sidecarChanges)
    {
        UpdateJournal journal = BuildJournal(rq_.mediaPath, *rq_.media, rq_.plan,
                                             newBackup_ ? JournalRanges::Whole : JournalRanges::Changed);
        journal.sidecarChanges = sidecarChanges;
        // The old sidecar is not put in: the record takes it from its file as it is written.
        if (rq_.sidecarChange == SidecarChange::Write) {
            journal.newSidecarSize = newSidecarDigest_->size;
            journal.newSidecarDigest = newSidecarDigest_->digest;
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
        // The old sidecar goes in from memory when it is there already, else from its file.
        std::optional<HeldBytes> held;
        std::optional<FileBytes> fromFile;
        std::optional<Digesting> digested;
        ByteSource* oldSidecar = nullptr;
        if (oldSidecar_) {
            oldSidecar = &held.emplace(*oldSidecar_);
        } else if (oldSidecarFile_) {
            fromFile.emplace(*oldSidecarFile_, 0, oldSidecarSize_, oldSidecarShown_);
            oldSidecar = &digested.emplace(*fromFile);
        }
        JournalRecord record(journal_, oldSidecar);
        progress_.journalTemp = JournalTempPathFor(rq_.mediaPath);
        const Host_IO::FileIdentity identity =
            WriteNewRecord(files_, progress_.journalTemp, record,
                           RecordAccess(rq_.media->access(), oldSidecarFile_ ? oldSidecarAccess_ : std::nullopt));
        if (digested)
            journaledSidecar_ = digested->digest();
        ++outcome_.syncs;
        // A roll-back trusts only a journal on the file's own volume.
        if (identity.volume != journal_.media.volume)
            throw XMP_Error(kXMPErr_ExternalFailure, rq_.mediaPath + " lies on another file system than its name's folder "
                                                     "(a link), where its journal would not be trusted; store it "
                                                     "through its own name; nothing was written");
        files_.replace(progress_.journalTemp, progress_.journalPath);
        progress_.journalWritten = true;
        SyncFolderOf(progress_.journalPath);
        outcome_.journalBytes = record.size();
        if (markers_) {
            const StoreMarker marker{identity, files_.resolvedFolderOf(progress_.journalPath) +
                                                   std::string(FileNameOf(progress_.journalPath))};
            progress_.markerWritten = rq_.media->writeMarker(EncodeStoreMarker(marker));
            if (progress_.markerWritten)
                ++outcome_.syncs;
        }
    }

    // The marker names a journal that is gone: every later open ignores it, and the next store
    // replaces it, so a failure to remove it loses nothing and does not undo a landed store.
    void RemoveMarkerAfterCommit() noexcept
    {
        if (!progress_.markerWritten)
            return;
        try {
            rq_.media->removeMarker();
        } catch (...) {
        }
    }

    void Apply(bool mediaChanges, bool sidecarChanges)
    {
        // The new sidecar is on the disk before the MXF file changes: a sidecar that cannot be
        // created, or a disk too full for it, stops the store with nothing changed.
        if (rq_.sidecarChange == SidecarChange::Write) {
            Digesting made(*rq_.newSidecar);
            sidecar_->writeTemp(made);
            ++outcome_.syncs;
            // Made twice, it must be the same both times: the journal knows it by the first.
            if (made.digest() != newSidecarDigest_)
                throw XMP_Error(kXMPErr_InternalFailure, "the new sidecar came out differently the second time it was made");
            outcome_.sidecarBytes = made.digest()->size;
            rq_.newSidecar->release();
        }
        if (sidecarChanges)
            LoadOldSidecar();
        CloseOldSidecar();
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
                sidecar_->takeTemp();
            else
                sidecar_->remove();
            // Without a journal, the sidecar's new name is the store.
            progress_.happened = progress_.journalTemp.empty();
            LastSync([this] { sidecar_->syncFolder(); }, "the new " + sidecar_->path(), "the old one may be back");
        }
    }

    // The backup extended by this store, whole and synced before the first MXF byte changes: it
    // takes the backup's name once the store has happened (or, after a crash, when the next store
    // or restore finds that the file holds what it undoes).
    void WritePendingBackup(const std::vector<std::uint8_t>& bytes, const std::optional<Host_IO::FileAccess>& oldAccess)
    {
        progress_.backupTemp = BackupTempPathFor(rq_.mediaPath);
        const std::optional<Host_IO::FileAccess> access =
            NarrowerAccess(RecordAccess(rq_.media->access(), oldSidecarFile_ ? oldSidecarAccess_ : std::nullopt), oldAccess);
        HeldBytes content(bytes);
        WriteNewRecord(files_, progress_.backupTemp, content, access);
        ++outcome_.syncs;
        SyncFolderOf(progress_.backupTemp);
    }

    // After the store happened: what fails here leaves the extended backup under its waiting name,
    // which the next store or restore takes.
    void TakePendingBackup()
    {
        const std::string backupPath = BackupPathFor(rq_.mediaPath);
        try {
            files_.replace(progress_.backupTemp, backupPath);
        } catch (const XMP_Error& e) {
            outcome_.warnings.push_back(backupPath + " could not be brought up to date (" + e.GetErrMsg() + "); " +
                                        progress_.backupTemp + " holds it and takes its place when the file is next "
                                        "stored or restored");
            return;
        }
        outcome_.backupExtended = true;
        try {
            SyncFolderOf(backupPath);
        } catch (const XMP_Error& e) {
            outcome_.warnings.push_back(backupPath + " was brought up to date, which could not be made sure on the disk (" +
                                        e.GetErrMsg() + ")");
        }
    }

    // The commit point: once the journal is gone from its name, the store has happened.
    void ReleaseJournal()
    {
        if (newBackup_) {
            files_.replace(progress_.journalPath, BackupPathFor(rq_.mediaPath));
            progress_.backupWritten = true;
            outcome_.backupKept = true;
        } else {
            files_.remove(progress_.journalPath);
        }
        progress_.happened = true;
        LastSync([this] { files_.syncFolderOf(progress_.journalPath); }, "the removal of " + progress_.journalPath,
                 "the next open rolls this back");
        RemoveMarkerAfterCommit();
    }

    // A folder sync that may come after the store happened: a failure there is a warning when
    // the request says so (what `what` names stands, it is only not sure to be on the disk).
    void LastSync(const std::function<void()>& sync, const std::string& what, const char* powerLoss)
    {
        if (!progress_.happened || !rq_.lateSyncIsWarning) {
            sync();
            ++outcome_.syncs;
            return;
        }
        try {
            sync();
            ++outcome_.syncs;
        } catch (const XMP_Error& e) {
            outcome_.warnings.push_back(what + " could not be made sure on the disk (" + e.GetErrMsg() +
                                        "): should the power fail before the system writes it, " + powerLoss);
        }
    }

    void Undo(std::exception_ptr failure)
    {
        try {
            if (progress_.mediaTouched)
                RollBackMedia(journal_, *rq_.media);
            if (progress_.sidecarTouched)
                PutSidecar(*sidecar_, oldSidecar_);
            if (!progress_.sidecarTemp.empty())
                sidecar_->removeTemp();
            if (progress_.backupWritten)
                files_.remove(BackupPathFor(rq_.mediaPath)); // it describes a store that did not happen
            if (!progress_.backupTemp.empty())
                files_.remove(progress_.backupTemp);
            // No journal was there when this store began, so one there now is this store's.
            if (!progress_.journalTemp.empty()) {
                files_.remove(progress_.journalTemp);
                files_.remove(progress_.journalPath);
                files_.syncFolderOf(progress_.journalPath);
                if (progress_.markerWritten)
                    rq_.media->removeMarker();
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
    std::unique_ptr<SidecarFile> ownSidecar_;
    SidecarFile* sidecar_ = nullptr;
    // The old sidecar: open (the caller's hold, or the store's own handle) while the store reads
    // it, and in memory only from when the roll-back may need it.
    std::unique_ptr<CommitFile> ownOldSidecar_;
    CommitFile* oldSidecarFile_ = nullptr; // null: there is none
    std::uint64_t oldSidecarSize_ = 0;
    std::string oldSidecarShown_;
    std::optional<ContentDigest> journaledSidecar_; // what the journal took from its file
    std::optional<std::string> oldSidecar_;
    std::optional<Host_IO::FileAccess> oldSidecarAccess_;
    std::optional<ContentDigest> newSidecarDigest_;
    bool newBackup_ = false; // the journal becomes the backup
    bool markers_ = false;   // the media file's file system keeps our marker
    UpdateJournal journal_;
    CommitProgress progress_;
    CommitOutcome outcome_;
};

// The file name of a sidecar's temporary file: one name, ending in the temporary suffix.
bool IsTemporarySidecarName(std::string_view name)
{
    return name.size() > kSidecarTempSuffix.size() && name.find_first_of("/\\") == std::string_view::npos &&
           name.substr(name.size() - kSidecarTempSuffix.size()) == kSidecarTempSuffix;
}

const char* BuildName(Host_IO::FileIdentity::Kind kind)
{
    return kind == Host_IO::FileIdentity::Kind::Windows ? "Windows" : "Linux";
}

// A journal that belongs to this file as it is now; raises JournalRefused otherwise.
UpdateJournal CheckedJournal(const std::string& journalPath, const std::string& journalBytes, CommitFile& media)
{
    UpdateJournal journal = DecodeJournal(BytesOf(journalBytes));
    if (FileNameOf(journalPath) != journal.mediaName + std::string(kJournalSuffix))
        throw JournalRefused("it belongs to another file (" + journal.mediaName + ")");
    const Host_IO::FileIdentity mine = media.identity();
    if (journal.media.kind != mine.kind)
        throw JournalRefused(std::string("it was written by the ") + BuildName(journal.media.kind) +
                             " build of mxfxmp, which knows the file by its " + Host_IO::IdentityKindName(journal.media.kind) +
                             "; this build cannot check those on this file: open the file with that build to roll it back");
    if (journal.media != mine)
        throw JournalRefused(std::string("it was written for another file: the ") + Host_IO::IdentityKindName(mine.kind) +
                             " it records are not this file's");
    // It names no file but a temporary sidecar (beside the sidecar's file, which a roll-back finds
    // again and then checks this name against).
    if (!journal.sidecarTempName.empty() && !IsTemporarySidecarName(journal.sidecarTempName))
        throw JournalRefused("it names a temporary file that is not one of this file's");
    if (const std::optional<std::string> why = MediaStrayedFrom(journal, media))
        throw JournalRefused(*why);
    return journal;
}

XMP_Error Refusal(const std::string& what, const std::string& why)
{
    return XMP_Error(kXMPErr_ExternalFailure, what + " was not applied: a journal that does not belong to this file lies beside it (" +
                                                  why + "); nothing was changed. Move it away to use the file as it is");
}

struct FoundJournal {
    std::string path; // where it lies: beside the name the interrupted store used
    UpdateJournal journal;
};

struct Interrupted {
    std::optional<FoundJournal> journal;
    bool marker = false; // the file carries a marker (the journal's, or one that outlived its store)
};

// The interrupted store of this file, whichever of its names it went through: the journal the
// marker on the file names, and the journal beside this name. Each must be one that may be
// trusted and this file's own, or the file is refused.
Interrupted FindInterrupted(std::string_view mediaPath, CommitFile& media, CommitFiles& files)
{
    Interrupted found;
    const auto read = [&](const std::string& path, const std::string& label) {
        std::string refusal;
        std::optional<CommitFiles::Record> record = files.readTrusted(path, media, kMaxJournalSize, refusal);
        if (!refusal.empty())
            throw Refusal(label, refusal);
        return record;
    };
    const auto check = [&](const std::string& path, const std::string& label, const CommitFiles::Record& record) {
        try {
            return FoundJournal{path, CheckedJournal(path, record.content, media)};
        } catch (const JournalRefused& why) {
            throw Refusal(label, why.what());
        }
    };
    std::optional<Host_IO::FileIdentity> named;
    bool supported = true;
    if (const std::optional<std::string> value = media.readMarker(supported)) {
        found.marker = true;
        StoreMarker marker;
        try {
            marker = DecodeStoreMarker(*value);
        } catch (const JournalRefused& why) {
            throw XMP_Error(kXMPErr_ExternalFailure, std::string(mediaPath) + " is not used: " + why.what() +
                                                         "; nothing was changed. Remove its extended attribute "
                                                         "user.mxfxmp.journal to use the file as it is");
        }
        const std::string label = marker.journalPath + " (named by a marker on " + std::string(mediaPath) + ")";
        // Gone, or another file under its name: the store ended and only its marker outlived it.
        if (const auto record = read(marker.journalPath, label); record && record->identity == marker.journal) {
            found.journal = check(marker.journalPath, label, *record);
            named = record->identity;
        }
    }
    const std::string beside = JournalPathFor(mediaPath);
    if (const auto record = read(beside, beside); record && (!named || record->identity != *named)) {
        if (named)
            throw Refusal(beside, "the file's marker names another journal, " + found.journal->path);
        found.journal = check(beside, beside, *record);
    }
    return found;
}

// A restore's last step: its backup goes. A failure is a warning of a restore that happened.
void RemoveUsedBackup(CommitFiles& files, const std::string& backupPath, std::vector<std::string>& warnings)
{
    try {
        files.remove(backupPath);
    } catch (const XMP_Error& e) {
        warnings.push_back(backupPath + " could not be removed (" + e.GetErrMsg() +
                           "); remove it: it describes the update just undone, which the file no longer holds");
        return;
    }
    try {
        files.syncFolderOf(backupPath);
    } catch (const XMP_Error& e) {
        warnings.push_back("the removal of " + backupPath + " could not be made sure on the disk (" + e.GetErrMsg() + ")");
    }
}

} // namespace

std::optional<Host_IO::FileAccess> RecordAccess(const std::optional<Host_IO::FileAccess>& media,
                                               const std::optional<Host_IO::FileAccess>& oldSidecar)
{
    if (!media)
        return std::nullopt;
    const bool sidecarForOwner = !oldSidecar || oldSidecar->owner == media->owner || (oldSidecar->mode & 0004) != 0;
    Host_IO::FileAccess access;
    access.owner = sidecarForOwner ? media->owner : 0;
    access.group = media->group;
    access.mode = 0600;
    if ((media->mode & 0040) != 0 && (!oldSidecar || (oldSidecar->group == media->group && (oldSidecar->mode & 0040) != 0)))
        access.mode |= 0040;
    if ((media->mode & 0004) != 0 && (!oldSidecar || (oldSidecar->mode & 0004) != 0))
        access.mode |= 0004;
    return access;
}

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

std::optional<std::string> InterruptedStoreOf(std::string_view mediaPath, CommitFile& media, CommitFiles& files)
{
    const Interrupted found = FindInterrupted(mediaPath, media, files);
    if (!found.journal)
        return std::nullopt;
    return found.journal->path;
}

std::optional<std::string> RecoverFromJournal(std::string_view mediaPath, CommitFile& media, CommitFiles& files)
{
    const Interrupted found = FindInterrupted(mediaPath, media, files);
    if (!found.journal) {
        // A marker whose store ended: nothing to undo, and it would only be looked at again.
        if (found.marker)
            media.removeMarker();
        return std::nullopt;
    }
    const UpdateJournal& journal = found.journal->journal;
    const std::string& journalPath = found.journal->path;
    // The store's own names: its media name and sidecar beside its journal.
    const std::string storedAs = journalPath.substr(0, journalPath.size() - kJournalSuffix.size());

    // The sidecar is found (and a link there judged) before anything is written.
    std::unique_ptr<SidecarFile> sidecar;
    if (journal.sidecarChanges || !journal.sidecarTempName.empty()) {
        sidecar = files.openSidecar(SidecarPathFor(storedAs), media.access());
        if (!journal.sidecarTempName.empty() && journal.sidecarTempName != FileNameOf(sidecar->tempPath()))
            throw Refusal(journalPath, "it names a temporary file that is not one of this file's");
    }

    const std::uint64_t sizeBefore = media.size();
    const std::uint64_t written = RollBackMedia(journal, media);
    if (sidecar) {
        if (journal.sidecarChanges && sidecar->read(kMaxSidecarBytes) != journal.oldSidecar)
            PutSidecar(*sidecar, journal.oldSidecar);
        // What an interrupted store may have left under the temporary name goes too.
        sidecar->removeTemp();
    }
    files.remove(JournalTempPathFor(storedAs));
    // A backup the interrupted store extended describes a store that did not happen.
    files.remove(BackupTempPathFor(storedAs));
    files.remove(journalPath);
    files.syncFolderOf(journalPath);
    if (found.marker)
        media.removeMarker();
    return RollBackReport(journalPath, sizeBefore, journal.oldSize, written,
                          "an update of this file was interrupted; the file was put back as it was before it");
}

std::optional<std::string> RecoverFromJournal(std::string_view mediaPath, bool waitForWriter)
{
    HostCommitFiles files;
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
    const std::string sidecarPath = SidecarPathFor(mediaPath);
    const std::unique_ptr<SidecarFile> sidecar = files.openSidecar(sidecarPath, media.access());
    const std::optional<std::string> sidecarNow = sidecar->read(kMaxSidecarBytes);
    // Planted, a backup would steer the restore's writes as a journal would a roll-back; one
    // that does not undo exactly what the file holds would write over changes it cannot know.
    SettlePendingBackup(mediaPath, media, sidecarNow, files);
    const KeptBackup kept = LookAtBackup(mediaPath, media, sidecarNow, files);
    if (kept.state == KeptBackup::State::None)
        throw XMP_Error(kXMPErr_ExternalFailure, "there is no backup to restore (" + backupPath + " is missing)");
    if (kept.state == KeptBackup::State::Stale)
        throw XMP_Error(kXMPErr_ExternalFailure, kept.why + "; nothing was restored");
    const UpdateJournal& backup = kept.record;

    CommitRequest restore;
    restore.mediaPath = std::string(mediaPath);
    restore.media = &media;
    for (const JournalRange& range : backup.ranges) {
        if (!range.oldBytes.empty())
            restore.plan.patches.push_back({range.offset, range.oldBytes, "bytes before the update"});
    }
    if (backup.oldSize < backup.newSize)
        restore.plan.truncateTo = backup.oldSize;
    restore.sidecarPath = sidecarPath;
    restore.sidecar = sidecar.get();
    if (backup.sidecarChanges) {
        restore.sidecarChange = backup.oldSidecar ? SidecarChange::Write : SidecarChange::Remove;
        if (backup.oldSidecar)
            restore.newSidecar = std::make_unique<HeldBytes>(std::string_view(*backup.oldSidecar));
    }
    restore.extendBackup = false;
    restore.lateSyncIsWarning = true;
    CommitOutcome done;
    try {
        done = CommitStore(restore, files);
    } catch (const XMP_Error& e) {
        throw XMP_Error(e.GetID(), std::string("nothing was restored: ") + e.GetErrMsg());
    }
    // The old bytes are in place and synced: what fails from here on is reported, not undone.
    if (done.warnings.empty())
        RemoveUsedBackup(files, backupPath, done.warnings);
    else
        done.warnings.push_back(backupPath + " is kept for that case; remove it once the file is known to be restored");
    std::string report = RollBackReport(backupPath, done.fileSizeBefore, done.fileSizeAfter, done.mediaBytesWritten,
                                        "the file was restored from its backup: it is as it was before the first update that kept a backup");
    for (const std::string& warning : done.warnings)
        report += "warning: " + warning + "\n";
    return report;
}

} // namespace XMP_PLUGIN
