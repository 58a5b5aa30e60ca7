/*
 * Replaces an S3 object by a multipart upload, in which each part is either sent or copied by the
 * store from the version read, and can later undo that from a backup object. CommitObjectStore
 * turns the plan's patches into runs, ComposeObject makes parts of them and completes the upload,
 * and BackupKeeper writes the backup between the last part and the completion. RestoreObjectBackup
 * drives the same ComposeObject with the old bytes as runs. In both directions the sidecar follows
 * the object. Without MXFXMP_HAVE_REMOTE both entry points only raise an error.
 */
#include "update/ObjectStoreCommit.hpp"

#include "mxfaccess/MXFFileSession.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "update/ByteSource.hpp"
#include "update/CommitFiles.hpp"
#include "update/CommitStore.hpp"
#include "update/ObjectBackup.hpp"
#include "update/UpdateJournal.hpp"

#if MXFXMP_HAVE_REMOTE
#include "remote/ObjectComposition.hpp"
#include "remote/RemoteDataSource.hpp"
#include "remote/S3Client.hpp"
#endif

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

namespace XMP_PLUGIN {

namespace {

std::string WarningLines(const std::vector<std::string>& warnings)
{
    std::string lines;
    for (const std::string& warning : warnings)
        lines += "warning: " + warning + "\n";
    return lines;
}

} // namespace

// Stands outside the remote condition, so it is there in either build. The backup line is left out
// when no backup is named, and the warnings come last.
std::string ObjectReportLines(const ObjectStoreOutcome& o)
{
    return "object-parts: " + std::to_string(o.parts) + "\nobject-uploaded: " + std::to_string(o.bytesUploaded) +
           "\nobject-copied: " + std::to_string(o.bytesCopied) + "\nobject-downloaded: " +
           std::to_string(o.bytesDownloaded) + "\nobject-requests: " + std::to_string(o.requests) + "\n" +
           (o.backup.empty() ? "" : "object-backup: " + o.backup + "\n") + WarningLines(o.warnings);
}

#if MXFXMP_HAVE_REMOTE

using namespace mxfxmp::remote;

namespace {

// A backup holds metadata ranges and the old sidecar (kMaxSidecarBytes at most, as any sidecar).
constexpr std::uint64_t kMaxBackupBytes = kMaxSidecarBytes + (256ull << 20);

// The new object's changed bytes: the patches laid over each other in their order, as runs.
std::vector<ChangedRun> ChangedRuns(const WritePlan& plan, std::uint64_t newSize)
{
    // Only the places are gathered first, clipped to the new size: with a new size of 1000, a
    // patch of 50 bytes at 980 gives [980, 1000) and one at 1000 gives nothing.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    for (const Patch& p : plan.patches)
        if (!p.bytes.empty() && p.offset < newSize)
            spans.emplace_back(p.offset, std::min<std::uint64_t>(newSize, p.offset + p.bytes.size()));
    std::sort(spans.begin(), spans.end());
    std::vector<ChangedRun> runs;
    for (const auto& [begin, end] : spans) {
        // Spans that overlap or touch are joined, so the runs end up ascending with a gap between
        // neighbours: [10, 20), [15, 30) and [30, 35) become one run of 25 bytes at 10.
        if (!runs.empty() && begin <= runs.back().offset + runs.back().bytes.size()) {
            const std::uint64_t runEnd = runs.back().offset + runs.back().bytes.size();
            if (end > runEnd) runs.back().bytes.resize(static_cast<std::size_t>(end - runs.back().offset));
        } else {
            runs.push_back(ChangedRun{begin, std::vector<std::uint8_t>(static_cast<std::size_t>(end - begin))});
        }
    }
    // Every byte of a run is written by some patch: the later patch wins, as on a disk.
    for (const Patch& p : plan.patches) {
        // The patches are walked in plan order, not in the sorted order of the spans, because that
        // order decides which one wins where two overlap. Clipping to the run also drops what a
        // patch holds past the new size.
        for (ChangedRun& run : runs) {
            const std::uint64_t runEnd = run.offset + run.bytes.size();
            const std::uint64_t begin = std::max(run.offset, p.offset);
            const std::uint64_t end = std::min<std::uint64_t>(runEnd, p.offset + p.bytes.size());
            if (begin >= end) continue;
            std::copy_n(p.bytes.begin() + static_cast<std::ptrdiff_t>(begin - p.offset), end - begin,
                        run.bytes.begin() + static_cast<std::ptrdiff_t>(begin - run.offset));
        }
    }
    return runs;
}

// What a store changes in the object it read: its runs, and the tail a shorter object loses.
std::vector<ByteSpan> TouchedSpans(const std::vector<ChangedRun>& runs, std::uint64_t oldSize, std::uint64_t newSize)
{
    std::vector<ByteSpan> touched;
    for (const ChangedRun& run : runs) touched.push_back({run.offset, run.offset + run.bytes.size()});
    // A cut tail counts as touched, so that its bytes get into the backup: going from 1000 down to
    // 900 bytes adds [900, 1000). The tail may touch the last run; NextObjectBackup joins the two.
    if (newSize < oldSize) touched.push_back({newSize, oldSize});
    return touched;
}

// Bytes [offset, offset + length) of the object made of `runs` over the version `source` read.
std::vector<std::uint8_t> ComposedBytes(RemoteDataSource& source, const std::vector<ChangedRun>& runs,
                                        std::uint64_t offset, std::uint64_t length)
{
    // Starts as zeros, which is what stays where the range lies past the old end and no run covers
    // it. Old bytes go in first and the runs over them, so a run wins.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    const std::uint64_t oldEnd = std::min(source.size(), offset + length);
    // For an old size of 1000, offset 900 and length 200 read 100 old bytes; an offset at or past
    // 1000 reads none.
    if (oldEnd > offset) {
        const std::vector<std::uint8_t> old = source.Bytes(offset, oldEnd - offset);
        std::copy(old.begin(), old.end(), bytes.begin());
    }
    for (const ChangedRun& run : runs) {
        const std::uint64_t begin = std::max(run.offset, offset);
        const std::uint64_t end = std::min<std::uint64_t>(run.offset + run.bytes.size(), offset + length);
        if (begin < end)
            std::copy_n(run.bytes.begin() + static_cast<std::ptrdiff_t>(begin - run.offset), end - begin,
                        bytes.begin() + static_cast<std::ptrdiff_t>(begin - offset));
    }
    return bytes;
}

// The message promises an unchanged object, so this is for failures where that is known.
// CompletionHappened raises its own XMP_Error when it cannot tell.
XMP_Error NotReplaced(const std::string& why)
{
    return XMP_Error(kXMPErr_ExternalFailure, why + "; the object was not changed");
}

RemoteLocation BesideObject(const RemoteLocation& location, std::string_view suffix)
{
    RemoteLocation beside = location;
    beside.key += suffix;
    return beside;
}

std::optional<std::string> GetText(const RemoteLocation& location, std::uint64_t limit)
{
    auto bytes = GetSmallObject(location, limit);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// What runs between the last part and the completion, and what undoes it when the completion
// does not happen.
struct CompositionSteps {
    // Receives the ETag the completion should give, which cannot be known before every part is
    // done. An exception from it stops the store before the completion.
    std::function<void(const std::string& expectedETag)> beforeCompletion;
    // Called only once beforeCompletion has been started, even if that raised, so it has to cope
    // with a step that did nothing.
    std::function<void()> notCompleted;
};

struct Composed {
    unsigned parts = 0;
    std::string expectedETag; // by the multipart rule, over the parts' ETags
};

// After a completion without an answer: whether it happened. The object's ETag tells on a store
// that gives the multipart rule's; the upload being gone tells on any (no one else knows its id).
bool CompletionHappened(const RemoteLocation& location, const std::string& uploadId, const ObjectVersion& read,
                        const std::string& expected)
{
    std::optional<ObjectVersion> after;
    bool open = true;
    try {
        after = HeadObject(location);
        if (after && after->etag == expected) return true;
        open = UploadIsOpen(location, uploadId);
    } catch (const RemoteError& e) {
        throw XMP_Error(kXMPErr_ExternalFailure,
                        std::string("the store's answer to the completion was lost, and asking whether it happened "
                                    "failed too (") + e.what() + "): the object is either as it was or the new version, whole");
    }
    if (!open) return true;
    // The upload is still open here, so this store's completion has not taken effect. A different
    // version in place then comes from someone else, and trying again is pointless.
    if (!after || after->etag != read.etag || after->size != read.size)
        throw NotReplaced("the object was replaced by another writer while this store completed");
    return false; // still the old object, the upload still open: ask again
}

// Composes the object of `newSize` bytes made of `runs` over the version `source` read, and
// completes it in its place. Raises XMP_Error with the upload aborted when it did not happen.
Composed ComposeObject(RemoteDataSource& source, const std::vector<ChangedRun>& runs, std::uint64_t newSize,
                       const CompositionSteps& steps)
{
    // The version is taken once, here; the copied parts, the check before the completion and the
    // completion itself are all held to it.
    const RemoteLocation& location = source.Location();
    const ObjectVersion read = source.Version();
    std::vector<ComposedPart> parts;
    // Planned before the upload is started, so that changes which cannot be composed leave no
    // upload to abort.
    try {
        parts = ComposeParts(runs, read.size, newSize);
    } catch (const std::invalid_argument& e) {
        throw NotReplaced(std::string("the update cannot be composed in the store: ") + e.what());
    }
    Composed composed;
    composed.parts = static_cast<unsigned>(parts.size());
    std::string uploadId;
    try {
        uploadId = CreateMultipartUpload(location);
    } catch (const RemoteError& e) {
        throw NotReplaced(std::string("no multipart upload could be started: ") + e.what());
    }
    bool stepped = false;
    try {
        std::vector<CompletedPart> done;
        for (const ComposedPart& part : parts) {
            // Part numbers start at 1 and follow the parts' order, which is the order the store
            // joins them in.
            const unsigned number = static_cast<unsigned>(done.size() + 1);
            // An uploaded part is filled from old bytes and runs together. A copied part names its
            // last byte inclusively, so 100 bytes at offset 0 are asked for as 0 to 99.
            if (part.upload)
                done.push_back({number, UploadPart(location, uploadId, number,
                                                   ComposedBytes(source, runs, part.offset, part.length))});
            else
                done.push_back({number, UploadPartCopy(location, uploadId, number, read, part.offset,
                                                       part.offset + part.length - 1)});
        }
        // Some stores copy a part whatever its source's ETag is now: the source must still be
        // the version read, or the new object could mix two versions.
        const auto now = HeadObject(location);
        if (!now || now->etag != read.etag || now->size != read.size)
            throw NotReplaced("the object was replaced since it was read (ETag " + read.etag + ", now " +
                              (now ? now->etag : std::string("gone")) + ")");
        composed.expectedETag = MultipartETag(done);
        if (steps.beforeCompletion) {
            // Set before the call, so that notCompleted also runs for a step that wrote something
            // and then raised.
            stepped = true;
            steps.beforeCompletion(composed.expectedETag);
        }
        // Ends only by returning or raising. 412 and the other statuses below 500 are final
        // answers, while 0 and 5xx leave the outcome open and are tried again, up to kHttpAttempts
        // times, after CompletionHappened has been asked.
        for (unsigned attempt = 1;; ++attempt) {
            try {
                // The version read goes along as the condition, so a writer who came in after the
                // check above is met with 412 here instead of being overwritten.
                CompleteMultipartUpload(location, uploadId, done, read.etag);
                return composed;
            } catch (const RemoteError& e) {
                if (e.status() == 412)
                    throw NotReplaced("another writer changed the object while this store was composing it");
                if (e.status() != 0 && e.status() < 500) throw;
                // No answer (or a failing store): the completion may have happened all the same.
                if (CompletionHappened(location, uploadId, read, composed.expectedETag)) return composed;
                if (attempt >= kHttpAttempts) throw;
            }
        }
    } catch (...) {
        // Taken first, since the clean-up below raises and catches exceptions of its own.
        const std::exception_ptr failure = std::current_exception();
        // Clean-up only: an upload whose abort fails too holds parts, never the object, and the
        // failure reported is the one that stopped the store.
        try {
            AbortMultipartUpload(location, uploadId);
        } catch (...) {
        }
        std::string undo;
        if (stepped && steps.notCompleted) {
            try {
                steps.notCompleted();
            } catch (const std::exception& e) {
                undo = std::string(" (putting the backup back as it was failed too: ") + e.what() +
                       "; it describes an update that did not happen)";
            }
        }
        try {
            // An XMP_Error already carries its ID and wording, so it goes on untouched when there
            // is nothing to add; any other std::exception becomes an XMP_Error through
            // NotReplaced.
            std::rethrow_exception(failure);
        } catch (const XMP_Error& e) {
            if (undo.empty())
                throw;
            throw XMP_Error(e.GetID(), std::string(e.GetErrMsg()) + undo);
        } catch (const std::exception& e) {
            throw NotReplaced(e.what() + undo);
        }
    }
}

// The backup object of one backed-up store: read (and judged) before anything is written,
// written before the completion, put back as it was when the completion does not happen.
class BackupKeeper {
public:
    // What the old backup rules out is refused here, before CommitObjectStore starts an upload.
    // The sidecar is read here too, because the record needs it as it was before this store.
    explicit BackupKeeper(RemoteDataSource& source)
        : source_(source), location_(BesideObject(source.Location(), kBackupSuffix)), read_(source.Version())
    {
        const std::string shown = location_.Shown();
        try {
            // earlierETag_ is filled by the same call as the bytes, so the later conditional write
            // refers to the version that was judged here.
            earlierBytes_ = GetSmallObject(location_, kMaxBackupBytes, &earlierETag_);
            sidecar_ = GetText(*source.Location().Sidecar(), kMaxSidecarBytes);
        } catch (const RemoteError& e) {
            throw NotReplaced("the backup " + shown + " or the sidecar cannot be read: " + e.what());
        }
        if (!earlierBytes_) return;
        ObjectBackup earlier;
        try {
            earlier = DecodeObjectBackup(*earlierBytes_);
        } catch (const ObjectBackupRefused& why) {
            throw NotReplaced(shown + " is there but is not a backup mxfxmp can add to (" + why.what() +
                              "); remove it to keep a new one");
        }
        const RemoteLocation& object = source.Location();
        // The record names its own object, so a backup copied beside another key or into another
        // bucket is turned down instead of extended.
        if (earlier.bucket != object.bucket || earlier.key != object.key)
            throw NotReplaced(shown + " is the backup of another object (s3://" + earlier.bucket + "/" + earlier.key +
                              "); remove it to keep a new one");
        switch (StateOf(earlier, ObjectState{read_.size, read_.etag})) {
        case BackedUpState::Stored: earlier_ = std::move(earlier); break;
        case BackedUpState::Original: break; // its store never completed: a new backup replaces it
        case BackedUpState::Previous:
        case BackedUpState::Other:
            throw NotReplaced(shown + " undoes an update that the object no longer holds (the object was changed since "
                                      "without --backup, or its backed-up update did not complete): a new backup would "
                                      "lose what the object was before; restore it or remove it first");
        }
    }

    std::string Shown() const { return location_.Shown(); }

    // Before the completion: the backup once the new version of `made` bytes has landed.
    void Write(const std::vector<ChangedRun>& runs, std::uint64_t madeSize, const std::string& madeETag,
               const std::string& newSidecar)
    {
        // Describes the store to NextObjectBackup as if it had landed already: `current` is the
        // version read, `made` the one about to be completed.
        BackedUpStore store;
        store.bucket = source_.Location().bucket;
        store.key = source_.Location().key;
        store.current = ObjectState{read_.size, read_.etag};
        store.currentSidecar = sidecar_;
        store.touched = TouchedSpans(runs, read_.size, madeSize);
        store.made = ObjectState{madeSize, madeETag};
        store.madeSidecar = SidecarStateOf(newSidecar);
        store.currentBytes = [this](std::uint64_t offset, std::uint64_t length) { return source_.Bytes(offset, length); };
        // The new object does not exist yet, so its bytes are composed here from the runs over the
        // old version, just as for the uploaded parts. `runs` is captured by reference, so this
        // function must not be kept beyond the call.
        store.madeBytes = [this, &runs](std::uint64_t offset, std::uint64_t length) {
            return ComposedBytes(source_, runs, offset, length);
        };
        try {
            // Kept in a member because Completed may have to write the same record again with
            // another ETag.
            record_ = NextObjectBackup(earlier_, store);
        } catch (const ObjectBackupRefused& why) {
            throw NotReplaced("no backup could be made: " + std::string(why.what()));
        }
        // Where none was, only where none is; over the one read, only while it is that one:
        // two backed-up writers of the object cannot both pass here.
        Put(earlierBytes_ ? PutCondition::IsVersion : PutCondition::Absent, earlierETag_);
    }

    // The completion did not happen: the backup goes back to what it was.
    void Undo()
    {
        // There is nothing to take back unless a Put of this keeper went through. The old bytes go
        // back only over the version this store wrote; where no backup was before, the object is
        // removed.
        if (!written_) return;
        if (earlierBytes_)
            PutObject(location_, *earlierBytes_, PutCondition::IsVersion, writtenETag_);
        else
            DeleteObject(location_);
        written_ = false;
    }

    // After the completion: the object's ETag as the store gave it, where its rule is another.
    // The object is replaced by then, so what fails here is a warning: the backup keeps the
    // multipart rule's ETag, which restore refuses on a store of another rule.
    std::optional<std::string> Completed(const std::string& expectedETag)
    {
        const auto unsure = [&](const std::string& why) {
            return Shown() + " may not know the object's new version (" + why +
                   "): restore refuses it if the store's ETag for the object is not " + expectedETag;
        };
        std::optional<ObjectVersion> now;
        try {
            now = HeadObject(source_.Location());
        } catch (const RemoteError& e) {
            return unsure(std::string("asking for it failed: ") + e.what());
        }
        // A missing object or one of another size is not what this store made, so its ETag is not
        // recorded; an ETag that already matches needs no second write.
        if (!now || now->etag == expectedETag || now->size != record_.stored.size) return std::nullopt;
        // Only the ETag is corrected: the ranges and their digests describe bytes, which do not
        // depend on the rule the store makes ETags by.
        record_.stored.etag = now->etag;
        try {
            Put(PutCondition::IsVersion, writtenETag_);
        } catch (const XMP_Error& e) {
            return unsure(e.GetErrMsg());
        }
        return std::nullopt;
    }

private:
    void Put(PutCondition condition, const std::string& over)
    {
        const std::vector<std::uint8_t> bytes = EncodeObjectBackup(record_);
        const std::string ours = PutETag(bytes);
        try {
            (void)PutObject(location_, bytes, condition, over);
        } catch (const RemoteError& e) {
            if (e.status() != 412) throw NotReplaced("the backup " + Shown() + " could not be written: " + e.what());
            // A PUT retried after its answer was lost finds its own object there.
            std::optional<ObjectVersion> there;
            try {
                there = HeadObject(location_);
            } catch (const RemoteError& head) {
                throw NotReplaced("the backup " + Shown() + " was not written as asked (" + e.what() +
                                  "), and asking what is there failed: " + head.what());
            }
            // What is there counts as this store's write only if its ETag is the one worked out
            // from these very bytes; this is how a lost answer is told from a rival writer.
            if (!there || there->etag != ours)
                throw NotReplaced("another writer changed the backup " + Shown() + " at the same time");
        }
        written_ = true;
        writtenETag_ = ours;
    }

    // Borrowed: the session's source has to outlive the keeper.
    RemoteDataSource& source_;
    RemoteLocation location_;
    ObjectVersion read_;
    // The earlier backup byte for byte, so that Undo puts back exactly what was there without
    // encoding it anew.
    std::optional<std::vector<std::uint8_t>> earlierBytes_;
    std::string earlierETag_;
    // The earlier backup decoded, set only when this store extends it.
    std::optional<ObjectBackup> earlier_;
    std::optional<std::string> sidecar_;
    ObjectBackup record_;
    bool written_ = false;
    std::string writtenETag_;
};

// A session with no remote source, or one of another kind, fails the cast and raises an internal
// error; a web address is a bad parameter instead. The reference is to the session's own source
// and lasts no longer than that.
RemoteDataSource& ObjectSource(MXFFileSession& session)
{
    auto* source = dynamic_cast<RemoteDataSource*>(session.RemoteSource());
    if (!source) throw XMP_Error(kXMPErr_InternalFailure, "the media file is not a remote object");
    if (!source->Location().IsS3())
        throw XMP_Error(kXMPErr_BadParam, "a file on a web server cannot be written; only s3:// objects can");
    return *source;
}

// What this thread's requests cost from here on.
class TransferMeter {
public:
    // The counters are read at construction, so the meter has to be made before the first request
    // it should count: 500 bytes uploaded by then and 740 at Into are reported as 240. Into
    // belongs on the same thread, whose counters these are.
    TransferMeter() : before_(ThreadTransfers()) {}
    void Into(ObjectStoreOutcome& outcome) const
    {
        const TransferCounts now = ThreadTransfers();
        outcome.bytesUploaded = now.bytesUploaded - before_.bytesUploaded;
        outcome.bytesCopied = now.bytesCopied - before_.bytesCopied;
        outcome.bytesDownloaded = now.bytesDownloaded - before_.bytesDownloaded;
        outcome.requests = now.requests - before_.requests;
    }

private:
    TransferCounts before_;
};

} // namespace

ObjectStoreOutcome CommitObjectStore(MXFFileSession& session, const WritePlan& plan, std::uint64_t newSize,
                                     const std::string& newSidecar, bool keepBackup)
{
    RemoteDataSource& source = ObjectSource(session);
    const RemoteLocation location = source.Location();
    const ObjectVersion read = source.Version();
    const TransferMeter meter;
    ObjectStoreOutcome outcome;

    std::optional<BackupKeeper> backup;
    if (keepBackup) backup.emplace(source);
    // A plan that only shortens the file has no patches but still needs a new object.
    const bool writesObject = !plan.patches.empty() || plan.truncateTo.has_value();
    if (writesObject) {
        const std::vector<ChangedRun> runs = ChangedRuns(plan, newSize);
        CompositionSteps steps;
        // Without a backup both steps stay empty and ComposeObject skips them. The lambdas refer
        // to `runs` and `backup`, which outlive the call below.
        if (backup) {
            steps.beforeCompletion = [&](const std::string& expected) { backup->Write(runs, newSize, expected, newSidecar); };
            steps.notCompleted = [&] { backup->Undo(); };
        }
        const Composed composed = ComposeObject(source, runs, newSize, steps);
        outcome.parts = composed.parts;
        if (backup) {
            if (std::optional<std::string> warning = backup->Completed(composed.expectedETag))
                outcome.warnings.push_back(std::move(*warning));
        }
    } else if (backup) {
        // The object stays as it is, so its present version is also recorded as the one made; with
        // no runs and no change of size the record gains no ranges.
        backup->Write({}, read.size, read.etag, newSidecar);
    }
    if (backup) outcome.backup = backup->Shown();
    // An empty text means the sidecar is left alone. It is written after the object, so a
    // composition that fails leaves the old sidecar in place.
    if (!newSidecar.empty()) {
        const auto sidecar = location.Sidecar();
        try {
            PutObject(*sidecar, BytesOf(newSidecar));
        } catch (const RemoteError& e) {
            if (writesObject)
                throw XMP_Error(kXMPErr_ExternalFailure,
                                "the MXF object was updated, but its sidecar " + sidecar->Shown() +
                                    " could not be written (" + e.what() +
                                    "): the object holds the new metadata, the sidecar the old; the next set writes it");
            throw XMP_Error(kXMPErr_ExternalFailure, "the sidecar " + sidecar->Shown() + " could not be written: " + e.what());
        }
    }
    meter.Into(outcome);
    return outcome;
}

// Backup, object version, sidecar and range digests are compared before anything is changed. Then
// the object, the sidecar and the backup are dealt with in that order, so a failure on the way
// leaves the backup there.
std::string RestoreObjectBackup(MXFFileSession& session)
{
    RemoteDataSource& source = ObjectSource(session);
    const RemoteLocation location = source.Location();
    const ObjectVersion read = source.Version();
    const RemoteLocation backupLocation = BesideObject(location, kBackupSuffix);
    const RemoteLocation sidecarLocation = *location.Sidecar();
    const std::string shown = backupLocation.Shown();
    const auto refused = [&](const std::string& why) {
        return XMP_Error(kXMPErr_ExternalFailure, shown + " was not applied: " + why + "; nothing was restored");
    };
    const TransferMeter meter;

    std::optional<std::vector<std::uint8_t>> bytes;
    std::optional<std::string> sidecar;
    try {
        bytes = GetSmallObject(backupLocation, kMaxBackupBytes);
        if (bytes) sidecar = GetText(sidecarLocation, kMaxSidecarBytes);
    } catch (const RemoteError& e) {
        throw XMP_Error(kXMPErr_ExternalFailure, "the backup or the sidecar cannot be read (" + std::string(e.what()) +
                                                     "); nothing was restored");
    }
    if (!bytes) throw XMP_Error(kXMPErr_ExternalFailure, "there is no backup to restore (" + shown + " is missing)");
    ObjectBackup backup;
    try {
        backup = DecodeObjectBackup(*bytes);
    } catch (const ObjectBackupRefused& why) {
        throw refused(why.what());
    }
    if (backup.bucket != location.bucket || backup.key != location.key)
        throw refused("it belongs to another object (s3://" + backup.bucket + "/" + backup.key + ")");

    const BackedUpState state = StateOf(backup, ObjectState{read.size, read.etag});
    if (state == BackedUpState::Other)
        throw XMP_Error(kXMPErr_ExternalFailure, "the object changed after the update that " + shown +
                                                     " undoes (its ETag is " + read.etag + ", that update made " +
                                                     backup.stored.etag + "); nothing was restored");
    const SidecarState sidecarNow = SidecarStateOf(sidecar);
    // Two states are accepted because the sidecar is written after the object: if that write
    // failed or was not asked for, the sidecar is still the one the last store found.
    if (sidecarNow != backup.storedSidecar && sidecarNow != backup.previousSidecar)
        throw XMP_Error(kXMPErr_ExternalFailure, "the sidecar " + sidecarLocation.Shown() + " changed after the update that " +
                                                     shown + " undoes; nothing was restored");
    // The digests describe what the last store made, so they are held only against that version;
    // in the other accepted states the object need not hold those bytes. Each range is cut at the
    // object's size, as NextObjectBackup cut it.
    if (state == BackedUpState::Stored) {
        for (const ObjectBackupRange& r : backup.ranges) {
            const std::uint64_t end = std::min(r.offset + r.length, read.size);
            const std::vector<std::uint8_t> held = end > r.offset ? source.Bytes(r.offset, end - r.offset)
                                                                  : std::vector<std::uint8_t>();
            if (Sha256(held) != r.stored)
                throw XMP_Error(kXMPErr_ExternalFailure,
                                "the object does not hold what the update that " + shown + " undoes wrote at offset " +
                                    std::to_string(r.offset) + "; nothing was restored");
        }
    }

    ObjectStoreOutcome outcome;
    // Nothing to put back in an object that is still the original (its backed-up update never completed).
    if (state != BackedUpState::Original) {
        // This serves Stored and Previous alike, since the ranges hold original bytes wherever a
        // backed-up store made either version differ.
        std::vector<ChangedRun> runs;
        // A range wholly past the original size has no bytes to put back; the new size cuts it
        // off. With an original of 1000 bytes, an object of 1200 and a range [1000, 1200), there
        // is no run and the object is composed at 1000 bytes.
        for (const ObjectBackupRange& r : backup.ranges)
            if (!r.oldBytes.empty()) runs.push_back(ChangedRun{r.offset, r.oldBytes});
        try {
            // No steps are passed: a restore keeps no backup of what it replaces.
            outcome.parts = ComposeObject(source, runs, backup.original.size, {}).parts;
        } catch (const XMP_Error& e) {
            throw XMP_Error(e.GetID(), std::string("nothing was restored: ") + e.GetErrMsg());
        }
    }
    // Compared by presence and digest, so a sidecar that already is the original one is neither
    // written nor deleted.
    if (SidecarStateOf(backup.originalSidecar) != sidecarNow) {
        try {
            if (backup.originalSidecar)
                PutObject(sidecarLocation, BytesOf(*backup.originalSidecar));
            else
                DeleteObject(sidecarLocation);
        } catch (const RemoteError& e) {
            throw XMP_Error(kXMPErr_ExternalFailure,
                            "the MXF object was restored, but its sidecar " + sidecarLocation.Shown() +
                                " could not be put back (" + e.what() +
                                "): the object holds the metadata from before the backed-up update, the sidecar the "
                                "newer; " + shown + " is kept, it holds the old sidecar");
        }
    }
    // The backup goes last, once object and sidecar are back. Failing to delete it does not undo
    // the restore, so that ends up as a warning in the report.
    std::string warning;
    try {
        DeleteObject(backupLocation);
    } catch (const RemoteError& e) {
        warning = shown + " could not be removed (" + e.what() + "); it no longer matches the object";
    }
    meter.Into(outcome);
    std::string report = RollBackReport(shown, read.size, backup.original.size, outcome.bytesUploaded,
                                        "the object was restored from its backup: it is as it was before the first update that kept a backup") +
                         ObjectReportLines(outcome);
    if (!warning.empty()) report += "warning: " + warning + "\n";
    return report;
}

#else

// This build offers the same two functions, so callers need no condition of their own; either one
// raises kXMPErr_BadParam whatever it is given.
ObjectStoreOutcome CommitObjectStore(MXFFileSession&, const WritePlan&, std::uint64_t, const std::string&, bool)
{
    throw XMP_Error(kXMPErr_BadParam, "remote files (s3://, http://, https://) are not supported in this build");
}

std::string RestoreObjectBackup(MXFFileSession&)
{
    throw XMP_Error(kXMPErr_BadParam, "remote files (s3://, http://, https://) are not supported in this build");
}

#endif

} // namespace XMP_PLUGIN
