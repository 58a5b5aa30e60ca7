// The host over many files, and what it prints from the plug-in's reports, against a plug-in
// whose stand-in handler is scripted by files beside each media file: <media>.xmp is its packet,
// <media>.delay slows its read, <media>.on-read / <media>.on-store hold the reports it sends
// through the host's notifier, and it writes the open flags it was given to <media>.flags.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#if defined(__linux__)
#include <sched.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "host/FileRunner.hpp"
#include "tests/host/HostRun.hpp"
#include "tests/support/TestFiles.hpp"

namespace {

namespace fs = std::filesystem;
using mxfxmp::test::Contains;
using mxfxmp::test::ShellQuote;
using Json = nlohmann::ordered_json;

const std::string kHeaderKey("\x06\x0E\x2B\x34\x02\x05\x01\x01\x0D\x01\x02\x01\x01\x02\x04\x00", 16);

std::string Packet(const std::string& title)
{
    return "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:source>" +
           title + "</dc:source></rdf:Description></rdf:RDF>";
}

std::string Report(int code, const std::string& lines)
{
    return std::to_string(code) + "\nmxfxmp-report 1\n" + lines + "%%\n";
}

class HostRunnerTest : public ::testing::Test {
protected:
    // A media file the stand-in accepts, with a packet naming it.
    std::string Media(const std::string& name)
    {
        const fs::path path = dir / name;
        fs::create_directories(path.parent_path());
        mxfxmp::test::writeFile(path, kHeaderKey + std::string(32, '\0'));
        mxfxmp::test::writeFile(path.string() + ".xmp", Packet(name));
        return path.string();
    }
    mxfxmp::test::HostOutcome Run(const std::string& arguments, const std::string& input = "",
                                  const std::string& stdoutPath = "")
    {
        return mxfxmp::test::RunHostCommand(
            "--plugin " + ShellQuote((mxfxmp::test::HostBinDir() / "libstub_plugin.so").string()) + " " + arguments,
            "", input, stdoutPath);
    }
    std::string Flags(const std::string& media) { return mxfxmp::test::readFile(media + ".flags"); }

    mxfxmp::test::ScratchDir dir;
};

// Outputs come in the order the files were given even when the first is the slowest; a missing
// file and a failing one each get their line, the others are still read; one status, one count.
TEST_F(HostRunnerTest, ManyFilesInTheOrderGivenWithOneStatus)
{
    std::vector<std::string> files;
    std::string arguments = "read -j 4";
    for (int i = 0; i < 6; ++i) {
        files.push_back(Media("f" + std::to_string(i) + ".mxf"));
        arguments += " " + ShellQuote(files.back());
    }
    mxfxmp::test::writeFile(files[0] + ".delay", "400");
    mxfxmp::test::writeFile(files[3] + ".xmp", "fail");
    const std::string missing = (dir / "missing.mxf").string();
    arguments += " " + ShellQuote(missing);

    const auto o = Run(arguments);
    EXPECT_EQ(o.status, 1) << o.err;
    std::string expected;
    for (int i : {0, 1, 2, 4, 5})
        expected += "======== " + files[i] + "\n" + Packet("f" + std::to_string(i) + ".mxf") + "\n";
    EXPECT_EQ(o.out, expected);
    EXPECT_EQ(o.err, "mxfxmp: " + files[3] + ": reading the XMP: Failure opening MXF XMP file (code 11)\n"
                     "mxfxmp: " + missing + ": no such file\n"
                     "5 files read, 2 failed\n");

    // One file alone: its output as it is, no count.
    const auto one = Run("read " + ShellQuote(files[1]));
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, Packet("f1.mxf") + "\n");
    EXPECT_EQ(one.err, "");
}

