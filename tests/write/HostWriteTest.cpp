// The write path end to end through the mxfxmp program and the plug-in's API table: edits of
// every AS-11 value kind reach copies of the interop files and fixtures, peers read them, the
// essence and every byte an update may not touch stay as they were, and failures are reported.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/fixtures/KlvWalk.hpp"
#include "tests/support/TestFiles.hpp"
#include "tests/write/HostCommand.hpp"

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;
using Json = nlohmann::ordered_json;

using namespace mxfxmp::writetest;

// One edit per AS-11 value kind, and what `read --json` then shows.
struct KindEdit {
    const char* kind;
    const char* assignment;
    const char* property;
    Json expected;
};
const KindEdit kEdits[] = {
    {"Text", "as11c:programmeTitle=Nouveau titre — 2027 <&>", "as11c:programmeTitle", "Nouveau titre — 2027 <&>"},
    {"Version", "as11c:shimVersion=1.1", "as11c:shimVersion", "1.1"},
    {"UInt8", "as11c:audioTrackLayout=28", "as11c:audioTrackLayout", 28},
    {"AudioLanguage", "as11c:primaryAudioLanguage=deu", "as11c:primaryAudioLanguage", "deu"},
    {"Boolean", "as11c:closedCaptionsPresent=False", "as11c:closedCaptionsPresent", false},
    {"Language", "as11c:closedCaptionsLanguage=fra", "as11c:closedCaptionsLanguage", "fra"},
    {"Year", "as11u:copyrightYear=2031", "as11u:copyrightYear", 2031},
    {"Rational", "as11u:pictureRatio=4:3", "as11u:pictureRatio", "4/3"},
    {"Position", "as11u:lineUpStart=42", "as11u:lineUpStart", 42},
    {"Date", "as11u:completionDate=2027-03-04", "as11u:completionDate", "2027-03-04"},
    {"TextList", "as11u:distributor[]=First; Distributor", "as11u:distributor", Json::array({"First", "Distributor"})},
};

std::vector<std::string> SetArguments(const fs::path& file)
{
    std::vector<std::string> args = {"set", file.string()};
    for (const auto& e : kEdits) args.push_back(e.assignment);
    return args;
}

// What `read --json` shows of the file itself: without the sidecar, only the MXF speaks.
Json ReadFromFile(const fs::path& file)
{
    fs::remove(file.string() + ".xmp");
    const Outcome read = Host({"read", "--json", file.string()});
    EXPECT_EQ(read.status, 0) << read.err;
    return Json::parse(read.out).at(0);
}

void ExpectPeersAccept(const fs::path& file, const std::string& title)
{
    const Outcome mi = Run("mediainfo --Output=XML " + Quote(file.string()));
    EXPECT_EQ(mi.status, 0) << mi.err;
    EXPECT_TRUE(Contains(mi.out, title)) << "mediainfo does not show the new title";
    const Outcome ff = Run("ffprobe -v error -show_format " + Quote(file.string()));
    EXPECT_EQ(ff.status, 0) << ff.err;
}

// Bytes from the first that differs to the last that differs, of two files of one size.
std::size_t ChangedRun(const std::string& before, const std::string& after)
{
    std::size_t first = 0;
    while (first < after.size() && after[first] == before[first]) ++first;
    std::size_t last = after.size();
    while (last > first && after[last - 1] == before[last - 1]) --last;
    return last - first;
}

class InteropWrite : public ::testing::TestWithParam<const char*> {};

TEST_P(InteropWrite, EveryKindReachesTheFileAndNothingElseChanges)
{
    MXFXMP_REQUIRE_INTEROP();
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "copy.mxf";
    fs::copy_file(mxfxmp::test::interopDir() / (std::string(GetParam()) + ".mxf"), file);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    const std::string before = mxfxmp::test::readFile(file);

    const Outcome set = Host(SetArguments(file));
    ASSERT_EQ(set.status, 0) << set.err;

    const Json json = ReadFromFile(file);
    for (const auto& e : kEdits) EXPECT_EQ(json[e.property], e.expected) << e.kind << "\n" << json.dump(2);
    ExpectPeersAccept(file, "Nouveau titre");

    // In place: the file keeps its size and only one contiguous run of bytes changes, the
    // final header metadata and the fill after it; the essence never moves.
    const std::string after = mxfxmp::test::readFile(file);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_LT(ChangedRun(before, after), 200u * 1024);

    // Storing the same values again changes nothing.
    const Outcome again = Host(SetArguments(file));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(mxfxmp::test::readFile(file), after);
}

