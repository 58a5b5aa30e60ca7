// The mxfxmp program run as a user runs it: help, usage errors, a missing or broken plug-in,
// and the manifest's format check, with exit statuses and messages on the right stream.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/HostRun.hpp"
#include "tests/support/TestFiles.hpp"

namespace {

namespace fs = std::filesystem;

using mxfxmp::test::Contains;
using Outcome = mxfxmp::test::HostOutcome;

fs::path BinDir()
{
    return mxfxmp::test::HostBinDir();
}

// Leaves stdin empty and captures stdout, since the two remaining parameters keep their defaults;
// a test that needs another stdout calls RunHostCommand itself.
Outcome RunHost(const std::string& arguments, const std::string& environment = "")
{
    return mxfxmp::test::RunHostCommand(arguments, environment);
}

// The length is passed because the last byte is NUL: built from the pointer alone, the string
// would stop after 15 bytes. The first 14 bytes are the ones the manifest check compares, as the
// expected messages further down show; the last two, 04 00, lie outside that check.
const std::string kHeaderKey("\x06\x0E\x2B\x34\x02\x05\x01\x01\x0D\x01\x02\x01\x01\x02\x04\x00",
                             16);

TEST(HostCommandTest, HelpOnEveryLevel)
{
    // The empty entry asks the program itself for help, and the others carry a trailing space so
    // that "read " + "--help" becomes two arguments. Help that was asked for belongs on stdout
    // with status 0, so stderr has to stay empty.
    for (const std::string command : {"", "read ", "write ", "set ", "info ", "list ", "restore "}) {
        const Outcome o = RunHost(command + "--help");
        EXPECT_EQ(o.status, 0) << command << o.err;
        EXPECT_TRUE(Contains(o.out, "Usage:")) << command;
        EXPECT_TRUE(o.err.empty()) << command << o.err;
    }
    const Outcome top = RunHost("--help");
    for (const char* part : {"MXFXMP_PLUGIN", "MXFXMP_DICTIONARIES", "--plugin", "--dictionaries",
                             "beside this program", "read", "write", "set", "info",
                             "2 usage error"})
        EXPECT_TRUE(Contains(top.out, part)) << part;
    EXPECT_TRUE(Contains(RunHost("write --help").out, "--safe"));
}

TEST(HostCommandTest, UsageErrorsExitWith2)
{
    mxfxmp::test::ScratchDir dir;
    // The file exists and starts with the right key, so a status of 2 can come from the arguments
    // alone; a missing file would give 1.
    mxfxmp::test::writeFile(dir / "a.mxf", kHeaderKey);
    const std::string file = "'" + (dir / "a.mxf").string() + "'";
    const std::vector<std::string> cases = {
        "",                                     // no command
        "frobnicate",                           // unknown command
        "read",                                 // no file
        "write " + file,                        // no packet
        "set " + file,                          // nothing to change
        "set as11c:programmeTitle=x",           // no file
        "set " + file + " X=Y",                 // not PREFIX:NAME=VALUE
        "set " + file + " 9nosuch:name=1",      // a prefix no XML names
        "set " + file + " --part 10",           // not START+DURATION
        "read --bogus " + file,                 // unknown option
        "read -j 0 " + file,                    // no workers
    };
    for (const auto& args : cases) {
        const Outcome o = RunHost(args);
        EXPECT_EQ(o.status, 2) << args << "\n" << o.err;
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with". This test is used for messages whose tail is free to vary.
        EXPECT_EQ(o.err.rfind("mxfxmp: usage: ", 0), 0u) << args << "\n" << o.err;
        EXPECT_TRUE(o.out.empty()) << args;
    }
}

// A file that is missing, a folder, or not MXF is not bad usage: that file fails (exit 1) with a
// line that starts with its name, and the others are still handled.
TEST(HostCommandTest, FileProblemsFailThatFileOnly)
{
    mxfxmp::test::ScratchDir dir;
    mxfxmp::test::writeFile(dir / "text.mxf", "not an MXF file at all");
    fs::create_directory(dir / "folder");
    const std::string missing = (dir / "none.mxf").string();
    const std::string folder = (dir / "folder").string();
    const std::string text = (dir / "text.mxf").string();
    struct Case {
        std::string arguments;
        std::string message;
    };
    // `write` takes the media file first and the packet second, and the last two cases swap the
    // same paths to tell the two roles apart. With the packet missing, that error has to come
    // first on stderr even though text.mxf is not MXF either.
    const Case cases[] = {
        {"read '" + missing + "'", "mxfxmp: " + missing + ": no such file\n"},
        {"info '" + folder + "'", "mxfxmp: " + folder + ": is a folder (give -r to handle the files in it)\n"},
        {"read '" + text + "'", "mxfxmp: " + text + ": not an MXF file"},
        {"set '" + missing + "' as11c:programmeTitle=x", "mxfxmp: " + missing + ": no such file\n"},
        {"write '" + missing + "' '" + text + "'", "mxfxmp: " + missing + ": no such file\n"},
        {"write '" + text + "' '" + missing + "'", "mxfxmp: " + missing + ": cannot read the packet: no such file\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = RunHost(c.arguments);
        EXPECT_EQ(o.status, 1) << c.arguments << "\n" << o.err;
        // Just the beginning is compared, because the "not an MXF file" line goes on to name the
        // bytes it looked for, and a run may add further lines.
        EXPECT_EQ(o.err.rfind(c.message, 0), 0u) << c.arguments << "\n" << o.err;
    }
}

TEST(HostCommandTest, VersionNamesTheProgramAndThePlugin)
{
    const Outcome o = RunHost("--version");
    EXPECT_EQ(o.status, 0) << o.err;
    // MXFXMP_PROJECT_VERSION has to be a string literal, as it is joined to its neighbours at
    // compile time. The match ends at the space after the build version, so whatever follows there
    // may differ from one build to the next.
    EXPECT_EQ(o.out.rfind("mxfxmp " MXFXMP_PROJECT_VERSION "\nplug-in: " + (BinDir() / "libmxfxmp.so").string() +
                              "\nmodule: velto.brimtarn.XMP.plugins.MXF\nhandler: velto.brimtarn.xmp.MXF 1.00\n"
                              "build: " MXFXMP_PROJECT_VERSION " ",
                          0),
              0u)
        << o.out;
    // The program's own version does not depend on the plug-in: it still reaches stdout when the
    // library is not found, while the status and stderr report the failure.
    const Outcome missing = RunHost("--plugin /nonexistent/lib.so --version");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "mxfxmp " MXFXMP_PROJECT_VERSION "\n");
    EXPECT_TRUE(Contains(missing.err, "/nonexistent/lib.so: no such file")) << missing.err;
}

// Output that cannot be written is a failure, never a silent loss.
TEST(HostCommandTest, StdoutThatCannotBeWrittenFails)
{
    for (const std::string command : {"--version", "--help", "list", "list --json"}) {
        // /dev/full opens normally but answers every write with "no space left", so the program
        // learns of the failure only once it writes out its text. The outcome's `out` stays empty
        // here, which leaves the status and stderr to check.
        const Outcome o = mxfxmp::test::RunHostCommand(command, "", "", "/dev/full");
        EXPECT_EQ(o.status, 1) << command;
        EXPECT_EQ(o.err, "mxfxmp: standard output: No space left on device\n") << command;
    }
}

TEST(HostCommandTest, MissingOrBrokenPlugin)
{
    mxfxmp::test::ScratchDir dir;
    mxfxmp::test::writeFile(dir / "a.mxf", kHeaderKey);
    mxfxmp::test::writeFile(dir / "notalib.so", "plain text, not a library");
    const std::string file = " '" + (dir / "a.mxf").string() + "'";
    struct Case {
        std::string arguments;
        std::string environment;
        std::string message;
    };
    // The environment column is applied after the runner has cleared MXFXMP_PLUGIN, so a case with
    // an empty one relies on its --plugin option alone.
    const Case cases[] = {
        {"--plugin /nonexistent/libmxfxmp.so read" + file, "",
         "mxfxmp: finding the plug-in /nonexistent/libmxfxmp.so: no such file"},
        {"info" + file, "MXFXMP_PLUGIN=/nonexistent/lib.so",
         "mxfxmp: finding the plug-in /nonexistent/lib.so: no such file"},
        // The option wins over the environment.
        {"--plugin /nonexistent/a.so info" + file, "MXFXMP_PLUGIN=/nonexistent/b.so",
         "/nonexistent/a.so"},
        {"--plugin '" + (dir / "notalib.so").string() + "' info" + file, "",
         "mxfxmp: reading the plug-in manifest: "},
        // A real library without the manifest: the host refuses it without loading it.
        {"--plugin '" + (BinDir() / "mxfxmp").string() + "' info" + file, "",
         "no MODULE_IDENTIFIER resource"},
    };
    for (const auto& c : cases) {
        const Outcome o = RunHost(c.arguments, c.environment);
        EXPECT_EQ(o.status, 1) << c.arguments << "\n" << o.err;
        EXPECT_TRUE(Contains(o.err, c.message)) << c.arguments << "\n" << o.err;
        // One newline means one line per failure: a cause with several lines of its own, or a
        // second message about the same plug-in, would break this count.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
}

TEST(HostCommandTest, ManifestCheckDecidesBeforeTheHandlerIsAsked)
{
    mxfxmp::test::ScratchDir dir;
    mxfxmp::test::writeFile(dir / "text.mxf", "not an MXF file at all");
    // The key followed by 64 zero bytes makes an 80-byte file that has nothing of MXF beyond its
    // first 16 bytes, enough for the manifest check and no more.
    mxfxmp::test::writeFile(dir / "key.mxf", kHeaderKey + std::string(64, '\0'));
    const std::string text = " '" + (dir / "text.mxf").string() + "'";
    const std::string key = " '" + (dir / "key.mxf").string() + "'";

    for (const std::string command : {"read", "set"}) {
        // `set` needs an assignment as well; without one the run would end as a usage error with
        // status 2 before the format mattered.
        const std::string args = command == "set" ? command + text + " dc:title=x" : command + text;
        const Outcome o = RunHost(args);
        EXPECT_EQ(o.status, 1) << args;
        EXPECT_TRUE(Contains(o.err, "not an MXF file (the 14 bytes at offset 0 are not "
                                    "0x060E2B34020501010D0102010102)"))
            << o.err;
    }

    // `info` reports on a file instead of working on it, so the text file that makes `read` and
    // `set` fail gives status 0 here, with the refusal printed on stdout.
    const Outcome refused = RunHost("info" + text);
    EXPECT_EQ(refused.status, 0) << refused.err;
    EXPECT_TRUE(Contains(refused.out, "manifest check: fails")) << refused.out;
    EXPECT_TRUE(Contains(refused.out, "format answer: not ")) << refused.out;
    EXPECT_TRUE(Contains(refused.out, "module: velto.brimtarn.XMP.plugins.MXF")) << refused.out;

    // The exit status is left out on purpose: this half is about the manifest's verdict, whatever
    // the handler then makes of a key followed by zeros.
    const Outcome passed = RunHost("info" + key);
    EXPECT_TRUE(Contains(passed.out, "manifest check: passes")) << passed.out << passed.err;
}

} // namespace

namespace {

// The host against a plug-in whose handler answers from the file names: every answer printed
// must have come through the API table.
class HostDrivingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        media = (dir / "clip.mxf").string();
        mxfxmp::test::writeFile(media, kHeaderKey + std::string(32, '\0'));
        plugin = "--plugin '" + (BinDir() / "libstub_plugin.so").string() + "' ";
    }
    // Plain single quotes keep spaces and most shell characters literal, but the path itself must
    // not contain a single quote.
    std::string Quoted(const std::string& path) const { return " '" + path + "'"; }

