/*
 * Runs the store, recovery, backup check and restore of a media file through the session's already
 * open handle, wrapped as a CommitFile. What the session has decoded goes stale once bytes may
 * have changed, so the store, an update's rollback and the restore call AfterWrite on failure as
 * well as on success. A reader's recovery differs: it gives up its session, repairs the file by
 * path and opens a new session. Recovery belongs before the first read of the file, and the backup
 * check only answers whether a store would be refused.
 */
#include "mxf/MXFStoreCommit.hpp"

#include "io/XMP_IO.hpp"
#include "mxfaccess/MXFFileSession.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "update/KeptBackup.hpp"
#include "update/UpdatePlan.hpp"

#include <algorithm>
#include <limits>

namespace XMP_PLUGIN {

namespace {

// The instance's held sidecar, read through its own handle: a second open of the file would meet
// the instance's own exclusive hold.
class HeldSidecar final : public CommitFile {
public:
    explicit HeldSidecar(XMP_IO& file) : file_(file) {}

    std::uint64_t size() override { return static_cast<std::uint64_t>(file_.Length()); }

    void read(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        file_.Seek(static_cast<std::int64_t>(offset), SeekMode::FromStart);
        // The count passed to Read is 32 bits wide, so a large span goes in pieces of at most 1
        // GiB: 2.5 GiB is read as 1, 1 and 0.5 GiB. The span advances by the count asked for,
        // which relies on Read filling all of it.
        while (!out.empty()) {
            const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(out.size(), 1u << 30));
            file_.Read(out.data(), count, true);
            out = out.subspan(count);
        }
    }

    void write(std::uint64_t, std::span<const std::uint8_t>) override { Refuse(); }
    void reserve(std::uint64_t) override { Refuse(); }
    void resize(std::uint64_t) override { Refuse(); }
    void sync() override { Refuse(); }
    // Does nothing, because the handle belongs to the handler, which lets it go through
    // releaseSidecar.
    void close() override {}
    Host_IO::FileIdentity identity() override { Refuse(); }
    std::uint32_t links() override { Refuse(); }
    std::optional<std::string> readMarker(bool&) override { Refuse(); }
    bool writeMarker(std::string_view) override { Refuse(); }
    void removeMarker() override { Refuse(); }
    void denyOthersWrite() override { Refuse(); }

private:
    // Being noreturn lets the overrides that return a value end here without a return statement.
    [[noreturn]] static void Refuse()
    {
        throw XMP_Error(kXMPErr_InternalFailure, "the held sidecar is only read; it is replaced by a new file");
    }

    XMP_IO& file_;
};

} // namespace

CommitOutcome CommitMXFStore(MXFFileSession& session, const UpdatePlan& plan, MXFStoreRequest&& request)
{
    HostCommitFiles files;
    std::unique_ptr<CommitFile> media;
    if (session.IsOpen())
        media = WrapHandle(session.Handle(), false);
    // Lives in this frame because the request carries only a pointer to it, which has to stay
    // valid until CommitStore returns.
    std::optional<HeldSidecar> held;
    if (request.heldSidecar)
        held.emplace(*request.heldSidecar);

    CommitRequest rq;
    rq.mediaPath = session.MediaPath();
    rq.media = media.get();
    rq.plan = plan.writes;
    rq.verifyUnchanged = [&session] {
        if (session.IsOpen())
            session.VerifyUnchanged();
    };
    rq.sidecarPath = request.sidecarPath;
    if (request.newSidecar) {
        rq.sidecarChange = SidecarChange::Write;
        rq.newSidecar = std::move(request.newSidecar);
    }
    rq.heldSidecar = held ? &*held : nullptr;
    rq.sidecar = request.sidecar;
    // The handler's callback destroys the XMP_IO that `held` refers to, so nothing may read `held`
    // after it has been called.
    rq.releaseSidecar = request.releaseSidecar;
    // With no open media file there is nothing to back up, so the wish is dropped.
    rq.keepBackup = request.keepBackup && media != nullptr;

    const bool writesMedia = !rq.plan.patches.empty() || rq.plan.truncateTo.has_value();
    try {
        CommitOutcome outcome = CommitStore(rq, files);
        // A store that changes only the sidecar and keeps no backup leaves the media bytes alone,
        // so dropping the decoded metadata is enough.
        if (writesMedia || rq.keepBackup)
            session.AfterWrite();
        else
            session.ForgetLoadedMetadata();
        return outcome;
    } catch (...) {
        // Whatever the commit left (put back, or a journal for the next open), what the session
        // decoded no longer stands for the file.
        if (session.IsOpen())
            session.AfterWrite();
        throw;
    }
}