INSTANTIATE_TEST_SUITE_P(Files, InteropWrite,
                         ::testing::Values("a_ukdpp_full_3parts_1080i50", "e_d10_ukdpp_sd_2parts",
                                           "g2_ukdpp_single_pass_footer_metadata"));

TEST(InteropWrite, AFileWithoutAS11MetadataKeepsEveryByte)
{
    MXFXMP_REQUIRE_INTEROP();
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "copy.mxf";
    fs::copy_file(mxfxmp::test::interopDir() / "d_plain_op1a_1080i50.mxf", file);
    const std::string before = mxfxmp::test::readFile(file);
    const Outcome set = Host({"set", file.string(), "as11c:programmeTitle=Ignored by the MXF file"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(mxfxmp::test::readFile(file), before);
    EXPECT_TRUE(fs::exists(file.string() + ".xmp"));
}

// A core framework of a shim other than UK DPP takes the core items; the UK DPP items have no
// framework there and reach only the sidecar.
TEST(InteropWrite, ACoreFrameworkOfAnyShimTakesTheCoreItems)
{
    MXFXMP_REQUIRE_INTEROP();
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "copy.mxf";
    fs::copy_file(mxfxmp::test::interopDir() / "c_core_only_1080i50.mxf", file);
    const std::string before = mxfxmp::test::readFile(file);
    std::vector<std::string> args = {"set", file.string()};
    for (const auto& e : kEdits)
        if (std::string(e.property).rfind("as11c:", 0) == 0) args.push_back(e.assignment);
    const Outcome set = Host(args);
    ASSERT_EQ(set.status, 0) << set.err;

    const Json json = ReadFromFile(file);
    for (const auto& e : kEdits) {
        if (std::string(e.property).rfind("as11c:", 0) == 0) {
            EXPECT_EQ(json[e.property], e.expected) << e.kind;
        }
    }
    EXPECT_EQ(json["as11c:shimName"], "AMWA AS-11 X2");
    EXPECT_FALSE(json.contains("as11u:copyrightYear"));
    ExpectPeersAccept(file, "Nouveau titre");
    const std::string after = mxfxmp::test::readFile(file);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_LT(ChangedRun(before, after), 64u * 1024);
}

TEST(FixtureWrite, PartsBecomeTheSegmentationAndTheTotals)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "f.mxf";
    auto options = fx::presetOptions("ukdpp");
    fx::setFrames(options, 500);
    fx::writeFixture(options, file);
    const Outcome set = Host({"set", file.string(), "--part", "0+100", "--part", "150+200"});
    ASSERT_EQ(set.status, 0) << set.err;
    const Json json = ReadFromFile(file);
    EXPECT_EQ(json["as11u:totalNoOfParts"], 2) << json.dump(2);
    EXPECT_EQ(json["as11u:programmeDuration"], 300) << json.dump(2);

    // Parts that would need a negative duration are refused, naming the part; the
    // segmentation stays as it was.
    const Outcome bad = Host({"set", file.string(), "--part", "0+100", "--part", "50+10"});
    EXPECT_EQ(bad.status, 1) << bad.err;
    EXPECT_TRUE(Contains(bad.err, "segmentation marker 1 (frame 0, 100 frames at 25/1 fps): overlaps the next part"))
        << bad.err;
    EXPECT_EQ(ReadFromFile(file)["as11u:totalNoOfParts"], 2);
}

TEST(FixtureWrite, GrowthRelocatesIntoTheFooterWhichPeersRead)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "f.mxf";
    auto options = fx::presetOptions("ukdpp");
    options.partitions.front().fillAfterMetadata = 0;
    fx::writeFixture(options, file);
    const std::string title = "A much longer programme title " + std::string(90, 'x');
    const auto sizeBefore = fs::file_size(file);
    const Outcome set = Host({"set", file.string(), "as11c:programmeTitle=" + title});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_GT(fs::file_size(file), sizeBefore); // the metadata moved into the footer, at the end
    EXPECT_EQ(ReadFromFile(file)["as11c:programmeTitle"], title);
    ExpectPeersAccept(file, "A much longer programme title");
}

