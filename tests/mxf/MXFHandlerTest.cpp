// The MXF handler instance: sidecar rules and size limit, the sidecar held open for an update,
// the asset's files, writability, the modification date and the format check.

#include "io/Host_IO.hpp"
#include "mxf/MXFFilePatterns.hpp"
#include "mxf/MXF_MetaHandler.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <vector>

namespace XMP_PLUGIN {
namespace {

namespace fs = std::filesystem;
using mxfxmp::test::readFile;
using mxfxmp::test::ScratchDir;
using mxfxmp::test::writeFile;

// Exercises the MXF handler on real files in a scratch folder, with the sidecar beside the media
// under the media's full name plus .xmp. Reading returns the sidecar's bytes, and an instance
// opened for update keeps the sidecar open until StorePacket replaces it. Other tests ask the
// handler which files belong to the asset, whether metadata can be written, which modification
// date applies and whether a file looks like MXF. Failures are checked as XMP_Error codes with
// their messages, and the folder is examined for files that should not be there.
constexpr std::uint32_t kOpenForUpdate = 0x2;

// The media file need not exist yet: several tests create an instance for a path that has nothing
// behind it.
MXF_MetaHandler Handler(const fs::path& media, std::uint32_t openFlags = 0)
{
    return MXF_MetaHandler(media.string(), openFlags, 0, 0);
}

// Sets the one byte of the header key that may vary, so tests can build headers of different
// partition status.
std::string HeaderKeyBytes(std::uint8_t status)
{
    std::string key(kHeaderPartitionKeyPattern.begin(), kHeaderPartitionKeyPattern.end());
    key[kHeaderPartitionKeyWildcard] = static_cast<char>(status);
    return key;
}

// Sets a file's modification time to `secondsAgo` before now.
void SetAge(const fs::path& path, int secondsAgo)
{
    // Taken from the file clock, since last_write_time accepts time points of that clock and not
    // of the system clock.
    const auto when = fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo);
    fs::last_write_time(path, when);
}

// Code and message must both match exactly, because a host sees both. An exception of another type
// is not caught here and fails the test by itself.
void ExpectXMPError(const std::function<void()>& action, std::int32_t code, const std::string& message)
{
    try {
        action();
        ADD_FAILURE() << "no XMP_Error, expected " << code << " \"" << message << "\"";
    } catch (const XMP_Error& e) {
        EXPECT_EQ(e.GetID(), code);
        EXPECT_EQ(std::string(e.GetErrMsg()), message);
    }
}

// The media file is never created in this test, so both lists must come from the path alone.
TEST(MXFHandler, MetadataFilesAndResourcesNameTheSidecarFirst)
{
    ScratchDir dir;
    const fs::path media = dir / "clip.mxf";
    auto handler = Handler(media);

    std::vector<std::string> files;
    handler.FillMetadataFiles(files);
    // The extension is appended and not exchanged: clip.mxf gives clip.mxf.xmp, not clip.xmp.
    EXPECT_EQ(files, (std::vector<std::string>{(dir / "clip.mxf.xmp").string()}));
    EXPECT_FALSE(fs::exists(dir / "clip.mxf.xmp")); // listed though it does not exist

    std::vector<std::string> resources;
    handler.GetAssociatedResources(resources);
    EXPECT_EQ(resources, (std::vector<std::string>{(dir / "clip.mxf.xmp").string(), media.string()}));
}

TEST(MXFHandler, SidecarContentIsThePacketOfAFileWithoutAS11)
{
    ScratchDir dir;
    const fs::path media = dir / "clip.mxf";
    // With no AS-11 metadata to read from the media, the sidecar's content passes through
    // unaltered.
    writeFile(media, "not an MXF file at all");
    const std::string sidecar = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/>";
    for (const std::string& content : {sidecar, std::string()}) {
        writeFile(dir / "clip.mxf.xmp", content);
        auto handler = Handler(media);
        // Filled beforehand so that an empty sidecar has to clear the string; a read that skipped
        // empty files would leave this text in place.
        std::string packet = "left over";
        handler.ReadPacket(nullptr, packet);
        EXPECT_EQ(packet, content); // unchanged bytes, also when the sidecar is empty
        // Without the update flag nothing stays open after the read.
        EXPECT_FALSE(handler.HoldsSidecarOpen());
    }
}

TEST(MXFHandler, SidecarOneByteOverTheLimitIsRefused)
{
    ScratchDir dir;
    const fs::path media = dir / "clip.mxf";
    writeFile(media, "");
    // Sparse: no gigabyte is written or read to show the limit.
    writeFile(dir / "clip.mxf.xmp", "");
    // One byte past the limit is the smallest size that must be refused.
    fs::resize_file(dir / "clip.mxf.xmp", static_cast<std::uintmax_t>(kMaxSidecarSize) + 1);
    auto handler = Handler(media);
    std::string packet;
    ExpectXMPError([&] { handler.ReadPacket(nullptr, packet); }, 11, "MXF XMP sidecar file is too large");
}

TEST(MXFHandler, SidecarPathNamingAFolderFailsTheRead)
{
    ScratchDir dir;
    const fs::path media = dir / "clip.mxf";
    writeFile(media, "");
    // The path exists but is not a file, so this must be an error and not be treated like a
    // missing sidecar.
    fs::create_directory(dir / "clip.mxf.xmp");
    auto handler = Handler(media);
    std::string packet;
    ExpectXMPError([&] { handler.ReadPacket(nullptr, packet); }, 117,
                   "New_XMPFiles_IO, path must be a file or not exist");
}

TEST(MXFHandler, ReadForUpdateHoldsTheSidecarUntilStore)
{
    ScratchDir dir;
    const fs::path media = dir / "clip.mxf";
    const fs::path sidecar = dir / "clip.mxf.xmp";
    writeFile(media, "plain");
    writeFile(sidecar, "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/>");
    // Keeps the inode number from before the update, to tell a replaced file from one rewritten in
    // place.
    struct stat before {};
    ASSERT_EQ(::stat(sidecar.c_str(), &before), 0);

    // The update flag is what makes the following read keep the sidecar open.
    auto handler = Handler(media, kOpenForUpdate);
    std::string packet;
    handler.ReadPacket(nullptr, packet);
    EXPECT_TRUE(handler.HoldsSidecarOpen());
    // Held without sharing: nobody else may open it for writing meanwhile.
    EXPECT_THROW(Host_IO::Open(sidecar.string(), false), XMP_Error);

    const std::string update = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                               "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                               "<dc:format>application/mxf</dc:format></rdf:Description></rdf:RDF>";
    // The handler has to let go of its own handle during the store, as the check after this call
    // shows.
    handler.StorePacket(nullptr, false, update);
    EXPECT_FALSE(handler.HoldsSidecarOpen());
    struct stat after {};
    ASSERT_EQ(::stat(sidecar.c_str(), &after), 0);
    // Replaced by a new file in one step, never rewritten in place; nothing else is left beside it.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_NE(readFile(sidecar).find("application/mxf"), std::string::npos);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before the comparison. A
    // temporary file left by the replacement would appear as a third name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"clip.mxf", "clip.mxf.xmp"}));
    // Opening for writing was refused while the handler held the file; that it works now shows
    // that the hold has ended.
    const Host_IO::FileHandle h = Host_IO::Open(sidecar.string(), false);
    EXPECT_NE(h, Host_IO::kInvalidFileHandle);
    Host_IO::Close(h);
}

TEST(MXFHandler, StoreWithoutSidecarCreatesIt)
{
    ScratchDir dir;
    const fs::path media = dir / "clip.mxf";
    writeFile(media, "plain");
    auto handler = Handler(media);
    std::vector<std::string> files;
    handler.FillMetadataFiles(files); // computes the sidecar path, as a host does first
    handler.StorePacket(nullptr, true,
                        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                        "<dc:format>application/mxf</dc:format></rdf:Description></rdf:RDF>");
    EXPECT_NE(readFile(dir / "clip.mxf.xmp").find("application/mxf"), std::string::npos);
    // Creating the sidecar must not leave a temporary file behind either.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(entry.path() == media || entry.path() == dir / "clip.mxf.xmp") << entry.path();
}

TEST(MXFHandler, StoreOfAPacketThatDoesNotParseLeavesTheSidecarAlone)
{
    ScratchDir dir;
    const fs::path media = dir / "clip.mxf";
    writeFile(media, "plain");
    // This text need not be a valid packet: the test asks just that a failed store leaves these
    // bytes as they are.
    writeFile(dir / "clip.mxf.xmp", "old");
    auto handler = Handler(media);
    std::vector<std::string> files;
    handler.FillMetadataFiles(files);
    // The truncated element cannot be parsed, and the error has to come before the sidecar is
    // touched.
    EXPECT_THROW(handler.StorePacket(nullptr, false, "<rdf:RDF"), XMP_Error);
    EXPECT_EQ(readFile(dir / "clip.mxf.xmp"), "old");

    // Nor does it create one: an empty sidecar would hide the identifier from every later read.
    fs::remove(dir / "clip.mxf.xmp");
    EXPECT_THROW(handler.StorePacket(nullptr, false, "<rdf:RDF"), XMP_Error);
    EXPECT_FALSE(fs::exists(dir / "clip.mxf.xmp"));
}

TEST(MXFHandler, WritableWithoutSidecarLeavesNothingBehind)
{
    ScratchDir dir;
    const fs::path media = dir / "clip.mxf";
    writeFile(media, "plain");
    auto handler = Handler(media);
    // Writable even though no sidecar exists yet, since one could be created. Finding this out
    // must not leave an empty file, which a later read would take for the packet.
    EXPECT_TRUE(handler.IsMetadataWritable());
    EXPECT_FALSE(fs::exists(dir / "clip.mxf.xmp"));
    writeFile(dir / "clip.mxf.xmp", "x");
    EXPECT_TRUE(handler.IsMetadataWritable());

    // With the folder missing, a sidecar could not be created there.
    auto nowhere = Handler(dir / "missing-folder" / "clip.mxf");
    EXPECT_FALSE(nowhere.IsMetadataWritable());

    // A folder where the sidecar belongs can never be written as one.
    fs::remove(dir / "clip.mxf.xmp");
    fs::create_directory(dir / "clip.mxf.xmp");
    // The same instance answered true twice before, so the answer has to be worked out again when
    // the disk changes and not be remembered.
    EXPECT_FALSE(handler.IsMetadataWritable());
}

// Which date the asset reports: the later one when the media file is small or ends with a
// closed, complete footer; the sidecar's otherwise.
TEST(MXFHandler, ModificationDateByFooterAndAge)
{
    struct Case {
        const char* what;
        std::size_t mediaSize;
        bool footerKeyInTail;
        // Seconds before now, so the smaller number is the newer file.
        int mediaAge, sidecarAge;
        bool expectMedia;
    };
    // Media no larger than the search window counts as small, so its newer date is used without a
    // footer. One larger by 500 bytes needs the footer key: without it the sidecar's date wins
    // although the media is 90 seconds newer.
    const Case cases[] = {
        {"small media, media newer", 1000, false, 10, 100, true},
        {"small media, sidecar newer", 1000, false, 100, 10, false},
        {"window-sized media is not searched", kFooterSearchWindow, false, 10, 100, true},
        {"large media with footer, media newer", kFooterSearchWindow + 500, true, 10, 100, true},
        {"large media without footer, media newer", kFooterSearchWindow + 500, false, 10, 100, false},
        {"equal dates give the sidecar's", 1000, false, 50, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const fs::path media = dir / "clip.mxf";
        // Zero bytes cannot contain the footer key by chance, so it is present only where the case
        // puts it.
        std::string bytes(c.mediaSize, '\0');
        if (c.footerKeyInTail)
            std::copy(kClosedCompleteFooterKeyPrefix.begin(), kClosedCompleteFooterKeyPrefix.end(),
                      bytes.end() - 200);
        writeFile(media, bytes);
        writeFile(dir / "clip.mxf.xmp", "x");
        // The ages are set after both files are written, because writing would reset them to now.
        SetAge(media, c.mediaAge);
        SetAge(dir / "clip.mxf.xmp", c.sidecarAge);

        XMPDateValue mediaDate{}, sidecarDate{};
        // The expected dates are read back through Host_IO, so conversion and time zone are the
        // same on both sides and the test judges just the choice between the two files.
        ASSERT_TRUE(Host_IO::LastWriteTime(media.string(), mediaDate));
        ASSERT_TRUE(Host_IO::LastWriteTime((dir / "clip.mxf.xmp").string(), sidecarDate));
        const XMPDateValue& want = c.expectMedia ? mediaDate : sidecarDate;
        // Asked of a fresh instance, and of one opened for update that holds the file.
        for (const bool holding : {false, true}) {
            SCOPED_TRACE(holding ? "instance holding the file for update" : "fresh instance");
            auto handler = Handler(media, holding ? kXMPFiles_OpenForUpdate : 0);
            if (holding) {
                ASSERT_TRUE(handler.IsMetadataWritable()); // opens the instance's session
            }
            XMPDateValue got{};
            ASSERT_TRUE(handler.QueryFileModDate(got));
            // Compared down to whole seconds; the ages in the cases are far enough apart for that
            // to tell the files apart.
            EXPECT_EQ(got.year, want.year);
            EXPECT_EQ(got.month, want.month);
            EXPECT_EQ(got.day, want.day);
            EXPECT_EQ(got.hour, want.hour);
            EXPECT_EQ(got.minute, want.minute);
            EXPECT_EQ(got.second, want.second);
        }
    }
}

TEST(MXFHandler, ModificationDateNeedsBothFiles)
{
    ScratchDir dir;
    const fs::path media = dir / "clip.mxf";
    writeFile(media, "plain");
    XMPDateValue date{};
    // A marker value: when the query fails, the caller's date must come back untouched.
    date.year = 1234;
    auto handler = Handler(media);
    EXPECT_FALSE(handler.QueryFileModDate(date));
    EXPECT_EQ(date.year, 1234);
}

TEST(MXFHandler, FormatCheckLooksForTheHeaderKeyAtZeroOrEight)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool matches;
    };
    // The key of a closed, complete header, from which the failing variants are cut or altered.
    const std::string key = HeaderKeyBytes(0x04);
    // The key is accepted at offset 0 or 8 and nowhere else, so a run-in of nine bytes fails.
    // Fifteen bytes are one short of a full key, and a file that short must give false without an
    // error.
    const Case cases[] = {
        {"header key at 0", key, true},
        {"open incomplete header", HeaderKeyBytes(0x01) + "rest", true},
        {"eight bytes of run-in", "runin..." + key, true},
        {"fifteen bytes", key.substr(0, 15), false},
        {"byte 15 not 00", key.substr(0, 15) + "\x01", false},
        {"footer key", key.substr(0, 13) + "\x04" + key.substr(14), false},
        {"key after nine bytes", "runin...." + key, false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        writeFile(dir / "f.mxf", c.bytes);
        EXPECT_EQ(MXF_MetaHandler::MatchMXFHeader((dir / "f.mxf").c_str()), c.matches) << c.what;
    }
    // A missing file, a folder and a null path are answered with false and not with an exception,
    // so the check can be asked of any path.
    ScratchDir dir;
    EXPECT_FALSE(MXF_MetaHandler::MatchMXFHeader((dir / "missing.mxf").c_str()));
    EXPECT_FALSE(MXF_MetaHandler::MatchMXFHeader(dir.path().c_str()));
    EXPECT_FALSE(MXF_MetaHandler::MatchMXFHeader(nullptr));
}

} // namespace
} // namespace XMP_PLUGIN
