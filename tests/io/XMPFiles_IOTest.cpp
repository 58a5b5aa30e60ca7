// The sidecar file object and whole-content replacement, against real files.

#include "io/Host_IO.hpp"
#include "io/XIO.hpp"
#include "io/XMPFiles_IO.hpp"
#include "sdk/xmp/XMP_AssertNotifier.hpp"
#include "tests/io/ExpectXMPError.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using mxfxmp::test::readFile;
using mxfxmp::test::ScratchDir;
using mxfxmp::test::writeFile;

// Runs the file-backed XMP_IO object against real files in scratch folders: opening, bounded
// reads, seeks that can grow the file, writes, truncation, and the temporary file that replaces
// the content. A typical test writes a file, opens it through New_XMPFiles_IO, acts on the object
// and destroys it before looking at the bytes on disk. That order matters, because a read-write
// object holds its file and another open fails while it lives. The later tests drive
// XIO::ReplaceFileContent, in place or through the temporary file. Enforcement messages carry a
// source path, so this constant is part of the compared text.
const std::string kFileIOSource = "..\\..\\..\\..\\..\\xmp\\toolkit\\source\\XMPFiles_IO";

std::string EnforceText(const std::string& condition, const std::string& source, int line)
{
    return "XMP_Enforce failed: (" + condition + ") in " + source + " at line " + std::to_string(line);
}

// Counts direct children, folders included, without descending. A result of 1 after an operation
// shows that the target is alone and no temporary file stayed behind.
std::size_t EntriesIn(const fs::path& dir)
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Takes the size from Length() and rewinds first, so the caller's position does not matter, but
// the position is changed. Passing true makes a read that cannot deliver the full length throw
// instead of returning a shortened string.
std::string ReadAll(XMP_IO& io)
{
    std::string out(static_cast<std::size_t>(io.Length()), '\0');
    io.Seek(0, SeekMode::FromStart);
    io.Read(out.data(), static_cast<std::uint32_t>(out.size()), true);
    return out;
}

// Installs a notifier that records what it hears, and removes it again.
class NotifierRecorder {
public:
    NotifierRecorder() { xmp_core::SetAssertNotifier(&Record, this); }
    ~NotifierRecorder() { xmp_core::SetAssertNotifier(nullptr, nullptr); }
    // The notifier is registered with this object's address. A copy would not be the registered
    // context, yet its destructor would still remove the notifier from under the first recorder.
    NotifierRecorder(const NotifierRecorder&) = delete;
    NotifierRecorder& operator=(const NotifierRecorder&) = delete;
    const std::vector<std::string>& heard() const { return heard_; }

private:
    // Static because the notifier is a plain function pointer; the recorder comes back through the
    // context argument. The text is copied into a string, so it stays readable however long the
    // caller keeps its buffer.
    static void Record(void* context, const char* text)
    {
        static_cast<NotifierRecorder*>(context)->heard_.emplace_back(text);
    }
    std::vector<std::string> heard_;
};

TEST(XMPFiles_IO, OpeningByPath)
{
    ScratchDir dir;
    // A missing file is an ordinary outcome, reported as null in both modes, so callers have to
    // check the pointer. A folder at the path is an error and throws.
    EXPECT_EQ(New_XMPFiles_IO((dir / "missing.xmp").string(), true), nullptr);
    EXPECT_EQ(New_XMPFiles_IO((dir / "missing.xmp").string(), false), nullptr);
    fs::create_directory(dir / "folder");
    EXPECT_XMP_ERROR(New_XMPFiles_IO((dir / "folder").string(), true), 117,
                     "New_XMPFiles_IO, path must be a file or not exist");

    writeFile(dir / "a.xmp", "0123456789");
    auto io = New_XMPFiles_IO((dir / "a.xmp").string(), true);
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->Length(), 10);
    // A seek of 0 from the current position moves nothing and returns the offset. The tests below
    // use it to ask where the object stands.
    EXPECT_EQ(io->Seek(0, SeekMode::FromCurrent), 0);
}

