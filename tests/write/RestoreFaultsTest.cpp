// `mxfxmp restore` under faults, in real processes (strace fault injection): every sync, rename,
// unlink and MXF write of a restore fails in turn. Exit 0 means the file is restored byte for
// byte, and a warning names any clean-up step that failed after the old bytes were in place and
// synced (the last folder syncs, removing the backup); exit 1 means nothing was restored: after
// the next open the file and its sidecar are the backed-up store's, and the backup still undoes
// it. MediaInfo reads the title of the state found.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/support/TestFiles.hpp"
#include "tests/write/HostCommand.hpp"

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;
using namespace mxfxmp::writetest;

std::string MediaInfoTitle(const fs::path& file)
{
    return MediaInfoItem(file.string(), "ProgrammeTitle");
}

std::optional<std::string> ReadIfThere(const fs::path& path)
{
    if (!fs::exists(fs::symlink_status(path)))
        return std::nullopt;
    return mxfxmp::test::readFile(path);
}

// One injected fault: a system call and which of its calls fails (strace's `when`).
struct Fault {
    std::string call;
    int when = 0;
    std::string traced; // the traced line, for messages
    bool onMedia = false;
};

class RestoreFaults : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (mxfxmp::writetest::Run("command -v strace").status != 0)
            FAIL() << "strace is needed (scripts/deps.sh test installs it)";
        file_ = dir_ / "f.mxf";
        sidecar_ = file_.string() + ".xmp";
        backup_ = file_.string() + ".mxfxmp-backup";
        auto options = fx::presetOptions("ukdpp");
        options.partitions.front().fillAfterMetadata = 0; // the backed-up store relocates into the footer
        fx::writeFixture(options, file_);
        if (GetParam()) {
            ASSERT_EQ(Host({"set", "-q", file_.string(), "dc:description=Before the backup"}).status, 0);
        }
        original_ = mxfxmp::test::readFile(file_);
        originalSidecar_ = ReadIfThere(sidecar_);
        ASSERT_EQ(Host({"set", "-q", "--backup", file_.string(), "as11c:programmeTitle=" + Stored()}).status, 0);
        stored_ = mxfxmp::test::readFile(file_);
        storedSidecar_ = ReadIfThere(sidecar_);
        storedBackup_ = mxfxmp::test::readFile(backup_);
        ASSERT_GT(stored_.size(), original_.size());
    }

    static std::string Stored() { return "Stored " + std::string(120, 's'); }

    // Back to the state right after the backed-up store.
    void PutBackStored()
    {
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            fs::remove(entry.path());
        mxfxmp::test::writeFile(file_, stored_);
        if (storedSidecar_)
            mxfxmp::test::writeFile(sidecar_, *storedSidecar_);
        mxfxmp::test::writeFile(backup_, storedBackup_);
    }

    // Every call of a clean restore that a fault can hit.
    std::vector<Fault> FaultsOfARestore()
    {
        PutBackStored();
        const fs::path trace = scratch_ / "trace";
        const std::string calls = "fsync,fdatasync,unlink,unlinkat,rename,renameat,renameat2";
        EXPECT_EQ(HostUnder(std::string(kStrace) + " -o " + Quote(trace.string()) + " -e trace=" + calls, {"restore", file_.string()}).status, 0);
        const fs::path mediaTrace = scratch_ / "media-trace";
        PutBackStored();
        EXPECT_EQ(HostUnder(std::string(kStrace) + " -o " + Quote(mediaTrace.string()) + " -P " + Quote(file_.string()) +
                                " -e trace=write,pwrite64",
                            {"restore", file_.string()})
                      .status,
                  0);
        std::vector<Fault> faults;
        // The MXF writes first: they all come before the commit point.
        for (const auto& [path, onMedia] : {std::pair{mediaTrace, true}, std::pair{trace, false}})
            for (const TracedCall& call : TracedCalls(mxfxmp::test::readFile(path)))
                faults.push_back({call.name, call.when, call.line, onMedia});
        return faults;
    }

    mxfxmp::test::ScratchDir dir_;
    mxfxmp::test::ScratchDir scratch_;
    fs::path file_;
    fs::path sidecar_;
    fs::path backup_;
    std::string original_;
    std::optional<std::string> originalSidecar_;
    std::string stored_;
    std::optional<std::string> storedSidecar_;
    std::string storedBackup_;
};

