// Host_IO against real files in a scratch folder. Platform-neutral: the same cases run on the
// POSIX back-end and, under wine, on the Windows one.

#include "io/ExchangeByRenames.hpp"
#include "io/Host_IO.hpp"
#include "io/Host_IO_Errors.hpp"
#include "tests/io/ExpectXMPError.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace err = Host_IO::errors;
using Host_IO::FileHandle;
using Host_IO::FileMode;
using Host_IO::kInvalidFileHandle;
using mxfxmp::test::readFile;
using mxfxmp::test::ScratchDir;
using mxfxmp::test::writeFile;

std::string P(const fs::path& path)
{
    return path.string();
}

// Closes a handle when the test ends early.
class HandleGuard {
public:
    // Takes ownership of the handle. The invalid handle is accepted too, since Close ignores it,
    // so the result of a failed Open can be wrapped before it is checked.
    explicit HandleGuard(FileHandle handle) : handle_(handle) {}
    ~HandleGuard()
    {
        // Close raises an XMP error on failure, and an exception leaving a destructor would end
        // the whole test program, so it is swallowed here.
        try {
            Host_IO::Close(handle_);
        } catch (...) {
        }
    }
    // A copy would close the same handle a second time.
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
    FileHandle get() const { return handle_; }
    // Hands the handle over to the caller. The guard keeps the invalid handle, so its destructor's
    // Close does nothing; a test uses this to close early and still see the errors of Close.
    FileHandle release()
    {
        FileHandle h = handle_;
        handle_ = kInvalidFileHandle;
        return h;
    }

private:
    FileHandle handle_;
};

TEST(Host_IO, FileModeAndExists)
{
    ScratchDir dir;
    writeFile(dir / "file", "x");
    fs::create_directory(dir / "folder");
    // An empty path and a path below a missing folder both count as absent and raise nothing.
    // Exists must agree with GetFileMode in each row.
    const struct {
        std::string path;
        FileMode mode;
        bool exists;
    } cases[] = {
        {P(dir / "file"), FileMode::IsFile, true},
        {P(dir / "folder"), FileMode::IsFolder, true},
        {P(dir / "missing"), FileMode::Absent, false},
        {P(dir / "missing" / "below"), FileMode::Absent, false},
        {"", FileMode::Absent, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Host_IO::GetFileMode(c.path), c.mode);
        EXPECT_EQ(Host_IO::Exists(c.path), c.exists);
    }
}

// Create has three outcomes: true when it made an empty file, false when a file was already there,
// and an error when the name belongs to a folder or the file cannot be made.
TEST(Host_IO, CreateMakesNewFilesOnlyAndNeverTouchesExistingOnes)
{
    ScratchDir dir;
    const std::string fresh = P(dir / "new.xmp");
    EXPECT_TRUE(Host_IO::Create(fresh));
    EXPECT_EQ(Host_IO::GetFileMode(fresh), FileMode::IsFile);
    EXPECT_EQ(fs::file_size(fresh), 0u);

    writeFile(dir / "old.xmp", "keep me");
    EXPECT_FALSE(Host_IO::Create(P(dir / "old.xmp")));
    EXPECT_EQ(readFile(dir / "old.xmp"), "keep me");

    fs::create_directory(dir / "folder");
    EXPECT_XMP_ERROR(Host_IO::Create(P(dir / "folder")), 9, err::kCreateNotAFile);
    EXPECT_XMP_ERROR(Host_IO::Create(""), 9, err::kCreateFailed);
    EXPECT_XMP_ERROR(Host_IO::Create(P(dir / "missing" / "x")), 9, err::kCreateFailed);
}