// More files than the workers may run ahead of the printer, the first one slow: the workers
// wait for the window to free and are woken again, every file comes, in order.
TEST_F(HostRunnerTest, MoreFilesThanTheLookaheadWindowAllComeInOrder)
{
    const int count = 600;
    std::string list;
    for (int i = 0; i < count; ++i) {
        const std::string file = Media("w" + std::to_string(i) + ".mxf");
        list += file + "\n";
        if (i == 0)
            mxfxmp::test::writeFile(file + ".delay", "300");
    }
    const auto o = Run("read --json -q -j 3 -", list);
    ASSERT_EQ(o.status, 0) << o.err;
    const Json files = Json::parse(o.out);
    ASSERT_EQ(files.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(files[i]["dc:source"], "w" + std::to_string(i) + ".mxf") << i;
}

// Folders with -r give their MXF files (by content, whatever their names), sorted; paths on
// stdin are read one a line; a file named twice is handled once.
TEST_F(HostRunnerTest, FoldersAndPathsFromStdin)
{
    const std::string a = Media("tree/a.mxf");
    const std::string b = Media("tree/sub/b.bin");
    mxfxmp::test::writeFile(dir / "tree" / "notes.mxf", "not MXF at all, whatever the extension");
    fs::create_directories(dir / "empty");
    const std::string tree = (dir / "tree").string();

    const auto json = Run("read --json -r " + ShellQuote(tree));
    ASSERT_EQ(json.status, 0) << json.err;
    const Json files = Json::parse(json.out);
    ASSERT_EQ(files.size(), 2u) << json.out;
    EXPECT_EQ(files[0]["SourceFile"], a);
    EXPECT_EQ(files[1]["SourceFile"], b);
    EXPECT_EQ(files[1]["dc:source"], "tree/sub/b.bin");
    EXPECT_EQ(json.err, "2 files read, 0 failed\n");

    // A file given by name is read under that name, also when a folder gave it before; the
    // folder named again finds only names it gave already, and says no "no MXF files".
    const auto again = Run("read --json -r " + ShellQuote(tree) + " " + ShellQuote(a) + " " + ShellQuote(tree + "/"));
    ASSERT_EQ(again.status, 0) << again.err;
    const Json readAgain = Json::parse(again.out);
    ASSERT_EQ(readAgain.size(), 3u) << again.out;
    EXPECT_EQ(readAgain[2]["SourceFile"], a);
    EXPECT_EQ(again.err, "3 files read, 0 failed\n");

    // Every name of a stdin list, in its order; CR LF ends a line too, empty lines name nothing.
    const auto stdinList = Run("read - " + ShellQuote(a), b + "\n" + a + "\r\n\n");
    EXPECT_EQ(stdinList.status, 0) << stdinList.err;
    EXPECT_EQ(stdinList.out, "======== " + b + "\n" + Packet("tree/sub/b.bin") + "\n======== " + a + "\n" +
                                 Packet("tree/a.mxf") + "\n======== " + a + "\n" + Packet("tree/a.mxf") + "\n");
    // With -0 the list is NUL-separated: a line end is part of a name.
    const auto nulList = Run("read -0 -", b + std::string(1, '\0') + a + "\n" + std::string(1, '\0'));
    EXPECT_EQ(nulList.status, 1);
    EXPECT_TRUE(Contains(nulList.err, "mxfxmp: " + a + "\\x0A: no such file\n")) << nulList.err;

    const auto empty = Run("read --json -r " + ShellQuote((dir / "empty").string()));
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.out, "[]\n");
    EXPECT_TRUE(Contains(empty.err, "mxfxmp: " + (dir / "empty").string() + ": no MXF files found in this folder\n"))
        << empty.err;
}

// On a terminal a run that takes a while shows how far it got on one line of stderr, rewritten
// in place and gone before the count; not on a pipe or file (the exact stderr above).
TEST_F(HostRunnerTest, ProgressLineOnATerminalOnly)
{
    if (std::system("command -v script >/dev/null") != 0)
        GTEST_SKIP() << "script (util-linux) is needed";
    std::string files;
    for (int i = 0; i < 6; ++i) {
        const std::string media = Media("slow" + std::to_string(i) + ".mxf");
        mxfxmp::test::writeFile(media + ".delay", "250");
        files += " " + ShellQuote(media);
    }
    const std::string typescript = (dir / "typescript").string();
    const std::string command = "env -u MXFXMP_PLUGIN -u MXFXMP_DICTIONARIES " +
                                ShellQuote((mxfxmp::test::HostBinDir() / "mxfxmp").string()) + " --plugin " +
                                ShellQuote((mxfxmp::test::HostBinDir() / "libstub_plugin.so").string()) + " read -j 1" +
                                files + " >/dev/null";
    // script gives the program a terminal for stdin, stdout and stderr; stdout is sent away.
    ASSERT_EQ(std::system(("script -qec " + ShellQuote(command) + " " + ShellQuote(typescript) + " </dev/null >/dev/null")
                              .c_str()),
              0);
    const std::string shown = mxfxmp::test::readFile(typescript);
    EXPECT_TRUE(Contains(shown, "\rmxfxmp: ")) << shown;
    EXPECT_TRUE(Contains(shown, "/6 files")) << shown;
    // The line is wiped before the count is printed.
    const auto count = shown.find("6 files read, 0 failed");
    ASSERT_NE(count, std::string::npos) << shown;
    EXPECT_EQ(shown.rfind('\r', count), count - 1) << shown;
}