TEST(XMPFiles_IO, ReadOnlyObjectRefusesChanges)
{
    ScratchDir dir;
    const std::string path = (dir / "a.xmp").string();
    writeFile(path, "0123456789");
    auto io = New_XMPFiles_IO(path, true);
    ASSERT_NE(io, nullptr);
    EXPECT_XMP_ERROR(io->Write("x", 1), 112, "New_XMPFiles_IO, write not permitted on read only file");
    EXPECT_XMP_ERROR(io->Truncate(2), 112, "New_XMPFiles_IO, truncate not permitted on read only file");
    // The file has 10 bytes, so 11 is the first offset refused. Offset 10, just behind the last
    // byte, is still a valid position, as the successful seek further down shows.
    EXPECT_XMP_ERROR(io->Seek(11, SeekMode::FromStart), 7, "XMPFiles_IO::Seek, read-only seek beyond EOF");
    EXPECT_XMP_ERROR(io->Seek(1, SeekMode::FromEnd), 7, "XMPFiles_IO::Seek, read-only seek beyond EOF");
    EXPECT_XMP_ERROR(io->DeriveTemp(), 9, "XMPFiles_IO::DeriveTemp, can't derive from read-only");
    EXPECT_XMP_ERROR(io->AbsorbTemp(), 9, "XMPFiles_IO::AbsorbTemp, no temp to absorb");
    EXPECT_EQ(io->Seek(10, SeekMode::FromStart), 10);
    EXPECT_EQ(io->Length(), 10);
    io.reset();
    EXPECT_EQ(readFile(path), "0123456789");
    // The refused DeriveTemp must not have left a file beside the original.
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(XMPFiles_IO, ReadsAreBoundedByTheKnownLength)
{
    ScratchDir dir;
    writeFile(dir / "a.xmp", "0123456789");
    auto io = New_XMPFiles_IO((dir / "a.xmp").string(), true);
    std::array<char, 16> buf{};
    io->Seek(7, SeekMode::FromStart);
    // From offset 7 of 10 only three bytes remain. Asked for ten with true, the read throws and
    // leaves the position alone; with false it hands over the three it has. At the end of the file
    // a read gives 0 without an error, and a request for 0 bytes succeeds even when everything is
    // demanded.
    EXPECT_XMP_ERROR(io->Read(buf.data(), 10, true), 7, "XMPFiles_IO::Read, not enough data");
    EXPECT_EQ(io->Seek(0, SeekMode::FromCurrent), 7); // nothing was read
    EXPECT_EQ(io->Read(buf.data(), 10, false), 3u);
    EXPECT_EQ(std::string(buf.data(), 3), "789");
    EXPECT_EQ(io->Read(buf.data(), 10, false), 0u);
    EXPECT_EQ(io->Read(buf.data(), 0, true), 0u);
}

// The length is cached; a file that shrank underneath is a broken promise, not a short read.
TEST(XMPFiles_IO, ShortReadIsAnEnforcementFailure)
{
    ScratchDir dir;
    const std::string path = (dir / "a.xmp").string();
    writeFile(path, "0123456789");
    const Host_IO::FileHandle handle = Host_IO::Open(path, false);
    // Built directly on a handle the test keeps, so the file can be shortened behind the object.
    // The order counts: the object has to see ten bytes before SetEOF cuts the file to two.
    XMPFiles_IO io(handle, path, false);
    Host_IO::SetEOF(handle, 2);
    // Puts the shared handle back at the start, where two bytes are left to read. The request for
    // five lies within the remembered ten, so it is not clipped beforehand and comes up short in
    // the file itself.
    Host_IO::Seek(handle, 0, SeekMode::FromStart);

    NotifierRecorder notifier;
    std::array<char, 8> buf{};
    const std::string text = EnforceText("amountRead == count", kFileIOSource, 192);
    // The read fails although its last argument is false: that flag excuses reaching the known
    // end, not a file that holds less than the known length.
    EXPECT_XMP_ERROR(io.Read(buf.data(), 5, false), 7, text);
    ASSERT_EQ(notifier.heard().size(), 1u);
    EXPECT_EQ(notifier.heard()[0], text);
}

TEST(XMPFiles_IO, SeekTargetsAndGrowth)
{
    ScratchDir dir;
    const std::string path = (dir / "a.xmp").string();
    writeFile(path, "0123456789");
    auto io = New_XMPFiles_IO(path, false);
    EXPECT_EQ(io->Seek(-4, SeekMode::FromEnd), 6);
    EXPECT_EQ(io->Seek(2, SeekMode::FromCurrent), 8);

    NotifierRecorder notifier;
    const std::string negative = EnforceText("newOffset >= 0", kFileIOSource, 254);
    // The position is 8 and the length 10, so the three targets are -1, 8 - 9 = -1 and 10 - 11 =
    // -1. Each origin is tried because each reaches the check by a different sum.
    EXPECT_XMP_ERROR(io->Seek(-1, SeekMode::FromStart), 7, negative);
    EXPECT_XMP_ERROR(io->Seek(-9, SeekMode::FromCurrent), 7, negative);
    EXPECT_XMP_ERROR(io->Seek(-11, SeekMode::FromEnd), 7, negative);
    // A target past the 64-bit range wraps negative instead of being undefined.
    EXPECT_XMP_ERROR(io->Seek(std::numeric_limits<std::int64_t>::max(), SeekMode::FromCurrent), 7,
                     negative);
    // Four refusals, one notification each. The position must still be 8 afterwards, so a refused
    // seek moves nothing.
    EXPECT_EQ(notifier.heard().size(), 4u);
    EXPECT_EQ(io->Seek(0, SeekMode::FromCurrent), 8);

    // Seeking past the end of a writable object grows the file.
    EXPECT_EQ(io->Seek(10, SeekMode::FromEnd), 20);
    EXPECT_EQ(io->Length(), 20);
    io->Write("!", 1);
    EXPECT_EQ(io->Length(), 21);
    io.reset();
    // The seek went to 10 + 10 = 20, and the ten bytes it added read as zeros. The "!" then lands
    // at offset 20 and makes the length 21.
    EXPECT_EQ(readFile(path), std::string("0123456789") + std::string(10, '\0') + "!");
}

TEST(XMPFiles_IO, WriteAndTruncateKeepLengthAndPositionInStep)
{
    ScratchDir dir;
    const std::string path = (dir / "a.xmp").string();
    writeFile(path, "0123456789");
    auto io = New_XMPFiles_IO(path, false);
    io->Seek(8, SeekMode::FromStart);
    // Starts two bytes before the end and runs over it: 8 + 4 = 12 becomes the new length.
    io->Write("abcd", 4);
    EXPECT_EQ(io->Length(), 12);
    // The position was 12, which no longer exists in a file of 5 bytes, so it is pulled back to
    // the new end. The "Z" written next therefore lands at offset 5.
    io->Truncate(5);
    EXPECT_EQ(io->Length(), 5);
    EXPECT_EQ(io->Seek(0, SeekMode::FromCurrent), 5);
    io->Write("Z", 1);
    io->Seek(1, SeekMode::FromStart);
    io->Truncate(3);
    EXPECT_EQ(io->Seek(0, SeekMode::FromCurrent), 1); // a position inside stays

    NotifierRecorder notifier;
    // The length is 3 by now, so 4 would lengthen the file. Truncate refuses that; growing is done
    // by seeking past the end or by writing.
    EXPECT_XMP_ERROR(io->Truncate(4), 7, EnforceText("length <= this->currLength", kFileIOSource, 302));
    io.reset();
    EXPECT_EQ(readFile(path), "012");
}

// A read-write object holds its file for its whole life.
TEST(XMPFiles_IO, ReadWriteObjectHoldsTheFile)
{
    ScratchDir dir;
    const std::string path = (dir / "a.xmp").string();
    writeFile(path, "x");
    {
        auto io = New_XMPFiles_IO(path, false);
        // Even a read-only open is turned away while the first object lives. The inner block ends
        // that life, after which the same path opens again.
        EXPECT_XMP_ERROR(New_XMPFiles_IO(path, true), 11, "Open, other failure");
        EXPECT_FALSE(Host_IO::Writable(path, false));
    }
    EXPECT_NE(New_XMPFiles_IO(path, false), nullptr);
}

TEST(XMPFiles_IO, TemporaryFileLifecycle)
{
    ScratchDir dir;
    const std::string path = (dir / "clip.mxf.xmp").string();
    writeFile(path, "old");
    auto io = New_XMPFiles_IO(path, false);
    XMP_IO* temp = io->DeriveTemp();
    ASSERT_NE(temp, nullptr);
    // A second call hands back the same object instead of making another file. The parent owns it,
    // so the test never deletes the pointer itself.
    EXPECT_EQ(io->DeriveTemp(), temp);
    EXPECT_EQ(temp->Length(), 0);
    EXPECT_TRUE(fs::exists(path + "._00_"));
    temp->Write("draft", 5);

    io->DeleteTemp();
    EXPECT_FALSE(fs::exists(path + "._00_"));
    io->DeleteTemp(); // nothing to delete

    // Never absorbed: it goes with its parent.
    io->DeriveTemp()->Write("draft", 5);
    EXPECT_TRUE(fs::exists(path + "._00_"));
    io.reset();
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
    EXPECT_EQ(readFile(path), "old");
}

TEST(XMPFiles_IO, AbsorbTempSwapsInTheNewContentAndReopens)
{
    ScratchDir dir;
    const std::string path = (dir / "clip.mxf.xmp").string();
    writeFile(path, "old content");
    auto io = New_XMPFiles_IO(path, false);
    // Moves away from the start on purpose. After the swap the position must be 0, which would
    // prove nothing if it had been 0 before.
    io->Seek(4, SeekMode::FromStart);
    io->DeriveTemp()->Write("new", 3);
    io->AbsorbTemp();
    EXPECT_EQ(io->Length(), 3);
    EXPECT_EQ(io->Seek(0, SeekMode::FromCurrent), 0);
    EXPECT_EQ(ReadAll(*io), "new");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
    // Still held read-write after the swap.
    EXPECT_XMP_ERROR(Host_IO::Open(path, true), 11, "Open, other failure");
}

TEST(XMPFiles_IO, DestructorAbsorbsCloseFailures)
{
    ScratchDir dir;
    const std::string path = (dir / "a.xmp").string();
    writeFile(path, "x");
    const Host_IO::FileHandle handle = Host_IO::Open(path, false);
    auto io = std::make_unique<XMPFiles_IO>(handle, path, false);
    // Closing the handle behind the object makes the close in its destructor fail. An exception
    // leaving a destructor would normally end the program, so the failure has to stay inside.
    Host_IO::Close(handle); // the object's own close will now fail
    EXPECT_NO_THROW(io.reset());
}

struct ReplaceCase {
    const char* name;
    std::size_t oldSize;
    std::size_t newSize;
    bool safeUpdate;
};

// Shrinking shows whether an old tail is cut off, growing whether the file is extended, and the
// empty cases cover sizes of 0 on either side.
const ReplaceCase kReplaceCases[] = {
    {"in place, shrinking", 100, 40, false},
    {"in place, growing", 40, 100, false},
    {"in place, same size", 64, 64, false},
    {"in place, to empty", 10, 0, false},
    {"in place, from empty", 0, 10, false},
    {"safe, shrinking", 100, 40, true},
    {"safe, growing", 40, 100, true},
    {"safe, to empty", 10, 0, true},
};

TEST(XIO, ReplaceFileContentLeavesExactlyTheNewContent)
{
    for (const auto& c : kReplaceCases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string path = (dir / "clip.mxf.xmp").string();
        writeFile(path, std::string(c.oldSize, 'o'));
        // Old bytes are all 'o' and new ones 'n' with a final '>', so a leftover of the old
        // content or a lost last byte shows up in the comparison.
        std::string content(c.newSize, 'n');
        if (!content.empty())
            content.back() = '>';
        auto io = New_XMPFiles_IO(path, false);
        XIO::ReplaceFileContent(*io, content, c.safeUpdate);
        EXPECT_EQ(io->Length(), static_cast<std::int64_t>(c.newSize));
        // The safe way reopens the file and so starts at 0. No position is promised here for the
        // in-place way.
        if (c.safeUpdate) {
            EXPECT_EQ(io->Seek(0, SeekMode::FromCurrent), 0);
        }
        EXPECT_EQ(ReadAll(*io), content);
        io.reset();
        EXPECT_EQ(readFile(path), content);
        EXPECT_EQ(EntriesIn(dir.path()), 1u);
    }
}

// The temporary name is the first free one; names in use by others are left alone.
TEST(XIO, SafeReplacementUsesTheFirstFreeTemporaryName)
{
    ScratchDir dir;
    const std::string path = (dir / "clip.mxf.xmp").string();
    writeFile(path, "old");
    // Occupies the first temporary name. DeriveTemp must then pick "._01_", and absorbing must
    // remove that file while this one keeps its content.
    writeFile(path + "._00_", "someone else's");
    auto io = New_XMPFiles_IO(path, false);
    XMP_IO* temp = io->DeriveTemp();
    EXPECT_TRUE(fs::exists(path + "._01_"));
    temp->Write("new", 3);
    io->AbsorbTemp();
    io.reset();
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(readFile(path + "._00_"), "someone else's");
    EXPECT_FALSE(fs::exists(path + "._01_"));
}

// A temporary file left by an attempt that failed half-way is reused, never appended to.
TEST(XIO, SafeReplacementStartsTheTemporaryFileAfresh)
{
    ScratchDir dir;
    const std::string path = (dir / "clip.mxf.xmp").string();
    writeFile(path, "old");
    auto io = New_XMPFiles_IO(path, false);
    // These 30 bytes are longer than the six of "<new/>". If the temporary file were reused
    // without being emptied, 24 stale bytes would follow the new content.
    io->DeriveTemp()->Write("stale bytes of a longer packet", 30);
    XIO::ReplaceFileContent(*io, "<new/>", true);
    io.reset();
    EXPECT_EQ(readFile(path), "<new/>");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

// Refused before the file is touched; the view's bytes are never read.
TEST(XIO, ContentBeyondFourGiBIsRefusedUntouched)
{
    ScratchDir dir;
    const std::string path = (dir / "clip.mxf.xmp").string();
    writeFile(path, "old");
    auto io = New_XMPFiles_IO(path, false);
    static const char byte = ' ';
    // The view claims 4294967296 bytes, one more than the limit of 0xFFFFFFFF, but stands on a
    // single char. The size has to be checked before the data is used, or the call would read far
    // outside that byte.
    const std::string_view huge(&byte, std::size_t{0x100000000});
    NotifierRecorder notifier;
    for (const bool safe : {false, true}) {
        EXPECT_XMP_ERROR(XIO::ReplaceFileContent(*io, huge, safe), 7,
                         EnforceText("newContentSize <= (XMP_Int64)0xFFFFFFFFULL",
                                     "..\\..\\..\\..\\..\\xmp\\toolkit\\source\\XIO", 135));
    }
    EXPECT_EQ(notifier.heard().size(), 2u);
    io.reset();
    EXPECT_EQ(readFile(path), "old");
    // The safe attempt was refused as well, and must not have left a temporary file.
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

} // namespace