// Trying and undoing a change, through the real plug-in, in place and relocating into the
// footer: a dry run writes no byte; --backup keeps only the metadata (a small file beside a
// megabyte of essence), and restore gives back the file and its sidecar byte for byte, as
// MediaInfo also finds. A restore over a file another program changed since is refused and
// changes nothing.
TEST(FixtureWrite, DryRunWritesNothingAndRestoreUndoesABackedUpSet)
{
    for (const bool relocates : {false, true}) {
        SCOPED_TRACE(relocates ? "relocating into the footer" : "in place");
        mxfxmp::test::ScratchDir dir;
        const fs::path file = dir / "f.mxf";
        const std::string sidecar = file.string() + ".xmp", backup = file.string() + ".mxfxmp-backup";
        auto options = fx::presetOptions("ukdpp");
        options.essence.pictureFrameBytes = 64 * 1024;
        fx::setFrames(options, 20);
        if (relocates) options.partitions.front().fillAfterMetadata = 0;
        fx::writeFixture(options, file);
        ASSERT_GT(fs::file_size(file), 1024u * 1024);
        const std::string title = "Undone " + std::string(100, 'u');
        const std::string before = mxfxmp::test::readFile(file);

        const Outcome dry = Host({"set", "--dry-run", file.string(), "as11c:programmeTitle=" + title});
        ASSERT_EQ(dry.status, 0) << dry.err;
        EXPECT_TRUE(Contains(dry.out, relocates ? "would be relocated into the footer" : "would be rewritten in place"))
            << dry.out;
        EXPECT_TRUE(Contains(dry.out, "would change: as11c:programmeTitle: ")) << dry.out;
        EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "a dry run changed the file";
        EXPECT_FALSE(fs::exists(sidecar));

        const Outcome set = Host({"set", "--backup", file.string(), "as11c:programmeTitle=" + title});
        ASSERT_EQ(set.status, 0) << set.err;
        EXPECT_EQ(fs::file_size(file) > before.size(), relocates);
        ExpectPeersAccept(file, title);
        ASSERT_TRUE(fs::exists(backup));
        EXPECT_LT(fs::file_size(backup), 64u * 1024) << "the backup holds more than the metadata";

        const Outcome restore = Host({"restore", file.string()});
        ASSERT_EQ(restore.status, 0) << restore.err;
        EXPECT_TRUE(Contains(restore.out, "rolled back to its previous metadata")) << restore.out;
        EXPECT_TRUE(mxfxmp::test::readFile(file) == before) << "restore did not give back the file's bytes";
        EXPECT_FALSE(fs::exists(sidecar)) << "the sidecar the update made is still there";
        EXPECT_FALSE(fs::exists(backup));
        ExpectPeersAccept(file, "Fixture Programme");

        // Backed up, then changed by another program: the backup no longer fits the file.
        ASSERT_EQ(Host({"set", "--backup", file.string(), "as11c:programmeTitle=First"}).status, 0);
        mxfxmp::test::writeFile(file, mxfxmp::test::readFile(file) + "x");
        const std::string changed = mxfxmp::test::readFile(file);
        const Outcome refused = Host({"restore", file.string()});
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(Contains(refused.err, "mxfxmp: " + file.string() + ": ")) << refused.err;
        EXPECT_TRUE(Contains(refused.err, "nothing was restored")) << refused.err;
        EXPECT_TRUE(mxfxmp::test::readFile(file) == changed);
    }
}

TEST(FixtureWrite, AnEditThatCannotReachTheFileIsRefusedAndNeitherFileChanges)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "f.mxf";
    auto options = fx::presetOptions("ukdpp");
    options.partitions.front().fillAfterMetadata = 0;
    options.partitions.pop_back(); // no footer: cut short, nothing to relocate into
    fx::writeFixture(options, file);
    const std::string before = mxfxmp::test::readFile(file);
    const Outcome set = Host({"set", file.string(), "as11c:programmeTitle=" + std::string(120, 'y')});
    EXPECT_EQ(set.status, 1);
    EXPECT_TRUE(Contains(set.err, "AS-11 metadata cannot be updated")) << set.err;
    EXPECT_TRUE(Contains(set.err, "footer")) << set.err;
    EXPECT_EQ(mxfxmp::test::readFile(file), before);
    EXPECT_FALSE(fs::exists(file.string() + ".xmp"));
}