// set and write print what the plug-in reported it did, and nothing it did not report.
TEST_F(HostRunnerTest, StoresPrintWhatThePluginReports)
{
    const std::string media = Media("clip.mxf");
    struct Case {
        std::string reports;
        std::string printed;
    };
    const Case cases[] = {
        {Report(900, "result: in-place\npartition: header\noffset: 0\nbytes-written: 1234\ncopies: 1\n"
                     "changed: as11c:programmeTitle\nfile-size-before: 50\nfile-size-after: 50\n"),
         "MXF file: AS-11 metadata rewritten in place in the header partition at offset 0 (1234 bytes written)\n"
         "  changed: as11c:programmeTitle\n"},
        {Report(900, "result: footer\npartition: footer\noffset: 9000\nbytes-written: 20000\ncopies: 2\n"
                     "file-size-before: 10000\nfile-size-after: 29000\n"),
         "MXF file: AS-11 metadata relocated into the footer partition at offset 9000 (20000 bytes written; "
         "file size 10000 -> 29000 bytes; 2 copies)\n"},
        {Report(900, "result: unchanged\n"), "MXF file: unchanged, its AS-11 metadata already held these values\n"},
        {Report(900, "result: not-maintained\n"),
         "MXF file: no AS-11 metadata maintained here, left unchanged; only the sidecar was written\n"},
        {"", "stored (the plug-in reported no details)\n"},
        {"900\nnot a report of this form\n%%\n", "stored (the plug-in reported no details)\n"},
    };
    for (const auto& c : cases) {
        mxfxmp::test::writeFile(media + ".on-store", c.reports);
        const auto set = Run("set " + ShellQuote(media) + " dc:title=New");
        EXPECT_EQ(set.status, 0) << set.err;
        EXPECT_EQ(set.out, "dc:title: (absent) -> \"New\"\n" + c.printed) << c.reports;
        mxfxmp::test::writeFile(dir / "p.xmp", Packet("written"));
        const auto write = Run("write " + ShellQuote(media) + " " + ShellQuote((dir / "p.xmp").string()));
        EXPECT_EQ(write.status, 0) << write.err;
        EXPECT_EQ(write.out, c.printed) << c.reports;
    }
    EXPECT_EQ(Flags(media), std::to_string(0x2));
}

// --dry-run, --backup and restore pass the plug-in's own open flags; a dry run is believed only
// when the plug-in reports a plan, and a restore only when it reports the roll-back.
TEST_F(HostRunnerTest, DryRunBackupAndRestore)
{
    const std::string media = Media("clip.mxf");
    const std::string set = "set " + ShellQuote(media) + " dc:title=New";

    mxfxmp::test::writeFile(media + ".on-store",
                            Report(900, "result: planned-in-place\npartition: header\noffset: 0\nbytes-written: 99\n"
                                        "changed: as11c:programmeTitle\n"));
    const auto dry = Run(set + " --dry-run");
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(Flags(media), std::to_string(0x00100002));
    EXPECT_EQ(dry.out, "dc:title: (absent) -> \"New\"\n"
                       "dry run: the AS-11 metadata would be rewritten in place in the header partition at offset 0 "
                       "(99 bytes written); nothing was written\n  would change: as11c:programmeTitle\n");
    EXPECT_EQ(dry.err, "");

    for (const std::string& reports : {Report(900, "result: in-place\n"), std::string()}) {
        mxfxmp::test::writeFile(media + ".on-store", reports);
        const auto untrusted = Run(set + " -n");
        EXPECT_EQ(untrusted.status, 1) << reports;
        EXPECT_TRUE(Contains(untrusted.err, "mxfxmp: " + media + ": ")) << untrusted.err;
        EXPECT_TRUE(Contains(untrusted.err, "may have")) << untrusted.err;
    }

    mxfxmp::test::writeFile(media + ".on-store", "");
    const auto backup = Run(set + " --backup");
    EXPECT_EQ(backup.status, 0) << backup.err;
    EXPECT_EQ(Flags(media), std::to_string(0x00200002));
    EXPECT_TRUE(Contains(backup.out, "previous metadata kept")) << backup.out;

    fs::remove(media + ".stored");
    mxfxmp::test::writeFile(media + ".on-read",
                            Report(901, "result: rolled-back\nbytes-written: 512\nfile-size-before: 900\n"
                                        "file-size-after: 800\n"));
    const auto restored = Run("restore " + ShellQuote(media));
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(Flags(media), std::to_string(0x00400002));
    EXPECT_EQ(restored.out, "MXF file: rolled back to its previous metadata (512 bytes written; file size 900 -> "
                            "800 bytes)\n");
    EXPECT_FALSE(fs::exists(media + ".stored")) << "a restore stores nothing";

    mxfxmp::test::writeFile(media + ".on-read", "");
    const auto nothing = Run("restore " + ShellQuote(media));
    EXPECT_EQ(nothing.status, 1);
    EXPECT_TRUE(Contains(nothing.err, "mxfxmp: " + media + ": the plug-in restored nothing")) << nothing.err;
}