TEST(Host_IO, TemporaryNamesCountFrom00To99)
{
    ScratchDir dir;
    const std::string base = P(dir / "clip.mxf.xmp");
    EXPECT_EQ(Host_IO::MakeTempName(base), base + "._00_");

    // With 00 taken, CreateTemp must move on to 01 and, unlike MakeTempName, leave a file there.
    writeFile(base + "._00_", "");
    const std::string made = Host_IO::CreateTemp(base);
    EXPECT_EQ(made, base + "._01_");
    EXPECT_EQ(Host_IO::GetFileMode(made), FileMode::IsFile);

    // A folder occupies a name as much as a file does.
    fs::create_directory(base + "._02_");
    EXPECT_EQ(Host_IO::MakeTempName(base), base + "._03_");

    // 00, 01 and 02 are already occupied by a file, the created temporary and a folder, so filling
    // 03 to 99 uses up the hundred names. The two digits come from division and remainder: 3 gives
    // "03", 42 gives "42".
    for (int i = 3; i < 100; ++i) {
        const std::string digits = {char('0' + i / 10), char('0' + i % 10)};
        writeFile(base + "._" + digits + "_", "");
    }
    // With no name left, MakeTempName answers with an empty string, while CreateTemp raises an
    // error.
    EXPECT_EQ(Host_IO::MakeTempName(base), "");
    EXPECT_XMP_ERROR(Host_IO::CreateTemp(base), 9, err::kCreateTempNoName);
    // The base name itself is only a prefix; asking for temporary names must not create it.
    EXPECT_FALSE(fs::exists(base));
}

// A missing path is an expected answer and gives the invalid handle, whereas a folder is an error.
// Both hold for read-only and read-write opens.
TEST(Host_IO, OpenOfMissingPathsGivesTheInvalidHandle)
{
    ScratchDir dir;
    for (const bool readOnly : {true, false}) {
        EXPECT_EQ(Host_IO::Open(P(dir / "missing"), readOnly), kInvalidFileHandle);
        EXPECT_EQ(Host_IO::Open(P(dir / "no-folder" / "missing"), readOnly), kInvalidFileHandle);
    }
    fs::create_directory(dir / "folder");
    for (const bool readOnly : {true, false})
        EXPECT_XMP_ERROR(Host_IO::Open(P(dir / "folder"), readOnly), 112, err::kOpenPermission);
}

// Sharing as Windows defines it: a read-write open is exclusive both ways, read-only opens share.
TEST(Host_IO, ReadWriteOpenHoldsTheFileExclusively)
{
    ScratchDir dir;
    const std::string path = P(dir / "held.xmp");
    writeFile(path, "content");
    {
        // The inner scopes matter: each guard closes its handle at the closing brace, so the next
        // block starts with the file free.
        HandleGuard writer(Host_IO::Open(path, false));
        ASSERT_NE(writer.get(), kInvalidFileHandle);
        EXPECT_XMP_ERROR(Host_IO::Open(path, false), 11, err::kOpenOther);
        EXPECT_XMP_ERROR(Host_IO::Open(path, true), 11, err::kOpenOther);
        EXPECT_FALSE(Host_IO::Writable(path, false));
        EXPECT_FALSE(Host_IO::Writable(path, true));
    }
    {
        HandleGuard reader1(Host_IO::Open(path, true));
        HandleGuard reader2(Host_IO::Open(path, true));
        ASSERT_NE(reader1.get(), kInvalidFileHandle);
        ASSERT_NE(reader2.get(), kInvalidFileHandle);
        EXPECT_TRUE(Host_IO::Writable(path, false)); // the probe shares with readers
        // Two readers share the file, but a read-write open needs it alone and is refused while
        // they remain.
        EXPECT_XMP_ERROR(Host_IO::Open(path, false), 11, err::kOpenOther);
    }
    // Released with the handles.
    HandleGuard again(Host_IO::Open(path, false));
    EXPECT_NE(again.get(), kInvalidFileHandle);
}