// A refused value stops the whole store before anything is written: the MXF file keeps every
// byte and the sidecar stays as it was (or absent), whatever else the same set would change and
// however the file would take it (in place or relocated).
TEST(FixtureWrite, ARefusedValueWritesNeitherTheFileNorTheSidecar)
{
    struct Case {
        const char* what;
        bool withFill; // without fill the good values of the set would relocate the metadata
        std::vector<std::string> assignments;
        const char* error;
        int status = 1; // 2: the host refuses the name as bad usage before it opens the file
    };
    const std::string longTitle = "as11c:programmeTitle=" + std::string(120, 'L');
    const Case cases[] = {
        {"out of range", true, {"as11c:audioTrackLayout=999"}, "out of range for a UInt8 item"},
        {"unknown name after a good value", true, {"as11c:programmeTitle=Good", "as11c:bogusName=3"},
         "as11c:bogusName: no such property", 2},
        {"required item removed", true, {"as11c:programmeTitle="}, "a required item cannot be removed"},
        {"bad year with a relocating title", false, {longTitle, "as11u:copyrightYear=abc"}, "not a four-digit year"},
    };
    for (const Case& c : cases) {
        for (const bool sidecarBefore : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (sidecarBefore ? ", sidecar there" : ", no sidecar"));
            mxfxmp::test::ScratchDir dir;
            const fs::path file = dir / "f.mxf";
            const std::string sidecar = file.string() + ".xmp";
            auto options = fx::presetOptions("ukdpp");
            if (!c.withFill) options.partitions.front().fillAfterMetadata = 0;
            fx::writeFixture(options, file);
            if (sidecarBefore) {
                const Outcome first = Host({"set", file.string(), "as11c:episodeTitleNumber=Before"});
                ASSERT_EQ(first.status, 0) << first.err;
                ASSERT_TRUE(fs::exists(sidecar));
            }
            const std::string mediaBefore = mxfxmp::test::readFile(file);
            const std::string sidecarText = sidecarBefore ? mxfxmp::test::readFile(sidecar) : std::string();

            std::vector<std::string> args = {"set", file.string()};
            args.insert(args.end(), c.assignments.begin(), c.assignments.end());
            const Outcome set = Host(args);
            EXPECT_EQ(set.status, c.status) << set.out;
            EXPECT_TRUE(Contains(set.err, c.error)) << set.err;
            if (c.status == 1) {
                EXPECT_TRUE(Contains(set.err, "(code 106)")) << set.err;
            }
            EXPECT_TRUE(mxfxmp::test::readFile(file) == mediaBefore) << "the MXF file changed";
            if (sidecarBefore)
                EXPECT_TRUE(mxfxmp::test::readFile(sidecar) == sidecarText) << "the sidecar changed";
            else
                EXPECT_FALSE(fs::exists(sidecar));
            // Nothing is left beside the file either (no journal, temporary or backup).
            std::size_t entries = 0;
            for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
            EXPECT_EQ(entries, sidecarBefore ? 2u : 1u);
        }
    }
}

// Whether some process holds a write lock on the file (as an update under way does).
bool WriteLockHeld(const fs::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    std::istringstream locks(mxfxmp::test::readFile("/proc/locks"));
    for (std::string line; std::getline(locks, line);)
        if (Contains(line, " WRITE ") && Contains(line, inode)) return true;
    return false;
}