// A read that met damaged AS-11 metadata warns and names the cause; the file is still printed,
// but the status is 1 so that a script can tell it lacks its AS-11 values. A roll-back found on
// the way is a note and changes no status.
TEST_F(HostRunnerTest, ReadWarningsAndNotes)
{
    const std::string damaged = Media("damaged.mxf");
    const std::string good = Media("good.mxf");
    mxfxmp::test::writeFile(damaged + ".on-read",
                            Report(902, "cause: set 060e2b34... at offset 4242: length runs past the partition\n"));
    const auto o = Run("read " + ShellQuote(damaged) + " " + ShellQuote(good));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "mxfxmp: " + damaged + ": warning: its AS-11 metadata could not be decoded: set 060e2b34... at "
                     "offset 4242: length runs past the partition\n2 files read, 0 failed, 1 with damaged AS-11 "
                     "metadata\n");
    EXPECT_TRUE(Contains(o.out, "======== " + damaged)) << "the damaged file is still printed";

    const auto json = Run("read --json " + ShellQuote(damaged));
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(Json::parse(json.out)[0]["Warning"],
              "its AS-11 metadata could not be decoded: set 060e2b34... at offset 4242: length runs past the partition");

    mxfxmp::test::writeFile(good + ".on-read", Report(901, "result: rolled-back\ncause: an interrupted update\n"));
    const auto note = Run("read " + ShellQuote(good));
    EXPECT_EQ(note.status, 0);
    EXPECT_EQ(note.err, "mxfxmp: " + good + ": note: MXF file: rolled back to its previous metadata; an interrupted "
                        "update\n");
}

TEST_F(HostRunnerTest, OutputThatCannotBeWrittenFailsTheRun)
{
    const std::string media = Media("clip.mxf");
    for (const std::string command : {"read ", "read --json ", "info "}) {
        const auto o = Run(command + ShellQuote(media), "", "/dev/full");
        EXPECT_EQ(o.status, 1) << command;
        EXPECT_TRUE(Contains(o.err, "mxfxmp: standard output: No space left on device\n")) << command << o.err;
    }
}


#if defined(__linux__)
// Under taskset or a container's cpuset the runner counts the cores it may use, not the
// machine's: one allowed core reads one file at a time, and a store still keeps 16 at once.
TEST(HostRunnerWorkers, CountTheCoresTheProcessMayUse)
{
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned cores = mxfxmp::host::UsableCores();
    const unsigned reads = mxfxmp::host::WorkerCount(0, 100);
    const unsigned stores = mxfxmp::host::WorkerCount(0, 100, 4, 16);
    const unsigned fewFiles = mxfxmp::host::WorkerCount(0, 3, 4, 16);
    const unsigned asked = mxfxmp::host::WorkerCount(7, 100, 4, 16);
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(cores, 1u);
    EXPECT_EQ(reads, 1u);
    EXPECT_EQ(stores, 16u);
    EXPECT_EQ(fewFiles, 3u);
    EXPECT_EQ(asked, 7u);
}
#endif

} // namespace