TEST(Host_IO, ReadWriteSeekLengthAndSetEOF)
{
    ScratchDir dir;
    const std::string path = P(dir / "data");
    writeFile(path, "");
    HandleGuard h(Host_IO::Open(path, false));
    ASSERT_NE(h.get(), kInvalidFileHandle);

    // Writing moves the position along with the data, so a seek by 0 from the current place
    // reports 10.
    Host_IO::Write(h.get(), "0123456789", 10);
    EXPECT_EQ(Host_IO::Length(h.get()), 10);
    EXPECT_EQ(Host_IO::Seek(h.get(), 0, SeekMode::FromCurrent), 10);
    // Offsets from the end are negative to go back: length 10 minus 3 gives position 7, leaving
    // "789" to read.
    EXPECT_EQ(Host_IO::Seek(h.get(), -3, SeekMode::FromEnd), 7);

    std::array<char, 16> buf{};
    EXPECT_EQ(Host_IO::Read(h.get(), buf.data(), 16), 3u); // short at the end, no retry
    EXPECT_EQ(std::string(buf.data(), 3), "789");
    // Reading at the end of the file is no error; it returns 0 bytes.
    EXPECT_EQ(Host_IO::Read(h.get(), buf.data(), 16), 0u);
    EXPECT_EQ(Host_IO::Seek(h.get(), 2, SeekMode::FromStart), 2);
    EXPECT_EQ(Host_IO::Seek(h.get(), 3, SeekMode::FromCurrent), 5);

    // SetEOF also moves the position to the new end. It stood at 5 before the cut to 4, and is
    // then 4; growing to 6 takes it to 6.
    Host_IO::SetEOF(h.get(), 4);
    EXPECT_EQ(Host_IO::Length(h.get()), 4);
    EXPECT_EQ(Host_IO::Seek(h.get(), 0, SeekMode::FromCurrent), 4);
    Host_IO::SetEOF(h.get(), 6);
    EXPECT_EQ(Host_IO::Length(h.get()), 6);
    EXPECT_EQ(Host_IO::Seek(h.get(), 0, SeekMode::FromCurrent), 6);
    // Closed before the content is read back, because the read-write open holds the file
    // exclusively. Going through release keeps the guard from closing it again.
    Host_IO::Close(h.release());
    // The length is passed explicitly because the string holds NULs; without it, the expected text
    // would end after "0123". The two zero bytes are what growing from 4 to 6 added.
    EXPECT_EQ(readFile(path), std::string("0123\0\0", 6));
}

TEST(Host_IO, RequestLimitsAndBadArguments)
{
    ScratchDir dir;
    const std::string path = P(dir / "data");
    writeFile(path, "abc");
    HandleGuard h(Host_IO::Open(path, false));
    char byte = 0;
    // Refused before anything is read or written: the buffer is never touched.
    EXPECT_XMP_ERROR(Host_IO::Read(h.get(), nullptr, 0x80000000u), 7, err::kReadTooLarge);
    // The limit is a signed 32-bit count: 0x80000000 is the first value past 0x7FFFFFFF, and
    // 0xFFFFFFFF is the largest a 32-bit count can hold.
    EXPECT_XMP_ERROR(Host_IO::Read(h.get(), nullptr, 0xFFFFFFFFu), 7, err::kReadTooLarge);
    EXPECT_XMP_ERROR(Host_IO::Write(h.get(), nullptr, 0x80000000u), 7, err::kWriteTooLarge);
    // The refused requests must not have moved the position either.
    EXPECT_EQ(Host_IO::Seek(h.get(), 0, SeekMode::FromCurrent), 0);
    EXPECT_XMP_ERROR(Host_IO::Seek(h.get(), 0, static_cast<SeekMode>(3)), 9, err::kSeekMode);
    EXPECT_XMP_ERROR(Host_IO::Seek(h.get(), -1, SeekMode::FromStart), 11, err::kSeekFailed);
    EXPECT_XMP_ERROR(Host_IO::SetEOF(h.get(), -1), 11, err::kSetEOFSeek);
    // After all the failed seeks and the failed SetEOF the position is still 0, so this reads the
    // first byte, and the file has kept its content.
    EXPECT_EQ(Host_IO::Read(h.get(), &byte, 1), 1u);
    EXPECT_EQ(byte, 'a');
}