// Two stores of one file race for real: the first one's write into the file is held back by
// strace, so it holds the file; a second store fails at once naming the other writer, and a read
// waits for the store to end before it gives up. Only the first store's value reaches the file.
// The first write is held 10 s: the second store and the reader's ~3 s wait must both fall inside
// it on a loaded machine, where starting a sanitizer build's process alone can take a second or two.
TEST(FixtureWrite, AStoreUnderWayKeepsASecondStoreOutAtOnceAndAReaderWaiting)
{
    if (mxfxmp::writetest::Run("command -v strace").status != 0) GTEST_SKIP() << "strace is needed (scripts/deps.sh test)";
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "f.mxf";
    fx::writeFixture(fx::presetOptions("ukdpp"), file);
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path rc = dir / "first.rc";
    // The leak checker of a sanitizer build cannot work under ptrace.
    const std::string first = "env -u MXFXMP_PLUGIN -u MXFXMP_DICTIONARIES "
                              "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                              "strace -f -qq -o /dev/null -P " +
                              Quote(file.string()) + " -e trace=write -e inject=write:delay_enter=10000000:when=1 " +
                              Quote((bin / "mxfxmp").string()) + " set " + Quote(file.string()) +
                              " 'as11c:programmeTitle=First store wins' >/dev/null 2>" + Quote((dir / "first.err").string()) +
                              " </dev/null; echo $? >" + Quote(rc.string());
    ASSERT_EQ(std::system(("(" + first + ") &").c_str()), 0);
    const auto started = std::chrono::steady_clock::now();
    while (!WriteLockHeld(file) && !fs::exists(rc) && std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(WriteLockHeld(file)) << "the first store never held the file";

    const std::string sidecarPath = file.string() + ".xmp";
    const auto before = std::chrono::steady_clock::now();
    const Outcome second = Host({"set", file.string(), "as11c:programmeTitle=Second store"});
    const auto secondTook = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(second.status, 1) << second.out;
    EXPECT_TRUE(Contains(second.err, file.string() + " is being updated by another process")) << second.err;
    EXPECT_LT(secondTook, std::chrono::milliseconds(2500)) << "the second writer waited";

    const auto readStart = std::chrono::steady_clock::now();
    const Outcome read = Host({"read", file.string()});
    const auto readTook = std::chrono::steady_clock::now() - readStart;
    EXPECT_EQ(read.status, 1) << read.out;
    EXPECT_TRUE(Contains(read.err, "is being updated by another process")) << read.err;
    EXPECT_GE(readTook, std::chrono::milliseconds(2900)) << "the reader did not wait";

    while (!fs::exists(rc) && std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(rc));
    EXPECT_EQ(std::stoi(mxfxmp::test::readFile(rc)), 0) << mxfxmp::test::readFile(dir / "first.err");
    EXPECT_FALSE(Contains(mxfxmp::test::readFile(sidecarPath), "Second store"));
    const Json json = ReadFromFile(file);
    EXPECT_EQ(json.value("as11c:programmeTitle", ""), "First store wins") << json.dump(2);
    ExpectPeersAccept(file, "First store wins");
}

// What the plug-in counts of its own work: one open and one decode of the header metadata per
// read or set, whatever copies the file holds (the host's format check counted apart), and
// no reserve is read: well under a MiB of a file whose header reserve alone is 4 MiB.
TEST(FixtureWrite, OneReadOrSetOpensAndDecodesTheFileOnce)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "f.mxf";
    fx::writeFixture(fx::presetOptions("delivery-both-copies"), file);
    const fs::path stats = dir / "stats.txt";
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    const std::vector<std::vector<std::string>> commands = {
        {"read", file.string()}, {"set", file.string(), "as11c:programmeTitle=Counted once"}};
    for (const auto& arguments : commands) {
        SCOPED_TRACE(arguments.front());
        fs::remove(stats);
        std::string command = "env -u MXFXMP_PLUGIN -u MXFXMP_DICTIONARIES MXFXMP_STATS=" + Quote(stats.string()) +
                              " " + Quote((bin / "mxfxmp").string());
        for (const auto& a : arguments) command += " " + Quote(a);
        const Outcome run = mxfxmp::writetest::Run(command);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string lines = mxfxmp::test::readFile(stats);
        EXPECT_EQ(lines, lines.substr(0, lines.find('\n') + 1)) << "one session, one line:\n" << lines;
        EXPECT_TRUE(Contains(lines, "mxfxmp-stats opens=1 metadata-parses=1 ")) << lines;
        EXPECT_TRUE(Contains(lines, " checks=1\n")) << lines;
        const auto at = lines.find("bytes-read=");
        ASSERT_NE(at, std::string::npos) << lines;
        EXPECT_LT(std::stoull(lines.substr(at + 11)), 1024u * 1024) << lines;
    }
}

// A delivery file with closed, complete metadata in both its header (4 MiB reserve) and its
// footer (8 KiB): `set` changes what our read, MediaInfo and every copy in the file's own bytes
// hold, and writes only about what changed: no byte of either reserve but its first ones.
TEST(FixtureWrite, EveryCopyOfABothCopiesFileTakesTheEditAndEveryReaderSeesIt)
{
    mxfxmp::test::ScratchDir dir;
    const fs::path file = dir / "f.mxf";
    fx::writeFixture(fx::presetOptions("delivery-both-copies"), file);
    const std::string before = mxfxmp::test::readFile(file);
    const auto titlesBefore = fx::test::programmeTitlesOfEveryCopy(before);
    ASSERT_EQ(titlesBefore.size(), 2u);
    ASSERT_EQ(titlesBefore[0], titlesBefore[1]);

    const std::string title = "One title in every copy";
    const Outcome set = Host({"set", file.string(), "as11c:programmeTitle=" + title});
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string after = mxfxmp::test::readFile(file);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(fx::test::programmeTitlesOfEveryCopy(after), (std::vector<std::string>{title, title}));
    EXPECT_EQ(ReadFromFile(file).value("as11c:programmeTitle", ""), title);
    const Outcome mi = mxfxmp::writetest::Run("mediainfo --Output=XML " + Quote(file.string()));
    ASSERT_EQ(mi.status, 0) << mi.err;
    EXPECT_TRUE(Contains(mi.out, "<ProgrammeTitle>" + title + "</ProgrammeTitle>")) << mi.out;
    EXPECT_FALSE(Contains(mi.out, "<ProgrammeTitle>" + titlesBefore[0] + "</ProgrammeTitle>"));

    // Each copy's changed bytes lie in its metadata and its fill's key and length.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < after.size(); ++i) differing += after[i] != before[i];
    EXPECT_LT(differing, 2u * (85u << 10) + 2u * 25u) << "of a file of " << after.size() << " bytes";
}

} // namespace