std::optional<std::string> RecoverInterruptedStore(std::unique_ptr<MXFFileSession>& session, bool forUpdate)
{
    if (!session || !session->IsOpen())
        return std::nullopt;
    // A copy, since the path is still needed after the session is destroyed below.
    const std::string mediaPath = session->MediaPath();
    HostCommitFiles files;
    if (forUpdate) {
        const std::unique_ptr<CommitFile> media = WrapHandle(session->Handle(), false);
        std::optional<std::string> report;
        try {
            report = RecoverFromJournal(mediaPath, *media, files);
        } catch (...) {
            session->AfterWrite();
            throw;
        }
        if (report)
            session->AfterWrite();
        return report;
    }
    std::optional<std::string> journal;
    {
        // The inner scope ends the wrapper before the session whose handle it wraps is reset.
        const std::unique_ptr<CommitFile> media = WrapHandle(session->Handle(), false);
        journal = InterruptedStoreOf(mediaPath, *media, files);
    }
    if (!journal)
        return std::nullopt;
    // Gives up the reader's shared hold, which would stand in the way of taking the file for
    // writing. If recovery then raises, the caller is left with a null session.
    session.reset();
    std::optional<std::string> report;
    try {
        report = RecoverFromJournal(mediaPath, true);
    } catch (const XMP_Error& e) {
        // Only a lack of permission is reworded; other failures keep their own cause.
        if (e.GetID() != kXMPErr_FilePermission)
            throw;
        throw XMP_Error(kXMPErr_FilePermission,
                        mediaPath + " is not read: an update of it was interrupted, and " + *journal +
                            " holds what it changed; the file may be half written until a user who may write it "
                            "opens it, which puts it back as it was before the update");
    }
    // This is a new object, so references taken from the earlier session are no longer valid.
    session = std::make_unique<MXFFileSession>(mediaPath, false);
    return report;
}

std::optional<std::string> BackupRefusal(MXFFileSession& session, const std::string& sidecarPath, XMP_IO* heldSidecar)
{
    if (!session.IsOpen())
        return std::nullopt;
    HostCommitFiles files;
    const std::unique_ptr<CommitFile> media = WrapHandle(session.Handle(), false);
    std::optional<std::string> sidecarNow;
    if (heldSidecar) {
        HeldSidecar held(*heldSidecar);
        sidecarNow = ReadContent(held, kMaxSidecarBytes, "MXF XMP sidecar file");
    } else {
        sidecarNow = files.openSidecar(sidecarPath, media->access())->read(kMaxSidecarBytes);
    }
    return UnfitBackup(session.MediaPath(), *media, sidecarNow, files);
}

std::string RestoreBackup(MXFFileSession& session)
{
    if (!session.IsOpen())
        throw XMP_Error(kXMPErr_ExternalFailure, session.MediaPath() + " is not there; nothing to restore");
    HostCommitFiles files;
    const std::unique_ptr<CommitFile> media = WrapHandle(session.Handle(), false);
    std::string report;
    try {
        report = RestoreFromBackup(session.MediaPath(), *media, files);
    } catch (...) {
        session.AfterWrite();
        throw;
    }
    session.AfterWrite();
    return report;
}

std::string CommitReportLines(const CommitOutcome& outcome)
{
    // Each line ends in a line feed, so the text can be appended to the update report: 512 journal
    // bytes, 3 syncs and a kept backup give "journal-bytes: 512", "syncs: 3" and "backup: kept".
    std::string lines = "journal-bytes: " + std::to_string(outcome.journalBytes) +
                        "\nsyncs: " + std::to_string(outcome.syncs) + "\n";
    if (outcome.backupKept)
        lines += "backup: kept\n";
    if (outcome.backupExtended)
        lines += "backup: extended\n";
    for (const std::string& warning : outcome.warnings)
        lines += "warning: " + warning + "\n";
    return lines;
}

} // namespace XMP_PLUGIN
