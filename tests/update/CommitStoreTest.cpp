// The commit of a store on a recording in-memory folder: a store lands with everything synced in
// the order that makes it crash-safe; a failure of any single operation, or of every operation
// from some point on, leaves the media file and the sidecar as they were (at the latest after
// the next open's recovery); journals that are not this file's are never applied; a kept backup
// undoes its store.
#include "update/CommitStore.hpp"

#include "tests/crash/MemoryFiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace XMP_PLUGIN {
namespace {

using mxfxmp::crash::Bytes;
using mxfxmp::crash::FileOp;
using mxfxmp::crash::FileSet;
using mxfxmp::crash::MemoryFiles;
using mxfxmp::crash::Summary;
using mxfxmp::crash::ToBytes;

const std::string kMedia = "/media/clip.mxf";
const std::string kSidecar = kMedia + ".xmp";
const std::string kJournal = kMedia + ".mxfxmp-journal";
const std::string kBackup = kMedia + ".mxfxmp-backup";

// A journal with the byte at `offset` changed by `flip`, and its checksum made to fit again:
// what someone who computes the checksum could plant.
Bytes Resealed(Bytes journal, std::size_t offset, std::uint8_t flip)
{
    journal.at(offset) ^= flip;
    const std::size_t body = journal.size() - sizeof(Sha256Digest);
    const Sha256Digest digest = Sha256(std::span(journal).first(body));
    std::copy(digest.begin(), digest.end(), journal.begin() + static_cast<std::ptrdiff_t>(body));
    return journal;
}

Bytes MediaBefore()
{
    Bytes media(20000);
    std::iota(media.begin(), media.end(), std::uint8_t{7});
    return media;
}

// What a store is asked to do, on which folder.
struct StoreCase {
    const char* what;
    std::optional<std::string> oldSidecar;
    std::string newSidecar;
    WritePlan plan;
    bool keepBackup = false;
};

std::vector<StoreCase> StoreCases()
{
    WritePlan relocation;
    relocation.patches.push_back({19000 + 14, {1}, "footer open"});
    relocation.patches.push_back({19100, Bytes(3000, 0x42), "metadata past the end"});
    relocation.patches.push_back({19000, Bytes(20, 0x43), "footer pack"});
    relocation.patches.push_back({14, {1}, "header open"});
    WritePlan inPlace;
    inPlace.patches.push_back({1000, Bytes(4000, 0x21), "metadata and fill"});
    WritePlan shrink;
    shrink.patches.push_back({15000, Bytes(100, 0x31), "metadata"});
    shrink.truncateTo = 15100;
    return {
        {"in place, sidecar grows", std::string("<old/>"), std::string(300, 'n'), inPlace},
        {"relocation, sidecar created", std::nullopt, "<new sidecar/>", relocation},
        {"file cut, sidecar shrinks", std::string(5000, 'o'), "<short/>", shrink},
        {"sidecar only", std::string("<old/>"), "<new/>", WritePlan{}},
        {"backup kept", std::string("<old/>"), "<new/>", inPlace, true},
    };
}

FileSet Before(const StoreCase& c)
{
    FileSet files{{kMedia, MediaBefore()}};
    if (c.oldSidecar)
        files[kSidecar] = ToBytes(*c.oldSidecar);
    return files;
}

Bytes MediaAfter(const StoreCase& c)
{
    MemoryFiles scratch({{kMedia, MediaBefore()}});
    auto media = scratch.open(kMedia, true);
    for (const Patch& p : c.plan.patches)
        media->write(p.offset, p.bytes);
    if (c.plan.truncateTo)
        media->resize(*c.plan.truncateTo);
    return scratch.current().at(kMedia);
}

FileSet After(const StoreCase& c)
{
    FileSet files{{kMedia, MediaAfter(c)}, {kSidecar, ToBytes(c.newSidecar)}};
    return files;
}

// A store of `c` on `media` giving the sidecar what `newSidecar` makes (the case's text when none).
CommitRequest RequestOf(const StoreCase& c, CommitFile& media, std::unique_ptr<ByteSource> newSidecar = nullptr)
{
    CommitRequest rq;
    rq.mediaPath = kMedia;
    rq.media = &media;
    rq.plan = c.plan;
    rq.sidecarPath = kSidecar;
    rq.sidecarChange = SidecarChange::Write;
    rq.newSidecar = newSidecar ? std::move(newSidecar) : std::make_unique<OwnedText>(c.newSidecar);
    rq.keepBackup = c.keepBackup;
    return rq;
}

CommitOutcome Store(const StoreCase& c, MemoryFiles& files)
{
    auto media = files.open(kMedia, true);
    return CommitStore(RequestOf(c, *media), files);
}

FileSet WithoutBackup(FileSet files)
{
    files.erase(kBackup);
    return files;
}

std::ptrdiff_t IndexOf(const std::vector<FileOp>& trace, const std::function<bool(const FileOp&)>& match,
                       bool last = false)
{
    const auto it = last ? std::find_if(trace.rbegin(), trace.rend(), match).base() - 1
                         : std::find_if(trace.begin(), trace.end(), match);
    return it - trace.begin();
}

TEST(CommitStore, StoreLandsWithJournalFirstAndEverySyncBeforeTheNextStep)
{
    for (const StoreCase& c : StoreCases()) {
        SCOPED_TRACE(c.what);
        MemoryFiles files(Before(c));
        const CommitOutcome outcome = Store(c, files);
        EXPECT_EQ(WithoutBackup(files.current()), After(c));
        EXPECT_EQ(outcome.backupKept, c.keepBackup);
        EXPECT_EQ(files.current().count(kBackup), c.keepBackup ? 1u : 0u);
        EXPECT_EQ(outcome.fileSizeBefore, 20000u);
        EXPECT_EQ(outcome.fileSizeAfter, MediaAfter(c).size());
        EXPECT_EQ(outcome.sidecarBytes, c.newSidecar.size());

        const auto& t = files.trace();
        const bool media = !c.plan.patches.empty();
        EXPECT_EQ(outcome.journalBytes > 0, media || c.keepBackup);
        const auto firstMediaWrite = IndexOf(t, [](const FileOp& op) { return op.kind == FileOp::Kind::Write && op.file == 0; });
        const auto mediaSync = IndexOf(t, [](const FileOp& op) { return op.kind == FileOp::Kind::Sync && op.file == 0; });
        const auto journalNamed = IndexOf(t, [](const FileOp& op) { return op.kind == FileOp::Kind::Replace && op.target == kJournal; });
        const auto sidecarNamed = IndexOf(t, [](const FileOp& op) { return op.kind == FileOp::Kind::Replace && op.target == kSidecar; });
        const auto journalGone = IndexOf(t, [](const FileOp& op) {
            return (op.kind == FileOp::Kind::Remove || op.kind == FileOp::Kind::Replace) && op.name == kJournal;
        });
        const auto folderSyncAfter = [&](std::ptrdiff_t at) {
            return std::any_of(t.begin() + at, t.end(), [](const FileOp& op) { return op.kind == FileOp::Kind::SyncFolder; });
        };
        const auto lastOp = static_cast<std::ptrdiff_t>(t.size()) - 1;
        EXPECT_EQ(t.back().kind, FileOp::Kind::SyncFolder) << "the last step is on the disk before success";
        EXPECT_TRUE(folderSyncAfter(sidecarNamed));
        if (media) {
            EXPECT_LT(journalNamed, firstMediaWrite);
            EXPECT_TRUE(std::any_of(t.begin() + journalNamed, t.begin() + firstMediaWrite,
                                    [](const FileOp& op) { return op.kind == FileOp::Kind::SyncFolder; }))
                << "the journal's name is on the disk before the file changes";
            EXPECT_LT(firstMediaWrite, mediaSync);
            EXPECT_LT(mediaSync, sidecarNamed);
            EXPECT_LT(sidecarNamed, journalGone);
            EXPECT_TRUE(std::any_of(t.begin() + sidecarNamed, t.begin() + journalGone,
                                    [](const FileOp& op) { return op.kind == FileOp::Kind::SyncFolder; }))
                << "the new sidecar is named on the disk before the journal goes";
            EXPECT_LE(journalGone, lastOp);
        }
    }
}

// Whatever single operation fails, and whatever fails from some operation on, the store raises
// the true cause and the folder is as it was, at the latest once the next open has recovered.
TEST(CommitStore, AnyFailureLeavesMediaAndSidecarAsTheyWere)
{
    for (const StoreCase& c : StoreCases()) {
        MemoryFiles probe(Before(c));
        Store(c, probe);
        const std::size_t operations = probe.operationsSoFar();
        for (const bool dead : {false, true}) {
            for (std::size_t n = 0; n < operations; ++n) {
                SCOPED_TRACE(std::string(c.what) + (dead ? ", disk dead from operation " : ", operation ") +
                             std::to_string(n) + " fails");
                MemoryFiles files(Before(c));
                files.failOperation(n, XMP_Error(kXMPErr_DiskSpace, "Host_IO::Write, disk full"), dead);
                std::string message;
                try {
                    Store(c, files);
                    ADD_FAILURE() << "the store reported success";
                } catch (const XMP_Error& e) {
                    EXPECT_EQ(e.GetID(), kXMPErr_DiskSpace);
                    message = e.GetErrMsg();
                    EXPECT_EQ(message.rfind("Host_IO::Write, disk full", 0), 0u) << message;
                }
                if (!dead) {
                    EXPECT_EQ(Summary(files.current()), Summary(Before(c)));
                    continue;
                }
                // The disk comes back; the next open does what the roll-back could not. Only
                // when the store had happened and just its last sync failed may it stand, and
                // then the message says so. A dead disk may keep a temporary file, which the
                // next store replaces.
                MemoryFiles reopened(files.current());
                auto media = reopened.open(kMedia, true);
                RecoverFromJournal(kMedia, *media, reopened);
                FileSet after = reopened.current();
                after.erase(kMedia + ".mxfxmp-journal-new");
                after.erase(kSidecar + ".mxfxmp-new");
                if (message.find("hold the update") != std::string::npos)
                    EXPECT_EQ(Summary(WithoutBackup(after)), Summary(After(c)));
                else
                    EXPECT_EQ(Summary(after), Summary(Before(c)));
            }
        }
    }
}

TEST(CommitStore, NothingIsWrittenWhenTheFileChangedOrAnEarlierJournalIsThere)
{
    const StoreCase c = StoreCases().front();
    {
        MemoryFiles files(Before(c));
        auto media = files.open(kMedia, true);
        CommitRequest rq = RequestOf(c, *media);
        rq.verifyUnchanged = [] { throw XMP_Error(kXMPErr_ExternalFailure, "the file changed since it was read"); };
        EXPECT_THROW(CommitStore(rq, files), XMP_Error);
        EXPECT_TRUE(files.trace().empty());
    }
    {
        FileSet before = Before(c);
        before[kJournal] = ToBytes("someone else's");
        MemoryFiles files(before);
        try {
            Store(c, files);
            ADD_FAILURE() << "stored over a journal";
        } catch (const XMP_Error& e) {
            EXPECT_EQ(std::string(e.GetErrMsg()),
                      kJournal + " of an earlier update is still there; open the file again to roll it back");
        }
        EXPECT_EQ(files.current(), before);
    }
}

// A new sidecar made afresh each time it is asked for (as a serialiser makes it); `second` runs
// when it is made the second time, into its file.
class RemadeSidecar final : public ByteSource {
public:
    RemadeSidecar(std::string first, std::string second, std::function<void()> onSecond)
        : first_(std::move(first)), second_(std::move(second)), onSecond_(std::move(onSecond))
    {
    }
    std::uint64_t size() override { return first_.size(); }
    void produce(const ByteSink& sink) override
    {
        if (++made_ == 2 && onSecond_)
            onSecond_();
        HeldBytes(made_ == 1 ? first_ : second_).produce(sink);
    }

private:
    std::string first_, second_;
    std::function<void()> onSecond_;
    int made_ = 0;
};

// The journal takes the old sidecar from its file and the new one from its maker, each read
// again later (the old one for the roll-back, the new one into its file): when either is not
// what the journal holds by then, nothing of the store may stand.
TEST(CommitStore, NothingIsWrittenWhenASidecarIsNotWhatTheJournalTook)
{
    const StoreCase c = StoreCases().front();
    const std::string theirs = "<another writer's/>";
    struct Case {
        const char* what;
        std::string secondMaking;
        bool otherWriter;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"the new sidecar comes out otherwise", std::string(c.newSidecar.size(), 'x'), false,
         "the new sidecar came out differently the second time it was made"},
        {"another writer replaces the old sidecar", c.newSidecar, true, " changed while it was being replaced"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        MemoryFiles files(Before(c));
        auto media = files.open(kMedia, true);
        try {
            CommitStore(RequestOf(c, *media, std::make_unique<RemadeSidecar>(c.newSidecar, k.secondMaking, [&] {
                            if (k.otherWriter)
                                files.open(kSidecar, true)->write(0, ToBytes(theirs));
                        })),
                        files);
            ADD_FAILURE() << "the store reported success";
        } catch (const XMP_Error& e) {
            EXPECT_NE(std::string(e.GetErrMsg()).find(k.message), std::string::npos) << e.GetErrMsg();
        }
        FileSet expected = Before(c);
        if (k.otherWriter)
            expected[kSidecar] = ToBytes(theirs); // longer than the old one: all of it
        EXPECT_EQ(Summary(files.current()), Summary(expected));
    }
}

// The folder as a power loss in the middle of a store leaves it: the journal is on the disk, the
// media file half written.
FileSet Interrupted(const StoreCase& c)
{
    MemoryFiles files(Before(c));
    Store(c, files);
    const auto& t = files.trace();
    const auto firstMediaWrite = std::find_if(t.begin(), t.end(), [](const FileOp& op) {
        return op.kind == FileOp::Kind::Write && op.file == 0;
    });
    return mxfxmp::crash::AfterPowerLoss(Before(c), t,
                                         {static_cast<std::size_t>(firstMediaWrite - t.begin()) + 2,
                                          mxfxmp::crash::PowerLoss::Data::Kept, 0, std::nullopt, 1});
}

TEST(CommitStore, RecoveryRollsBackOnceAndRefusesJournalsThatAreNotThisFilesOwn)
{
    const StoreCase c = StoreCases()[1];
    const FileSet crashed = Interrupted(c);
    ASSERT_TRUE(crashed.count(kJournal));
    ASSERT_NE(crashed.at(kMedia), MediaBefore());
    {
        MemoryFiles files(crashed);
        auto media = files.open(kMedia, true);
        const auto report = RecoverFromJournal(kMedia, *media, files);
        ASSERT_TRUE(report);
        EXPECT_NE(report->find("mxfxmp-report 1\nresult: rolled-back\n"), std::string::npos) << *report;
        EXPECT_EQ(files.current(), Before(c));
        EXPECT_FALSE(RecoverFromJournal(kMedia, *media, files));
    }

    struct Foreign {
        const char* what;
        std::function<void(FileSet&)> change;
        const char* reason;
    };
    const Foreign foreign[] = {
        {"damaged", [](FileSet& f) { f[kJournal][70] ^= 1; }, "it is damaged (its checksum does not match)"},
        {"not a journal", [](FileSet& f) { f[kJournal] = ToBytes("notes"); }, "it is not an mxfxmp journal"},
        {"size out of reach", [](FileSet& f) { f[kMedia].resize(30000); },
         "the file's size (30000 bytes) is neither the size before the update nor one it could have reached"},
        {"a byte another writer changed", [](FileSet& f) { f[kMedia][14] = 0x77; },
         "the file's bytes at offset 14 are neither those before the update nor any it wrote"},
        {"written for another file", [](FileSet& f) { f[kJournal] = Resealed(f[kJournal], 64, 0x5A); },
         "it was written for another file: the device and inode it records are not this file's"},
        {"written by the other build", [](FileSet& f) { f[kJournal] = Resealed(f[kJournal], 40, 0x03); },
         "it was written by the Windows build of mxfxmp, which knows the file by its volume serial number and "
         "file index; this build cannot check those on this file: open the file with that build to roll it back"},
    };
    for (const Foreign& f : foreign) {
        SCOPED_TRACE(f.what);
        FileSet state = crashed;
        f.change(state);
        MemoryFiles files(state);
        auto media = files.open(kMedia, true);
        try {
            RecoverFromJournal(kMedia, *media, files);
            ADD_FAILURE() << "applied";
        } catch (const XMP_Error& e) {
            EXPECT_EQ(std::string(e.GetErrMsg()), kJournal + " was not applied: a journal that does not belong to this "
                                                                 "file lies beside it (" + f.reason +
                                                      "); nothing was changed. Move it away to use the file as it is");
        }
        EXPECT_EQ(files.current(), state);
    }

    // A journal written for clip.mxf does not apply to a copy under another name.
    FileSet renamed;
    renamed["/media/copy.mxf"] = crashed.at(kMedia);
    renamed["/media/copy.mxf.mxfxmp-journal"] = crashed.at(kJournal);
    MemoryFiles files(renamed);
    auto media = files.open("/media/copy.mxf", true);
    try {
        RecoverFromJournal("/media/copy.mxf", *media, files);
        ADD_FAILURE() << "applied to a copy";
    } catch (const XMP_Error& e) {
        EXPECT_NE(std::string(e.GetErrMsg()).find("it belongs to another file (clip.mxf)"), std::string::npos);
    }
    EXPECT_EQ(files.current(), renamed);
}

TEST(CommitStore, BackupUndoesItsStoreOnlyWhileTheFileHoldsWhatTheStoreWrote)
{
    for (const bool hadSidecar : {true, false}) {
        SCOPED_TRACE(hadSidecar ? "sidecar replaced" : "sidecar created");
        StoreCase c = StoreCases()[hadSidecar ? 0 : 1];
        c.keepBackup = true;
        MemoryFiles files(Before(c));
        Store(c, files);
        ASSERT_TRUE(files.current().count(kBackup));

        {
            // A byte the store wrote changed since: refused, nothing touched.
            FileSet changed = files.current();
            changed[kMedia][c.plan.patches.back().offset] ^= 1;
            MemoryFiles other(changed);
            auto media = other.open(kMedia, true);
            EXPECT_THROW(RestoreFromBackup(kMedia, *media, other), XMP_Error);
            EXPECT_EQ(other.current(), changed);
        }

        auto media = files.open(kMedia, true);
        const std::string report = RestoreFromBackup(kMedia, *media, files);
        EXPECT_NE(report.find("result: rolled-back"), std::string::npos);
        EXPECT_EQ(files.current(), Before(c));
        try {
            RestoreFromBackup(kMedia, *media, files);
            ADD_FAILURE() << "restored twice";
        } catch (const XMP_Error& e) {
            EXPECT_EQ(std::string(e.GetErrMsg()), "there is no backup to restore (" + kBackup + " is missing)");
        }
    }
}

// The media file and its sidecar, without the records and temporary files beside them.
FileSet MediaAndSidecar(const FileSet& files)
{
    FileSet kept;
    for (const std::string& name : {kMedia, kSidecar})
        if (files.count(name))
            kept[name] = files.at(name);
    return kept;
}

// Stores after a backed-up one extend its backup, whether or not they ask for one: a restore
// gives back the folder as it was before the first, also when a power loss interrupted a later
// store at any step (the next open rolls that store back, or the store stands and the restore
// takes the extended backup that was waiting for its name).
TEST(CommitStore, ABackupKeepsTheFirstStateThroughLaterStoresAndPowerLosses)
{
    const std::vector<StoreCase> cases = StoreCases();
    StoreCase first = cases[0]; // in place, sidecar grows
    first.keepBackup = true;
    MemoryFiles once(Before(first));
    Store(first, once);
    const FileSet afterFirst = once.current();
    ASSERT_TRUE(afterFirst.count(kBackup));

    for (const StoreCase& later : {cases[1], cases[2], cases[3]}) {
        for (const bool keep : {false, true}) {
            SCOPED_TRACE(std::string("then ") + later.what + (keep ? ", keeping a backup" : ""));
            StoreCase second = later;
            second.keepBackup = keep;
            MemoryFiles probe(afterFirst);
            const CommitOutcome outcome = Store(second, probe);
            EXPECT_TRUE(outcome.backupExtended);
            EXPECT_TRUE(outcome.warnings.empty());
            const FileSet afterSecond = probe.current();
            EXPECT_EQ(afterSecond.count(kBackup + "-new"), 0u);
            EXPECT_NE(afterSecond.at(kBackup), afterFirst.at(kBackup));
            {
                MemoryFiles files(afterSecond);
                auto media = files.open(kMedia, true);
                RestoreFromBackup(kMedia, *media, files);
                EXPECT_EQ(files.current(), Before(first));
            }

            const std::vector<FileOp>& trace = probe.trace();
            std::size_t olds = 0;
            std::size_t news = 0;
            for (const mxfxmp::crash::PowerLoss& loss : mxfxmp::crash::PowerLossesOf(trace, false)) {
                MemoryFiles files(mxfxmp::crash::AfterPowerLoss(afterFirst, trace, loss));
                auto media = files.open(kMedia, true);
                RecoverFromJournal(kMedia, *media, files);
                const FileSet found = MediaAndSidecar(files.current());
                if (found == MediaAndSidecar(afterFirst))
                    ++olds;
                else if (found == MediaAndSidecar(afterSecond))
                    ++news;
                else
                    ADD_FAILURE() << mxfxmp::crash::Describe(loss, trace) << ": neither store's state\n" << Summary(found);
                try {
                    RestoreFromBackup(kMedia, *media, files);
                } catch (const XMP_Error& e) {
                    ADD_FAILURE() << mxfxmp::crash::Describe(loss, trace) << ": " << e.GetErrMsg();
                    continue;
                }
                FileSet restored = files.current();
                // A temporary file of a store that never wrote its journal is harmless.
                restored.erase(kMedia + ".mxfxmp-journal-new");
                restored.erase(kSidecar + ".mxfxmp-new");
                EXPECT_EQ(Summary(restored), Summary(Before(first))) << mxfxmp::crash::Describe(loss, trace);
            }
            EXPECT_GT(olds, 0u);
            EXPECT_GT(news, 0u);
        }
    }
}

// A backup that no longer undoes what the file holds (another program changed the file) is left
// alone by a store that keeps none, with a warning, and stops one that would keep a backup
// before anything is written; a restore refuses it.
TEST(CommitStore, ABackupTheFileNoLongerFitsIsNeitherExtendedNorApplied)
{
    StoreCase first = StoreCases()[0];
    first.keepBackup = true;
    MemoryFiles once(Before(first));
    Store(first, once);
    FileSet changed = once.current();
    changed[kMedia][1500] ^= 0xFF; // inside what the first store wrote
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keeping a backup" : "keeping none");
        StoreCase second = StoreCases()[3]; // the sidecar only
        second.keepBackup = keep;
        MemoryFiles files(changed);
        if (keep) {
            try {
                Store(second, files);
                ADD_FAILURE() << "stored beside a backup that does not fit";
            } catch (const XMP_Error& e) {
                EXPECT_NE(std::string(e.GetErrMsg()).find("the file or its sidecar changed after the update that " + kBackup +
                                                          " undoes, so it cannot keep the metadata from before it"),
                          std::string::npos)
                    << e.GetErrMsg();
            }
            EXPECT_EQ(files.current(), changed);
            EXPECT_TRUE(files.trace().empty());
            continue;
        }
        const CommitOutcome outcome = Store(second, files);
        ASSERT_EQ(outcome.warnings.size(), 1u);
        EXPECT_NE(outcome.warnings[0].find("it was left as it is, and restore refuses it"), std::string::npos);
        EXPECT_EQ(files.current().at(kBackup), changed.at(kBackup));
        EXPECT_FALSE(outcome.backupExtended);
        const FileSet stored = files.current();
        auto media = files.open(kMedia, true);
        EXPECT_THROW(RestoreFromBackup(kMedia, *media, files), XMP_Error);
        EXPECT_EQ(files.current(), stored);
    }
}

} // namespace
} // namespace XMP_PLUGIN