TEST(Host_IO, FailingCallsOnHandlesRaiseTheirCodes)
{
    ScratchDir dir;
    const std::string path = P(dir / "data");
    writeFile(path, "abc");
    {
        HandleGuard ro(Host_IO::Open(path, true));
        EXPECT_XMP_ERROR(Host_IO::Write(ro.get(), "x", 1), 115, err::kWriteFailed);
        EXPECT_XMP_ERROR(Host_IO::SetEOF(ro.get(), 1), 11, err::kSetEOFFailed);
    }
    EXPECT_EQ(readFile(path), "abc");

    // Held without a guard because the test closes it itself. Nothing may be opened between this
    // Close and the calls below, as the system could give the same handle value to the new file.
    const FileHandle closed = Host_IO::Open(path, false);
    Host_IO::Close(closed);
    char byte = 0;
    EXPECT_XMP_ERROR(Host_IO::Read(closed, &byte, 1), 114, err::kReadFailed);
    EXPECT_XMP_ERROR(Host_IO::Length(closed), 11, err::kLengthFailed);
    EXPECT_XMP_ERROR(Host_IO::Close(closed), 11, err::kCloseFailed);
    Host_IO::Close(kInvalidFileHandle); // ignored
}

// Positions and lengths are 64-bit all the way down; a sparse file keeps the test cheap.
TEST(Host_IO, OffsetsBeyondFourGiB)
{
    ScratchDir dir;
    const std::string path = P(dir / "big");
    writeFile(path, "");
    HandleGuard h(Host_IO::Open(path, false));
    const std::int64_t fiveGiB = std::int64_t{5} << 30;
    // Works out to 4831838211, which cut to 32 bits would be 536870915. A back-end that lost the
    // upper half would therefore land at a visibly different place.
    const std::int64_t mark = (std::int64_t{9} << 29) + 3; // 4.5 GiB + 3, not 32-bit aligned
    Host_IO::SetEOF(h.get(), fiveGiB);
    EXPECT_EQ(Host_IO::Length(h.get()), fiveGiB);
    EXPECT_EQ(Host_IO::Seek(h.get(), mark, SeekMode::FromStart), mark);
    Host_IO::Write(h.get(), "MXF", 3);
    // The offset is 4831838211 - 5368709120 = -536870909, so this checks a negative offset from an
    // end that lies beyond 32 bits.
    EXPECT_EQ(Host_IO::Seek(h.get(), mark - fiveGiB, SeekMode::FromEnd), mark);
    char back[3] = {};
    EXPECT_EQ(Host_IO::Read(h.get(), back, 3), 3u);
    EXPECT_EQ(std::string(back, 3), "MXF");
    EXPECT_EQ(Host_IO::Seek(h.get(), 0, SeekMode::FromCurrent), mark + 3);
}

TEST(Host_IO, RenameNeverReplaces)
{
    ScratchDir dir;
    const std::string a = P(dir / "a");
    const std::string b = P(dir / "b");
    writeFile(a, "A");
    writeFile(b, "B");
    // A taken target is refused, and both files must keep their content.
    EXPECT_XMP_ERROR(Host_IO::Rename(a, b), 9, err::kRenameExists);
    EXPECT_EQ(readFile(a), "A");
    EXPECT_EQ(readFile(b), "B");

    Host_IO::Rename(a, P(dir / "c"));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(readFile(dir / "c"), "A");
    EXPECT_XMP_ERROR(Host_IO::Rename(P(dir / "missing"), P(dir / "d")), 11, err::kRenameFailed);
}