    mxfxmp::test::ScratchDir dir;
    std::string media;
    std::string plugin;
};

TEST_F(HostDrivingTest, ReadPrintsThePacketTheHandlerProduced)
{
    const std::string packet =
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:source>\u00e9t\u00e9"
        "</dc:source></rdf:Description></rdf:RDF>";
    mxfxmp::test::writeFile(media + ".xmp", packet);
    const Outcome o = RunHost(plugin + "read" + Quoted(media));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, packet + "\n");
    EXPECT_TRUE(o.err.empty()) << o.err;

    // An empty packet prints nothing and is no failure.
    mxfxmp::test::writeFile(media + ".xmp", "");
    const Outcome empty = RunHost(plugin + "read" + Quoted(media));
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_TRUE(empty.out.empty());

    // The handler's error, with its code, in the host's one-line form.
    mxfxmp::test::writeFile(media + ".xmp", "fail");
    const Outcome failed = RunHost(plugin + "read" + Quoted(media));
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "mxfxmp: " + media + ": reading the XMP: Failure opening MXF XMP file (code 11)\n");
    EXPECT_TRUE(failed.out.empty());
}

TEST_F(HostDrivingTest, WriteStoresThePacketFileWithTheSafeFlag)
{
    mxfxmp::test::writeFile(dir / "new.xmp", "<new/>");
    for (bool safe : {false, true}) {
        const Outcome o = RunHost(plugin + "write" + Quoted(media) +
                                  Quoted((dir / "new.xmp").string()) + (safe ? " --safe" : ""));
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(mxfxmp::test::readFile(media + ".stored"),
                  std::string(safe ? "safe\n" : "in place\n") + "<new/>");
    }
    // A packet with a NUL cannot cross the boundary whole: refused before anything is stored.
    mxfxmp::test::writeFile(dir / "nul.xmp", std::string("<a>\0</a>", 8));
    // The loop above left a stored packet behind; unless it is removed, the final check could not
    // tell whether this run had stored anything.
    std::filesystem::remove(media + ".stored");
    const Outcome nul = RunHost(plugin + "write" + Quoted(media) + Quoted((dir / "nul.xmp").string()));
    EXPECT_EQ(nul.status, 1);
    EXPECT_TRUE(Contains(nul.err, "NUL")) << nul.err;
    EXPECT_FALSE(fs::exists(media + ".stored"));
}

