// Host_IO behaviour that only a POSIX system can show: other users, other processes, devices,
// and paths the system cannot take.

#include "io/Host_IO.hpp"
#include "io/Host_IO_Errors.hpp"
#include "tests/io/ExpectXMPError.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace err = Host_IO::errors;
using mxfxmp::test::readFile;
using mxfxmp::test::ScratchDir;
using mxfxmp::test::writeFile;

std::string P(const fs::path& path)
{
    return path.string();
}

// Runs the probe; as the unprivileged user 65534 when `asNobody` and we are root (root passes
// every permission check, so only another user can see a permission error).
std::string Probe(const std::string& op, const std::string& path, bool asNobody)
{
    std::string command;
    if (asNobody && ::geteuid() == 0)
        command = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    command += "'" HOSTIO_PROBE "' " + op + " '" + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "popen failed";
    std::string out;
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe))
        out += chunk.data();
    const int status = ::pclose(pipe);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    if (status != 0)
        out += " (exit status " + std::to_string(status) + ")";
    return out;
}

// A folder the unprivileged user may enter and read but not write, holding a file it may only
// read and a file it may not open at all.
class PermissionFolder {
public:
    PermissionFolder()
    {
        fs::permissions(dir_.path(), fs::perms(0755));
        writeFile(readOnly(), "read only");
        fs::permissions(readOnly(), fs::perms(0444));
        writeFile(noAccess(), "no access");
        fs::permissions(noAccess(), fs::perms(0000));
    }
    std::string readOnly() const { return P(dir_ / "read-only.xmp"); }
    std::string noAccess() const { return P(dir_ / "no-access.xmp"); }
    std::string missing() const { return P(dir_ / "missing.xmp"); }

private:
    ScratchDir dir_;
};

TEST(Host_IO_POSIX, PermissionErrorsSeenByAnUnprivilegedUser)
{
    PermissionFolder folder;
    const struct {
        const char* op;
        std::string path;
        std::string expected;
    } cases[] = {
        {"open-rw", folder.readOnly(), "error 112 Open, file permission error"},
        {"open-ro", folder.readOnly(), "ok handle"},
        {"open-ro", folder.noAccess(), "error 112 Open, file permission error"},
        {"open-ro", folder.missing(), "ok invalid"},
        {"writable", folder.readOnly(), "ok false"},
        {"writable", folder.missing(), "ok true"},
        {"writable-probe", folder.missing(), "ok false"},
        {"create", folder.missing(), "error 9 Host_IO::Create, cannot create file"},
        {"create-temp", folder.readOnly(), "error 9 Host_IO::Create, cannot create file"},
        {"delete", folder.readOnly(), "error 11 Host_IO::Delete, DeleteFileW failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.path);
        EXPECT_EQ(Probe(c.op, c.path, true), c.expected);
    }
    EXPECT_FALSE(fs::exists(folder.missing()));
    EXPECT_EQ(readFile(folder.readOnly()), "read only");
}

// Open-file-description locks part processes as well as descriptions within one.
TEST(Host_IO_POSIX, HeldFileIsRefusedToOtherProcesses)
{
    ScratchDir dir;
    const std::string path = P(dir / "held.mxf.xmp");
    writeFile(path, "x");
    const Host_IO::FileHandle writer = Host_IO::Open(path, false);
    ASSERT_NE(writer, Host_IO::kInvalidFileHandle);
    EXPECT_EQ(Probe("open-rw", path, false), "error 11 Open, other failure");
    EXPECT_EQ(Probe("open-ro", path, false), "error 11 Open, other failure");
    EXPECT_EQ(Probe("writable", path, false), "ok false");
    Host_IO::Close(writer);

    const Host_IO::FileHandle reader = Host_IO::Open(path, true);
    EXPECT_EQ(Probe("open-ro", path, false), "ok handle");
    EXPECT_EQ(Probe("writable", path, false), "ok true");
    EXPECT_EQ(Probe("open-rw", path, false), "error 11 Open, other failure");
    Host_IO::Close(reader);
    EXPECT_EQ(Probe("open-rw", path, false), "ok handle");
}

TEST(Host_IO_POSIX, DiskFullIsReportedAsSuch)
{
    ASSERT_EQ(Host_IO::GetFileMode("/dev/full"), Host_IO::FileMode::IsOther);
    const Host_IO::FileHandle full = Host_IO::Open("/dev/full", false);
    ASSERT_NE(full, Host_IO::kInvalidFileHandle);
    EXPECT_XMP_ERROR(Host_IO::Write(full, "packet", 6), 113, err::kWriteDiskFull);
    Host_IO::Close(full);
}

// A FIFO is "other", and opening one must not wait for a writer that never comes.
TEST(Host_IO_POSIX, FifoIsOtherAndOpensWithoutBlocking)
{
    ScratchDir dir;
    const std::string fifo = P(dir / "pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Host_IO::GetFileMode(fifo), Host_IO::FileMode::IsOther);
    EXPECT_FALSE(Host_IO::Writable(fifo, true));
    EXPECT_XMP_ERROR(Host_IO::Create(fifo), 9, err::kCreateNotAFile);
    const Host_IO::FileHandle h = Host_IO::Open(fifo, true);
    EXPECT_NE(h, Host_IO::kInvalidFileHandle);
    Host_IO::Close(h);
}

// A dangling link occupies its name: it is neither replaced nor handed out as a temporary name.
TEST(Host_IO_POSIX, DanglingLinkOccupiesItsName)
{
    ScratchDir dir;
    const std::string link = P(dir / "x.xmp._00_");
    fs::create_symlink(dir / "nowhere", link);
    EXPECT_TRUE(Host_IO::Exists(link));
    EXPECT_EQ(Host_IO::GetFileMode(link), Host_IO::FileMode::IsOther);
    EXPECT_EQ(Host_IO::MakeTempName(P(dir / "x.xmp")), P(dir / "x.xmp._01_"));
    writeFile(dir / "y", "y");
    EXPECT_XMP_ERROR(Host_IO::Rename(P(dir / "y"), link), 9, err::kRenameExists);
    EXPECT_XMP_ERROR(Host_IO::Create(link), 9, err::kCreateNotAFile);
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

// An embedded NUL would make the system open a shorter path: refused as an unconvertible path.
TEST(Host_IO_POSIX, PathsWithEmbeddedNulAreRefused)
{
    ScratchDir dir;
    writeFile(dir / "a", "a");
    const std::string bad = P(dir / "a") + std::string("\0.xmp", 5);
    EXPECT_FALSE(Host_IO::Exists(bad));
    EXPECT_XMP_ERROR(Host_IO::GetFileMode(bad), 11, err::kGetFileModeConvert);
    EXPECT_XMP_ERROR(Host_IO::Create(bad), 11, err::kCreateConvert);
    EXPECT_XMP_ERROR(Host_IO::Open(bad, true), 11, err::kOpenConvert);
    EXPECT_XMP_ERROR(Host_IO::Rename(bad, P(dir / "b")), 11, err::kRenameConvert);
    EXPECT_XMP_ERROR(Host_IO::Rename(P(dir / "a"), bad), 11, err::kRenameConvert);
    EXPECT_XMP_ERROR(Host_IO::Delete(bad), 11, err::kDeleteConvert);
    EXPECT_XMP_ERROR(Host_IO::Writable(bad, false), 11, err::kWritableConvert);
    EXPECT_EQ(readFile(dir / "a"), "a");
}

} // namespace