TEST(Host_IO, DeleteIgnoresMissingFilesAndRefusesFolders)
{
    ScratchDir dir;
    writeFile(dir / "x", "x");
    Host_IO::Delete(P(dir / "x"));
    EXPECT_FALSE(fs::exists(dir / "x"));
    // Deleting the same file again, or one whose folder does not exist, returns quietly, so
    // callers need not check first.
    Host_IO::Delete(P(dir / "x"));
    Host_IO::Delete(P(dir / "no-folder" / "x"));
    fs::create_directory(dir / "folder");
    EXPECT_XMP_ERROR(Host_IO::Delete(P(dir / "folder")), 11, err::kDeleteFailed);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

using ExchangeFn = std::function<void(std::string_view, std::string_view)>;

// The kernel's one-step exchange and the rename sequence must be indistinguishable to a caller.
const std::pair<const char*, ExchangeFn> kExchanges[] = {
    {"ExchangeFiles", Host_IO::ExchangeFiles},
    {"ExchangeByRenames", Host_IO::detail::ExchangeByRenames},
};

TEST(Host_IO, ExchangeSwapsBothWaysAndLeavesNoTemporaryFile)
{
    for (const auto& [name, exchange] : kExchanges) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        const std::string a = P(dir / "clip.mxf.xmp");
        // This is the first temporary name belonging to the other path. An exchange that needs a
        // temporary name of its own must step past it instead of overwriting the file.
        const std::string b = P(dir / "clip.mxf.xmp._00_");
        writeFile(a, "old packet");
        writeFile(b, "new packet, longer");
        exchange(a, b);
        EXPECT_EQ(readFile(a), "new packet, longer");
        EXPECT_EQ(readFile(b), "old packet");
        exchange(b, a);
        EXPECT_EQ(readFile(a), "old packet");
        EXPECT_EQ(readFile(b), "new packet, longer");
        // Counts the folder's entries: just the two files may remain, and a third would be a
        // leftover temporary.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    }
}

TEST(Host_IO, FailedExchangeRestoresBothNames)
{
    for (const auto& [name, exchange] : kExchanges) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        const std::string a = P(dir / "a");
        writeFile(a, "A");
        // Either side may be the missing one. A rename sequence may already have moved one file
        // aside when it fails, and must then put it back under its own name.
        EXPECT_XMP_ERROR(exchange(a, P(dir / "missing")), 11, err::kRenameFailed);
        EXPECT_XMP_ERROR(exchange(P(dir / "missing"), a), 11, err::kRenameFailed);
        EXPECT_EQ(readFile(a), "A");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

TEST(Host_IO, RenameSequenceNeedsAFreeTemporaryName)
{
    ScratchDir dir;
    const std::string a = P(dir / "a");
    const std::string b = P(dir / "b");
    writeFile(a, "A");
    writeFile(b, "B");
    for (int i = 0; i < 100; ++i) {
        const std::string digits = {char('0' + i / 10), char('0' + i % 10)};
        writeFile(a + "._" + digits + "_", "");
    }
    // Called directly rather than through kExchanges, since the hundred taken names block only an
    // exchange that works through a temporary file. It must fail before either file has moved.
    EXPECT_XMP_ERROR(Host_IO::detail::ExchangeByRenames(a, b), 9, err::kExchangeNoTemp);
    EXPECT_EQ(readFile(a), "A");
    EXPECT_EQ(readFile(b), "B");
}

TEST(Host_IO, WritableAnswers)
{
    ScratchDir dir;
    writeFile(dir / "file", "x");
    fs::create_directory(dir / "folder");
    // Without probing, a missing path counts as writable even when its folder is missing too.
    // Probing tries to create the file, so only then does the missing folder turn the answer to
    // false.
    const struct {
        const char* name;
        std::string path;
        bool probeCreation;
        bool writable;
    } cases[] = {
        {"plain file", P(dir / "file"), false, true},
        {"plain file, probing", P(dir / "file"), true, true},
        {"folder", P(dir / "folder"), false, false},
        {"missing, not probing", P(dir / "missing"), false, true},
        {"missing, probing", P(dir / "missing"), true, true},
        {"missing folder, not probing", P(dir / "nowhere" / "x"), false, true},
        {"missing folder, probing", P(dir / "nowhere" / "x"), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Host_IO::Writable(c.path, c.probeCreation), c.writable);
    }
    EXPECT_FALSE(fs::exists(dir / "missing")); // the probe removes what it made
    EXPECT_EQ(readFile(dir / "file"), "x");
}

} // namespace