TEST_F(HostDrivingTest, InfoListsWhatTheHandlerAnswers)
{
    const Outcome o = RunHost(plugin + "info" + Quoted(media));
    EXPECT_EQ(o.status, 0) << o.err;
    // One unbroken block, so the order of the lines is checked along with their text. The sidecar
    // is listed although this test never creates it: the lists hold the names the handler gives,
    // not what is on disk.
    const std::string expected = "manifest check: passes (0x060E2B34020501010D0102010102 at "
                                 "offset 0)\nformat answer: accepted\nmetadata files:\n  " +
                                 media + ".xmp\nassociated resources:\n  " + media + ".xmp\n  " +
                                 media + "\nmodification date: ";
    EXPECT_TRUE(Contains(o.out, expected)) << o.out;
    // The manifest's flags reach the instance: the base date refuses a sidecar-using, owning
    // handler. Opened for reading, the stand-in says writable.
    EXPECT_TRUE(Contains(o.out, "modification date: (unknown)\nwritable: yes (the plug-in's answer, for the MXF "
                                "file and its sidecar together)\n  MXF file: writable\n  sidecar " +
                                media + ".xmp: not there; can be created\n"))
        << o.out;

    // The manifest's check passes but the handler's own refuses a short file.
    const auto shortFile = (dir / "short.mxf").string();
    // Exactly the 14 bytes the manifest check compares: enough to pass it, too few for the
    // handler, so the two verdicts can be told apart.
    mxfxmp::test::writeFile(shortFile, kHeaderKey.substr(0, 14));
    const Outcome refused = RunHost(plugin + "info" + Quoted(shortFile));
    EXPECT_TRUE(Contains(refused.out, "manifest check: passes")) << refused.out;
    EXPECT_TRUE(Contains(refused.out, "format answer: not accepted")) << refused.out;
    // The lists are still given, for information; date and writability are not asked.
    EXPECT_TRUE(Contains(refused.out, "associated resources:\n  " + shortFile + ".xmp\n"))
        << refused.out;
    EXPECT_FALSE(Contains(refused.out, "writable:")) << refused.out;
    // What `info` merely reports stops `read`. The wording differs from the manifest's "not an MXF
    // file", so the message tells which of the two checks refused the file.
    const Outcome read = RunHost(plugin + "read" + Quoted(shortFile));
    EXPECT_EQ(read.status, 1);
    EXPECT_EQ(read.err, "mxfxmp: " + shortFile + ": the plug-in's format check does not accept it\n");
}

} // namespace