TEST_P(RestoreFaults, ExitStatusSaysWhetherTheFileWasRestored)
{
    const std::vector<Fault> faults = FaultsOfARestore();
    ASSERT_GE(faults.size(), 6u);
    // The steps after the old bytes are in place and synced: the journal's removal, its folder
    // sync, the backup's removal, its folder sync.
    const std::string journalRemoval = "unlink(\"" + file_.string() + ".mxfxmp-journal\")";
    const std::string backupRemoval = "unlink(\"" + backup_.string() + "\")";
    bool afterJournalRemoval = false;
    unsigned warned = 0;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.traced);
        PutBackStored();
        std::string wrapper = std::string(kStrace) + " -o /dev/null -e inject=" + fault.call + ":error=EIO:when=" + std::to_string(fault.when);
        if (fault.onMedia)
            wrapper += " -P " + Quote(file_.string()) + " -e trace=" + fault.call;
        const Outcome restore = HostUnder(wrapper, {"restore", file_.string()});
        const bool cleanUp = afterJournalRemoval;
        if (!fault.onMedia && Contains(fault.traced, journalRemoval))
            afterJournalRemoval = true; // what comes after the commit point is clean-up

        if (restore.status == 0) {
            EXPECT_TRUE(cleanUp) << "exit 0 though the restore's own step failed\n" << restore.err;
            EXPECT_TRUE(mxfxmp::test::readFile(file_) == original_) << "exit 0 but the file is not restored";
            EXPECT_EQ(ReadIfThere(sidecar_), originalSidecar_);
            EXPECT_TRUE(Contains(restore.err, ": warning: restored, but ")) << restore.err;
            EXPECT_EQ(MediaInfoTitle(file_), "Fixture Programme");
            ++warned;
            // A backup that is still there describes a state the file no longer holds.
            if (fs::exists(backup_)) {
                const Outcome again = Host({"restore", file_.string()});
                EXPECT_EQ(again.status, 1);
                EXPECT_TRUE(mxfxmp::test::readFile(file_) == original_);
            }
            continue;
        }
        EXPECT_EQ(restore.status, 1) << restore.err;
        EXPECT_FALSE(cleanUp) << "a failed clean-up step made the restore fail: " << restore.err;
        EXPECT_TRUE(Contains(restore.err, "nothing was restored")) << restore.err;
        // The next open rolls back whatever the restore left; then the file is the stored one and
        // the backup still undoes it.
        ASSERT_EQ(Host({"read", "-q", file_.string()}).status, 0);
        EXPECT_TRUE(mxfxmp::test::readFile(file_) == stored_) << "exit 1 but the file is not the stored one";
        EXPECT_EQ(ReadIfThere(sidecar_), storedSidecar_);
        EXPECT_EQ(MediaInfoTitle(file_), Stored());
        const Outcome again = Host({"restore", file_.string()});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_TRUE(mxfxmp::test::readFile(file_) == original_);
    }
    EXPECT_TRUE(afterJournalRemoval) << "the restore's journal was never removed";
    EXPECT_GE(warned, 3u) << "the clean-up steps (" << backupRemoval << " and the folder syncs) were not all hit";
}

#ifdef MXFXMP_TEST_SANITIZED
INSTANTIATE_TEST_SUITE_P(Sidecar, RestoreFaults, ::testing::Values(true),
#else
INSTANTIATE_TEST_SUITE_P(Sidecar, RestoreFaults, ::testing::Bool(),
#endif
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "SidecarBefore" : "NoSidecarBefore";
                         });

} // namespace
