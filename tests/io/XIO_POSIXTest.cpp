// Whole-content replacement when the disk fills up, shown with a file-size limit in a child
// process: the limit makes writes past it fail as a full disk would, for this process only.

#include "io/XIO.hpp"
#include "io/XMPFiles_IO.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using mxfxmp::test::readFile;
using mxfxmp::test::ScratchDir;
using mxfxmp::test::writeFile;

// Replaces the content in a child limited to `limit` bytes per file; answers the XMP_Error
// code the child saw, 0 when the replacement succeeded.
int ReplaceUnderSizeLimit(const std::string& path, const std::string& content, bool safe,
                          rlim_t limit)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a failing write instead of a killed process
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        int code = 0;
        try {
            auto io = New_XMPFiles_IO(path, false);
            XIO::ReplaceFileContent(*io, content, safe);
        } catch (const XMP_Error& e) {
            code = e.GetID();
        } catch (...) {
            code = 255;
        }
        ::_exit(code & 0xFF);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(XIO_POSIX, SafeReplacementThatRunsOutOfSpaceKeepsTheOldFile)
{
    ScratchDir dir;
    const std::string path = (dir / "clip.mxf.xmp").string();
    const std::string old = std::string(48, 'o');
    writeFile(path, old);
    EXPECT_EQ(ReplaceUnderSizeLimit(path, std::string(200, 'n'), true, 64), 115);
    EXPECT_EQ(readFile(path), old);
    // The partly written temporary file went with the file object.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// In place, the file grows before the content is written, so running out of room while
// growing leaves the old bytes where they were (only padding follows them).
TEST(XIO_POSIX, InPlaceReplacementFailsWhileGrowingBeforeOverwriting)
{
    ScratchDir dir;
    const std::string path = (dir / "clip.mxf.xmp").string();
    const std::string old = std::string(48, 'o');
    writeFile(path, old);
    EXPECT_EQ(ReplaceUnderSizeLimit(path, std::string(200, 'n'), false, 64), 115);
    const std::string after = readFile(path);
    EXPECT_EQ(after.substr(0, old.size()), old);
    EXPECT_EQ(after.find_first_not_of(' ', old.size()), std::string::npos);

    // Within the limit the same call succeeds.
    EXPECT_EQ(ReplaceUnderSizeLimit(path, std::string(60, 'n'), false, 64), 0);
    EXPECT_EQ(readFile(path), std::string(60, 'n'));
}

} // namespace
