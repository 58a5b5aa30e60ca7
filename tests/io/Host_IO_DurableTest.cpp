// What crash-safe stores need from Host_IO: syncs, reserved space, one-step replacement, and
// opens of a media file that tell "being updated" apart and wait for a store to end.
// Platform-neutral: the same cases run on the POSIX back-end and, under wine, on the Windows one.

#include "io/Host_IO.hpp"
#include "io/Host_IO_Errors.hpp"
#include "tests/io/ExpectXMPError.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Host_IO::FileHandle;
using Host_IO::kInvalidFileHandle;
using mxfxmp::test::readFile;
using mxfxmp::test::ScratchDir;
using mxfxmp::test::writeFile;

TEST(Host_IO_Durable, ReserveGrowsWithZerosAndNeverShrinks)
{
    ScratchDir dir;
    const std::string path = (dir / "f.mxf").string();
    writeFile(path, "abc");
    const FileHandle h = Host_IO::Open(path, false);
    Host_IO::Reserve(h, 70000);
    EXPECT_EQ(Host_IO::Length(h), 70000);
    Host_IO::Reserve(h, 10);
    EXPECT_EQ(Host_IO::Length(h), 70000);
    Host_IO::Sync(h);
    Host_IO::Close(h);
    EXPECT_EQ(readFile(path), "abc" + std::string(70000 - 3, '\0'));
}

TEST(Host_IO_Durable, RenameOverTakesTheNewFileWhetherOrNotTheTargetExists)
{
    ScratchDir dir;
    const std::string target = (dir / "f.mxf.xmp").string();
    const std::string temp = (dir / "f.mxf.xmp._00_").string();
    for (const bool targetThere : {false, true}) {
        if (targetThere)
            writeFile(target, "a much longer old packet");
        writeFile(temp, "new");
        Host_IO::RenameOver(temp, target);
        EXPECT_EQ(readFile(target), "new");
        EXPECT_FALSE(Host_IO::Exists(temp));
    }
}

TEST(Host_IO_Durable, SyncsSucceedOnOrdinaryFilesAndFolders)
{
    ScratchDir dir;
    const std::string path = (dir / "f.mxf").string();
    writeFile(path, "x");
    const FileHandle h = Host_IO::Open(path, false);
    Host_IO::Write(h, "yz", 2);
    Host_IO::Sync(h);
    Host_IO::Close(h);
    Host_IO::SyncFolderOf(path);
    Host_IO::SyncFolderOf("f.mxf"); // a bare name: the current folder
    EXPECT_EQ(readFile(path), "yz");
}

// Another opener holds the file (here: another handle, which Host_IO treats as another process)
// while a session opens it.
struct BusyCase {
    const char* what;
    bool heldForWriting;
    bool openForReading;
    bool releasedMeanwhile; // the holder lets go after 150 ms
    const char* error;      // suffix after the path, or empty for success
    bool atOnce;            // fails without waiting
};

const BusyCase kBusyCases[] = {
    {"writer meets writer", true, false, false, " is being updated by another process", true},
    {"writer meets writer that ends soon", true, false, true, " is being updated by another process", true},
    {"reader meets writer", true, true, false, " is being updated by another process", false},
    {"reader waits for writer", true, true, true, "", false},
    {"writer meets reader", false, false, false, " is being read by another process", false},
    {"writer waits for reader", false, false, true, "", false},
};

TEST(Host_IO_Durable, MediaOpensTellABusyFileApartAndWaitForAStoreToEnd)
{
    ScratchDir dir;
    const std::string path = (dir / "busy.mxf").string();
    writeFile(path, "x");
    constexpr auto kWait = 600ms;
    for (const BusyCase& c : kBusyCases) {
        SCOPED_TRACE(c.what);
        const FileHandle holder = Host_IO::Open(path, !c.heldForWriting);
        std::thread release;
        if (c.releasedMeanwhile)
            release = std::thread([holder] {
                std::this_thread::sleep_for(150ms);
                Host_IO::Close(holder);
            });
        const auto start = std::chrono::steady_clock::now();
        FileHandle opened = kInvalidFileHandle;
        std::string error;
        try {
            opened = Host_IO::OpenMedia(path, c.openForReading, kWait);
        } catch (const XMP_Error& e) {
            EXPECT_EQ(e.GetID(), kXMPErr_ExternalFailure);
            error = e.GetErrMsg();
        }
        const auto took = std::chrono::steady_clock::now() - start;
        if (release.joinable())
            release.join();
        else
            Host_IO::Close(holder);
        Host_IO::Close(opened);

        if (*c.error)
            EXPECT_EQ(error, path + c.error);
        else
            EXPECT_EQ(error, "");
        if (c.atOnce)
            EXPECT_LT(took, 100ms);
        else if (*c.error)
            EXPECT_GE(took, kWait);
        else
            EXPECT_GE(took, 140ms);
    }
    // A free file opens at once, and a missing one is no error, as with Open.
    EXPECT_EQ(Host_IO::OpenMedia((dir / "missing.mxf").string(), true), kInvalidFileHandle);
    const FileHandle free = Host_IO::OpenMedia(path, false);
    EXPECT_NE(free, kInvalidFileHandle);
    Host_IO::Close(free);
}

TEST(Host_IO_Durable, OnlyAWriterCountsAsHoldingAFileAndAskingLeavesNothingOpen)
{
    ScratchDir dir;
    const std::string path = (dir / "busy.mxf").string();
    writeFile(path, "x");
    EXPECT_FALSE(Host_IO::HeldByAnotherProcess((dir / "missing.mxf").string()));
    EXPECT_FALSE(Host_IO::HeldByAnotherProcess(path));
    const FileHandle reader = Host_IO::Open(path, true);
    EXPECT_FALSE(Host_IO::HeldByAnotherProcess(path));
    Host_IO::Close(reader);
    const FileHandle writer = Host_IO::Open(path, false);
    EXPECT_TRUE(Host_IO::HeldByAnotherProcess(path));
    Host_IO::Close(writer);
    // The question's own open is gone: a writer gets the file at once.
    const FileHandle next = Host_IO::OpenMedia(path, false, 0ms);
    EXPECT_NE(next, kInvalidFileHandle);
    Host_IO::Close(next);
}

TEST(Host_IO_Durable, WhenFreeWaitsForAWriterToo)
{
    ScratchDir dir;
    const std::string path = (dir / "busy.mxf").string();
    writeFile(path, "x");
    const FileHandle writer = Host_IO::Open(path, false);
    std::thread release([writer] {
        std::this_thread::sleep_for(150ms);
        Host_IO::Close(writer);
    });
    const FileHandle h = Host_IO::OpenMediaWhenFree(path, 2000ms);
    release.join();
    EXPECT_NE(h, kInvalidFileHandle);
    Host_IO::Close(h);
}

} // namespace
