// The backup keeps the first original, through the real mxfxmp program: after two, three and
// more stores in a row (backed up or not, in place and relocating into the footer, on fixtures
// and on copies of files written by the independent AS-11 tool), `restore` gives back the MXF
// file byte for byte and its sidecar as they were before the first backed-up store, as MediaInfo
// and ExifTool also read them. A backup that a change by another program made unfit is left
// alone (with a warning) or stops a backed-up store before anything is written, and restore
// refuses it. Under faults injected into a later store (every sync, rename, unlink and MXF write
// failing, or the process killed there), restore after the next open still gives back the first
// original.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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

// Values that outgrow the fill after a file's header metadata: the store relocates into the footer.
const std::vector<std::string> kGrow = {"as11c:seriesTitle=" + std::string(127, 'S'),
                                        "as11c:episodeTitleNumber=" + std::string(127, 'E'),
                                        "as11u:synopsis=" + std::string(250, 'Y')};

std::string MediaInfoTitle(const fs::path& file)
{
    return MediaInfoItem(file.string(), "ProgrammeTitle");
}

std::string ExifToolDescription(const fs::path& sidecar)
{
    std::string text = Run("exiftool -s3 -XMP-dc:Description " + Quote(sidecar.string())).out;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::optional<std::string> ReadIfThere(const fs::path& path)
{
    if (!fs::exists(fs::symlink_status(path)))
        return std::nullopt;
    return mxfxmp::test::readFile(path);
}

struct Layout {
    const char* what;
    std::function<void(const fs::path&)> write; // the MXF file
    bool interop = false;
};

std::vector<Layout> Layouts()
{
    return {
        {"in place", [](const fs::path& f) { fx::writeFixture(fx::presetOptions("ukdpp"), f); }},
        {"relocating at KAG 1", [](const fs::path& f) {
             auto options = fx::presetOptions("ukdpp");
             options.partitions.front().fillAfterMetadata = 0;
             fx::writeFixture(options, f);
         }},
        {"delivery layout at KAG 512, relocating", [](const fs::path& f) {
             auto options = fx::presetOptions("delivery-kag512");
             options.partitions.front().fillAfterMetadata = 0;
             fx::setFrames(options, 3);
             fx::writeFixture(options, f);
         }},
        {"independent tool's file, in place", [](const fs::path& f) {
             fs::copy_file(mxfxmp::test::interopDir() / "a_ukdpp_full_3parts_1080i50.mxf", f);
             fs::permissions(f, fs::perms(0644));
         }, true},
        {"independent tool's single-pass file, footer metadata", [](const fs::path& f) {
             fs::copy_file(mxfxmp::test::interopDir() / "g2_ukdpp_single_pass_footer_metadata.mxf", f);
             fs::permissions(f, fs::perms(0644));
         }, true},
    };
}

struct Step {
    bool backup;
    std::vector<std::string> assignments;
};

struct Sequence {
    const char* what;
    std::vector<Step> steps;
};

std::vector<Sequence> Sequences()
{
    std::vector<std::string> grow = kGrow;
    grow.push_back("as11c:programmeTitle=Second");
    return {
        {"two backed-up stores", {{true, {"as11c:programmeTitle=First"}}, {true, {"as11c:programmeTitle=Second"}}}},
        {"three backed-up stores, the second relocating",
         {{true, {"as11c:programmeTitle=First"}}, {true, grow}, {true, {"as11c:programmeTitle=Third"}}}},
        {"stores without a backup between, one relocating, one of the sidecar only",
         {{true, {"as11c:programmeTitle=First"}},
          {false, grow},
          {false, {"dc:description=Only the sidecar changes"}},
          {true, {"as11c:programmeTitle=Fourth"}}}},
    };
}

TEST(BackupHistory, RestoreGivesBackTheFileAsItWasBeforeTheFirstBackedUpStore)
{
    const std::vector<Layout> layouts = Layouts();
    const std::vector<Sequence> sequences = Sequences();
    // Every sequence on the small fixtures, with and without a sidecar before; the one with a
    // relocation and stores without a backup between on the delivery layout and the
    // independent tool's files.
    struct Case {
        std::size_t layout;
        std::size_t sequence;
        bool sidecarBefore;
    };
    std::vector<Case> cases;
#ifdef MXFXMP_TEST_SANITIZED
    cases = {{0, 1, false}, {1, 2, true}};
#else
    for (std::size_t l = 0; l < 2; ++l)
        for (std::size_t q = 0; q < sequences.size(); ++q)
            cases.push_back({l, q, q == 2});
    cases.push_back({0, 0, true});
    for (std::size_t l = 2; l < layouts.size(); ++l)
        cases.push_back({l, 2, true});
#endif
    for (const Case& c : cases) {
        const Layout& layout = layouts[c.layout];
        const Sequence& sequence = sequences[c.sequence];
        const bool sidecarBefore = c.sidecarBefore;
        if (layout.interop && mxfxmp::test::interopDir().empty()) {
            std::printf("skipped %s: interop folder not found (set MXFXMP_INTEROP_DIR)\n", layout.what);
            continue;
        }
        SCOPED_TRACE(std::string(layout.what) + ", " + sequence.what + (sidecarBefore ? ", a sidecar before" : ""));
        mxfxmp::test::ScratchDir dir;
        const fs::path file = dir / "f.mxf";
        const fs::path sidecar = file.string() + ".xmp";
        const fs::path backup = file.string() + ".mxfxmp-backup";
        layout.write(file);
        if (sidecarBefore) {
            ASSERT_EQ(Host({"set", "-q", file.string(), "dc:description=The original sidecar"}).status, 0);
        }
        const std::string original = mxfxmp::test::readFile(file);
        const std::optional<std::string> originalSidecar = ReadIfThere(sidecar);
        const std::string originalTitle = MediaInfoTitle(file);

        bool relocated = false;
        for (std::size_t k = 0; k < sequence.steps.size(); ++k) {
            std::vector<std::string> set = {"set", file.string()};
            if (sequence.steps[k].backup)
                set.push_back("--backup");
            set.insert(set.end(), sequence.steps[k].assignments.begin(), sequence.steps[k].assignments.end());
            const Outcome done = Host(set);
            ASSERT_EQ(done.status, 0) << done.err;
            EXPECT_EQ(done.err, "") << "step " << k;
            relocated = relocated || Contains(done.out, "relocated into the footer");
            ASSERT_TRUE(fs::exists(backup)) << "step " << k;
            if (k > 0) {
                EXPECT_TRUE(Contains(done.out, "the backup still holds the metadata from before its first store"))
                    << done.out;
            }
        }
        EXPECT_NE(MediaInfoTitle(file), originalTitle);
        if (!layout.interop && std::string(layout.what) != "in place" && sequence.steps.size() > 2) {
            EXPECT_TRUE(relocated) << "no store relocated the metadata";
        }

        const Outcome restore = Host({"restore", file.string()});
        ASSERT_EQ(restore.status, 0) << restore.err;
        EXPECT_EQ(restore.err, "");
        EXPECT_TRUE(mxfxmp::test::readFile(file) == original) << "restore did not give back the first original";
        EXPECT_EQ(ReadIfThere(sidecar), originalSidecar);
        EXPECT_EQ(MediaInfoTitle(file), originalTitle);
        if (sidecarBefore) {
            EXPECT_EQ(ExifToolDescription(sidecar), "The original sidecar");
        }
        EXPECT_FALSE(fs::exists(backup));
        EXPECT_FALSE(fs::exists(backup.string() + "-new"));
    }
}

// What another program changed, restore must not write over: the backup is then neither
// extended nor applied.
TEST(BackupHistory, ABackupAChangeByAnotherProgramMadeUnfitIsNeitherExtendedNorApplied)
{
    struct Change {
        const char* what;
        std::function<void(const fs::path& file, const fs::path& sidecar)> make;
    };
    const Change changes[] = {
        {"a byte appended to the MXF file",
         [](const fs::path& f, const fs::path&) { mxfxmp::test::writeFile(f, mxfxmp::test::readFile(f) + "x"); }},
        {"the sidecar edited by hand",
         [](const fs::path&, const fs::path& s) { mxfxmp::test::writeFile(s, mxfxmp::test::readFile(s) + "\n"); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        mxfxmp::test::ScratchDir dir;
        const fs::path file = dir / "f.mxf";
        const fs::path sidecar = file.string() + ".xmp";
        const fs::path backup = file.string() + ".mxfxmp-backup";
        fx::writeFixture(fx::presetOptions("ukdpp"), file);
        ASSERT_EQ(Host({"set", "-q", "--backup", file.string(), "as11c:programmeTitle=First"}).status, 0);
        change.make(file, sidecar);
        const std::string kept = mxfxmp::test::readFile(backup);

        // A store that asks for a backup stops before anything is written, and so does its dry run.
        const std::string media = mxfxmp::test::readFile(file);
        const std::string packet = mxfxmp::test::readFile(sidecar);
        for (const bool dry : {true, false}) {
            std::vector<std::string> set = {"set", "--backup", file.string(), "as11c:programmeTitle=Refused"};
            if (dry)
                set.push_back("--dry-run");
            const Outcome refused = Host(set);
            EXPECT_EQ(refused.status, 1) << refused.out;
            EXPECT_TRUE(Contains(refused.err, "the file or its sidecar changed after the update that " + backup.string() +
                                                  " undoes, so it cannot keep the metadata from before it"))
                << refused.err;
            EXPECT_TRUE(Contains(refused.err, "nothing was written")) << refused.err;
        }
        EXPECT_TRUE(mxfxmp::test::readFile(file) == media);
        EXPECT_EQ(mxfxmp::test::readFile(sidecar), packet);
        EXPECT_EQ(mxfxmp::test::readFile(backup), kept);

        // One that asks for none stores, and says the backup was left as it is.
        const Outcome stored = Host({"set", file.string(), "as11c:programmeTitle=Stored anyway"});
        EXPECT_EQ(stored.status, 0) << stored.err;
        EXPECT_TRUE(Contains(stored.err, ": warning: the file or its sidecar changed after the update that " +
                                             backup.string() + " undoes: it was left as it is, and restore refuses it"))
            << stored.err;
        EXPECT_EQ(MediaInfoTitle(file), "Stored anyway");
        EXPECT_EQ(mxfxmp::test::readFile(backup), kept);

        const std::string after = mxfxmp::test::readFile(file);
        const Outcome restore = Host({"restore", file.string()});
        EXPECT_EQ(restore.status, 1);
        EXPECT_TRUE(Contains(restore.err, "nothing was restored")) << restore.err;
        EXPECT_TRUE(mxfxmp::test::readFile(file) == after);
    }
}

// A later store, backed up or not, relocating into the footer, meets a fault at every sync,
// rename, unlink and write of the MXF file (EIO), or is killed there: after the next open (which
// rolls back what the store left) the file is the state before it or after it, and restore then
// gives back the first original byte for byte.
TEST(BackupHistory, ALaterStoreUnderFaultsLeavesABackupThatGivesBackTheFirstOriginal)
{
    if (mxfxmp::writetest::Run("command -v strace").status != 0)
        FAIL() << "strace is needed (scripts/deps.sh test installs it)";
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "f.mxf";
    const fs::path backup = file.string() + ".mxfxmp-backup";
    auto options = fx::presetOptions("ukdpp");
    options.partitions.front().fillAfterMetadata = 0;
    fx::writeFixture(options, file);
    ASSERT_EQ(Host({"set", "-q", file.string(), "dc:description=The original sidecar"}).status, 0);
    const std::string original = mxfxmp::test::readFile(file);
    const std::string originalSidecar = mxfxmp::test::readFile(file.string() + ".xmp");
    ASSERT_EQ(Host({"set", "-q", "--backup", file.string(), "as11c:programmeTitle=First"}).status, 0);
    const std::string afterFirst = mxfxmp::test::readFile(file);

    // The folder after the first store, to start every trial from.
    std::vector<std::pair<fs::path, std::string>> first;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        first.emplace_back(entry.path(), mxfxmp::test::readFile(entry.path()));
    const auto putBack = [&] {
        for (const auto& entry : fs::directory_iterator(dir.path()))
            fs::remove(entry.path());
        for (const auto& [path, bytes] : first)
            mxfxmp::test::writeFile(path, bytes);
    };

    std::vector<std::string> later = {"set", "-q", file.string(), "as11c:programmeTitle=Later"};
    later.insert(later.end(), kGrow.begin(), kGrow.end());
    // A store without --backup extends the backup the same way; MXFXMP_CRASH_SWEEP=1 tries it too,
    // and kills the process at the MXF writes as well (the journal's own sweeps do that).
    const char* sweep = std::getenv("MXFXMP_CRASH_SWEEP");
    const bool thorough = sweep && *sweep && std::string(sweep) != "0";
#ifdef MXFXMP_TEST_SANITIZED
    const bool kills = thorough;
    const bool mediaWrites = thorough;
#else
    const bool kills = true;
    const bool mediaWrites = true;
#endif
    for (const bool backed : {true, false}) {
        if (!backed && !thorough)
            break;
        std::vector<std::string> command = later;
        if (backed)
            command.insert(command.begin() + 1, "--backup");
        putBack();
        const fs::path trace = dir.path().parent_path() / (dir.path().filename().string() + ".trace");
        const fs::path mediaTrace = trace.string() + "-media";
        ASSERT_EQ(HostUnder(std::string(kStrace) + " -o " + Quote(trace.string()) +
                                " -e trace=fsync,fdatasync,unlink,unlinkat,rename,renameat,renameat2",
                            command)
                      .status,
                  0);
        putBack();
        ASSERT_EQ(HostUnder(std::string(kStrace) + " -o " + Quote(mediaTrace.string()) + " -P " + Quote(file.string()) +
                                " -e trace=write,pwrite64",
                            command)
                      .status,
                  0);
        std::vector<std::pair<TracedCall, bool>> calls; // and whether it is a write of the MXF file
        for (const TracedCall& call : TracedCalls(mxfxmp::test::readFile(trace)))
            calls.emplace_back(call, false);
        if (mediaWrites)
            for (const TracedCall& call : TracedCalls(mxfxmp::test::readFile(mediaTrace)))
                calls.emplace_back(call, true);
        fs::remove(trace);
        fs::remove(mediaTrace);
        ASSERT_GE(calls.size(), 10u);
        const std::string stored = mxfxmp::test::readFile(file);

        for (const auto& [call, onMedia] : calls) {
            for (const char* fault : {"error=EIO", "signal=KILL"}) {
                if (std::string(fault) == "signal=KILL" && (!kills || (onMedia && !thorough)))
                    continue;
                SCOPED_TRACE(std::string(backed ? "--backup, " : "") + fault + " at " + call.line);
                putBack();
                std::string wrapper = std::string(kStrace) + " -o /dev/null -e inject=" + call.name + ":" + fault +
                                      ":when=" + std::to_string(call.when);
                if (onMedia)
                    wrapper += " -P " + Quote(file.string()) + " -e trace=" + call.name;
                const Outcome store = HostUnder(wrapper, command);
                const Outcome read = Host({"read", "-q", file.string()});
                ASSERT_EQ(read.status, 0) << read.err;
                const std::string now = mxfxmp::test::readFile(file);
                EXPECT_TRUE(now == afterFirst || now == stored) << "neither the state before nor after";
                if (store.status == 0) {
                    EXPECT_TRUE(now == stored) << "exit 0 but the store did not happen";
                }
                const Outcome restore = Host({"restore", file.string()});
                ASSERT_EQ(restore.status, 0) << "store: " << store.err << "\nrestore: " << restore.err;
                EXPECT_TRUE(mxfxmp::test::readFile(file) == original) << "not the first original";
                EXPECT_EQ(mxfxmp::test::readFile(file.string() + ".xmp"), originalSidecar);
                EXPECT_FALSE(fs::exists(backup));
            }
        }
    }
}

} // namespace
