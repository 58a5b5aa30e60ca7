// The one load of an MXF file: which copy of the header metadata it takes, what it reads to get
// there, how it names damage, and what it refuses to plan a write from.
#include "mxfaccess/ImportNativeMetadata.hpp"
#include "mxfaccess/MXFFileSession.hpp"

#include "mapping/AS11Import.hpp"
#include "mapping/AS11Namespaces.hpp"
#include "mxfaccess/Dictionaries.hpp"
#include "sdk/foundation/DirectoryRegistry.hpp"
#include "sdk/xmp/SXMPMeta.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/fixtures/KlvWalk.hpp"
#include "tests/support/TestFiles.hpp"
#include "update/UpdateMXFFile.hpp"
#include "update/UpdatePlan.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace XMP_PLUGIN {
namespace {

namespace fx = mxfxmp::fixtures;
namespace fs = std::filesystem;

// Fixture that writes MXF files into a scratch directory and keeps the layout the writer reported
// for the latest one. The tests take byte offsets for patches and expected values from that
// layout, so what a session reports is checked against the writer and not against another read by
// the session.
class MXFFileSessionTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // Appending the empty component leaves a trailing separator on the directory name.
        // Registration happens once for the whole suite, before any test opens a session.
        const auto dir = (mxfxmp::test::binaryDir() / "bin" / "Dictionaries" / "").u16string();
        Tarn::DirectoryRegistry::RegisterDirectory(u"dictionaries", dir);
    }

    // Each call replaces layout_, so offsets taken from it describe the most recently written file
    // only. Take them after this call, not before.
    fs::path Write(const fx::FixtureOptions& options, const std::string& name = "f.mxf")
    {
        const fs::path path = dir_ / name;
        layout_ = fx::writeFixture(options, path);
        return path;
    }

    // Goes the whole way a reader would: native metadata to packet, packet to SXMPMeta, then the
    // property. The marker string keeps a refused import apart from a title that is merely empty.
    static std::string TitleRead(MXFFileSession& session)
    {
        std::string packet;
        if (!ImportNativeMetadata(session, packet)) return "<nothing imported>";
        SXMPMeta meta;
        meta.ParsePacket(packet);
        std::string title;
        meta.ReadText(kAS11CoreNS, "as11c:programmeTitle", &title);
        return title;
    }

    // Makes a packet that sets the programme title and no other property, which is enough to give
    // an update something to change.
    static std::string TitlePacket(const std::string& title)
    {
        SXMPMeta meta;
        meta.WriteText(kAS11CoreNS, "as11c:programmeTitle", title);
        std::string text;
        meta.SerializePacket(&text, 0x50);
        return text;
    }

    // Byte offset of a partition pack field: key, a 4-byte length field, then the value.
    std::uint64_t PackField(std::size_t partition, std::uint64_t fieldOffset) const
    {
        // For a pack at offset 0, field offset 32 gives byte 52. The sum holds only while the
        // fixture writer uses four-byte lengths for its packs.
        return layout_.partitions.at(partition).pack.offset + 16 + 4 + fieldOffset;
    }

    mxfxmp::test::ScratchDir dir_;
    fx::FixtureLayout layout_;
};

// Overwrites bytes in place, most significant first. Opening for both input and output keeps the
// rest of the file, where output alone would truncate it.
void PatchBE(const fs::path& path, std::uint64_t offset, std::uint64_t value, unsigned bytes)
{
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    // With three bytes, the value 0x0102 is written as 00 01 02. Bits above the requested width
    // are dropped.
    for (unsigned i = 0; i < bytes; ++i) f.put(static_cast<char>(value >> (8 * (bytes - 1 - i))));
}

// Offset within the pack's value: two 2-byte versions, the 4-byte KAG and three 8-byte partition
// offsets come first, 2 + 2 + 4 + 8 + 8 + 8 = 32.
constexpr std::uint64_t kHeaderByteCountField = 32;

TEST_F(MXFFileSessionTest, TheLastFinalCopyIsTheMetadataAndEveryFinalCopyIsListed)
{
    auto options = fx::presetOptions("ukdpp");
    // The footer gets its own metadata with a different title, so the title read back tells which
    // of the two copies was used.
    options.partitions.back().headerMetadata = true;
    options.partitions.back().fillAfterMetadata = 2048;
    fx::AS11Metadata footerCopy = options.as11;
    footerCopy.core->programmeTitle = "Footer copy";
    options.partitions.back().metadataOverride = footerCopy;
    const auto path = Write(options);

    MXFFileSession session(path.string(), false);
    ASSERT_EQ(session.AS11(), AS11Presence::Usable);
    ASSERT_NE(session.ChosenCopy(), nullptr);
    // Kind 4 is a footer partition and kind 2, below, a header partition.
    EXPECT_EQ(session.ChosenCopy()->partitionKind, 4);
    EXPECT_EQ(TitleRead(session), "Footer copy");
    const auto& copies = session.FinalCopies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].partitionKind, 2);
    // The copy starts where the header metadata starts, but its length covers the sets alone; the
    // fill behind them is counted separately in fillLength.
    EXPECT_EQ(copies[0].metadataOffset, layout_.partitions.front().headerMetadata.offset);
    EXPECT_EQ(copies[0].metadataLength, layout_.partitions.front().metadataSets.length);
    EXPECT_EQ(copies[0].fillLength, layout_.partitions.front().fillAfterMetadata.length);
    EXPECT_TRUE(copies[1].chosen);
    // Two copies are listed, yet one parse is counted, even after TitleRead has imported the
    // values: the header copy is located without being parsed.
    EXPECT_EQ(session.Stats().metadataParses, 1u);
    EXPECT_EQ(session.Stats().opens, 1u);
}

TEST_F(MXFFileSessionTest, LoadingReadsTheMetadataAndNeverItsReserve)
{
    auto options = fx::presetOptions("ukdpp");
    // 4 MiB plus 8192 bytes is 4202496 bytes of fill, far above the 131072 bytes the session may
    // read in total, so reading through the reserve cannot pass unnoticed.
    options.partitions.front().fillAfterMetadata = (4u << 20) + 8192;
    const auto path = Write(options);
    const fx::ByteRange fill = layout_.partitions.front().fillAfterMetadata;

    MXFFileSession session(path.string(), true);
    ASSERT_EQ(session.AS11(), AS11Presence::Usable);
    EXPECT_EQ(TitleRead(session), "Fixture Programme");
    ASSERT_EQ(session.FinalCopies().size(), 1u);
    EXPECT_EQ(session.FinalCopies()[0].fillLength, fill.length);

    // At most one read-ahead run lands in the fill, at its key.
    std::uint64_t inFill = 0;
    // The cast is to a reference, so a session over another kind of source throws std::bad_cast
    // here instead of skipping the check.
    for (const auto& f : dynamic_cast<HostFileDataSource&>(session.Source()).fetches()) {
        const std::uint64_t begin = std::max(f.offset, fill.offset);
        const std::uint64_t end = std::min(f.offset + f.length, fill.end());
        // A fetch wholly outside the fill has begin at or past end; without this test the unsigned
        // subtraction would wrap to a huge count.
        if (begin < end) inFill += end - begin;
    }
    EXPECT_LE(inFill, HostFileDataSource::kBlockSize * HostFileDataSource::kReadAheadBlocks);
    EXPECT_LT(session.Stats().bytesRead, 128u * 1024) << "file of " << layout_.fileSize << " bytes";
}

TEST_F(MXFFileSessionTest, DamageAndUnsafeLayoutsAreNamedAndNoUpdateIsPlannedFromThem)
{
    // One row of the table: options adjusts the fixture before it is written and may be null,
    // damage edits the finished file. The cause is a piece of text that must appear both in the
    // read warning and in the error that refuses the update.
    struct Case {
        const char* what;
        std::function<void(fx::FixtureOptions&)> options;
        std::function<void(MXFFileSessionTest&, const fs::path&)> damage;
        AS11Presence presence;
        bool valuesRead;
        const char* cause;
    };
    const Case cases[] = {
        {"a body partition whose HeaderByteCount is 1", nullptr,
         [](MXFFileSessionTest& t, const fs::path& p) { PatchBE(p, t.PackField(1, kHeaderByteCountField), 1, 8); },
         AS11Presence::Damaged, false, "hold no KLV packet"},
        {"a header HeaderByteCount reaching into the next partition", nullptr,
         [](MXFFileSessionTest& t, const fs::path& p) {
             // Here the values stay readable and the presence stays Usable, unlike in the other
             // rows. Only the update is refused, which shows that being readable does not suffice
             // for planning a write.
             PatchBE(p, t.PackField(0, kHeaderByteCountField), t.layout_.partitions[0].headerByteCount + 86, 8);
         },
         AS11Presence::Usable, true, "reach past the partition pack"},
        {"a set whose length is one byte too long", nullptr,
         [](MXFFileSessionTest& t, const fs::path& p) {
             const std::string bytes = mxfxmp::test::readFile(p);
             const auto klvs = fx::test::walkKlv(bytes);
             const fx::ByteRange sets = t.layout_.partitions[0].metadataSets;
             for (const auto& k : klvs) {
                 // The primer sits at sets.offset itself, so the strict comparison passes over it.
                 if (k.offset > sets.offset && k.key[5] == 0x53) { // the first set after the primer
                     // The length field is one lead byte and three length bytes after the 16-byte
                     // key, hence 17. One byte too many makes a reader look for the next key one
                     // byte late.
                     PatchBE(p, k.offset + 17, k.length + 1, 3);
                     return;
                 }
             }
         },
         AS11Presence::Damaged, false, "no SMPTE key"},
        {"a file cut before its footer", nullptr,
         [](MXFFileSessionTest& t, const fs::path& p) { fs::resize_file(p, t.layout_.partitions.back().offset); },
         AS11Presence::Damaged, false, "no footer partition"},
        {"a header metadata region that takes in the index table",
         [](fx::FixtureOptions& o) { o = fx::presetOptions("kag512"); },
         [](MXFFileSessionTest& t, const fs::path& p) {
             const auto& header = t.layout_.partitions[0];
             // The count runs from the start of the metadata to the end of the index table, so the
             // index segment falls inside the region declared as metadata.
             PatchBE(p, t.PackField(0, kHeaderByteCountField), header.index.end() - header.headerMetadata.offset, 8);
         },
         AS11Presence::Damaged, false, "an index table segment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx::FixtureOptions options = fx::presetOptions("ukdpp");
        if (c.options) c.options(options);
        const auto path = Write(options, "damaged.mxf");
        c.damage(*this, path);
        // Taken after the damage, so the comparison at the end shows that the refused update left
        // the damaged file byte for byte as it was.
        const std::string before = mxfxmp::test::readFile(path);
        {
            // The inner scope closes this update session before UpdateMXFFileDetailed opens the
            // same path; a session still holding the file would make that call fail for another
            // reason.
            MXFFileSession session(path.string(), true);
            EXPECT_EQ(session.AS11(), c.presence);
            EXPECT_EQ(TitleRead(session) == "Fixture Programme", c.valuesRead);
            const auto warning = ReadWarning(session);
            ASSERT_TRUE(warning.has_value());
            EXPECT_NE(warning->find(c.cause), std::string::npos) << *warning;
            EXPECT_NE(warning->find("\noffset: "), std::string::npos) << *warning;
            try {
                (void)PlanMXFUpdate(session, TitlePacket("Never written"));
                ADD_FAILURE() << "an update was planned";
            } catch (const XMP_Error& e) {
                EXPECT_EQ(e.GetID(), kXMPErr_BadFileFormat);
                EXPECT_NE(std::string(e.GetErrMsg()).find(c.cause), std::string::npos) << e.GetErrMsg();
            }
        }
        // The same refusal through the path-based entry point, which reports it as a result where
        // the planner throws.
        const auto outcome = UpdateMXFFileDetailed(path.string().c_str(), TitlePacket("Never written"));
        EXPECT_EQ(outcome.result, UpdateOutcome::Result::Failed);
        EXPECT_EQ(mxfxmp::test::readFile(path), before);
        fs::remove(path);
    }
}

TEST_F(MXFFileSessionTest, AFileChangedSinceItWasLoadedIsNotWritten)
{
#ifdef _WIN32
    GTEST_SKIP() << "an update session's open keeps every other program out of the file";
#endif
    const auto path = Write(fx::presetOptions("ukdpp"));
    const fx::ByteRange sets = layout_.partitions.front().metadataSets;
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes add up on one file and are not undone. Each round opens a new session on what
    // the last one left, so the file must remain fit for an in-place update throughout.
    const Case cases[] = {
        {"a byte of the loaded metadata", [&] { PatchBE(path, sets.offset + sets.length / 2, 0x5a, 1); }},
        {"the file's size", [&] { fs::resize_file(path, fs::file_size(path) + 1); }},
        // Another program rewrote bytes the session never read: only the modification time tells.
        {"its modification time",
         [&] { fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MXFFileSession session(path.string(), true);
        const UpdatePlan plan = PlanMXFUpdate(session, TitlePacket("Planned before the change"));
        // Without a plan that would really write, the refusal below would prove nothing.
        ASSERT_EQ(plan.result, UpdateResult::InPlace);
        c.change(); // another program, which the advisory lock does not stop
        // Read after the outside change, so a later difference could come only from the session's
        // own write.
        const std::string changed = mxfxmp::test::readFile(path);
        try {
            WritePlanThroughSession(session, plan);
            ADD_FAILURE() << "written over a changed file";
        } catch (const XMP_Error& e) {
            EXPECT_NE(std::string(e.GetErrMsg()).find("changed since it was read"), std::string::npos) << e.GetErrMsg();
        }
        EXPECT_EQ(mxfxmp::test::readFile(path), changed);
    }
}

TEST_F(MXFFileSessionTest, AnUpdateSessionHoldsTheFileUntilItEnds)
{
    const auto path = Write(fx::presetOptions("ukdpp"));
    {
        MXFFileSession update(path.string(), true);
        ASSERT_EQ(update.AS11(), AS11Presence::Usable);
        // The refusal comes from the constructor, so no second session object exists after it.
        try {
            MXFFileSession second(path.string(), true);
            ADD_FAILURE() << "a second writer opened a held file";
        } catch (const XMP_Error& e) {
            EXPECT_NE(std::string(e.GetErrMsg()).find("is being updated by another process"), std::string::npos)
                << e.GetErrMsg();
        }
        EXPECT_EQ(update.Stats().opens, 1u);
    }
    // Opening succeeds once the first session has gone out of scope, so its destructor gives the
    // hold up.
    MXFFileSession after(path.string(), true);
    EXPECT_TRUE(after.IsOpen());
}

#ifndef _WIN32
TEST_F(MXFFileSessionTest, APathThatIsNotUTF8IsReadAndUpdatedLikeAnyOther)
{
    // Neither 0xe9 followed by a hyphen nor 0xff is valid UTF-8. The hyphen and the dot also end
    // the two hex escapes, which would otherwise take in following hex digits.
    const auto path = Write(fx::presetOptions("ukdpp"), std::string("caf\xe9-\xff.mxf"));
    {
        MXFFileSession session(path.string(), false);
        EXPECT_EQ(TitleRead(session), "Fixture Programme");
    }
    const auto outcome = UpdateMXFFileDetailed(path.string().c_str(), TitlePacket("Bytes are bytes"));
    ASSERT_EQ(outcome.result, UpdateOutcome::Result::InPlace) << outcome.cause;
    // A new session reads the title back from disk, not from anything the update kept in memory.
    MXFFileSession session(path.string(), false);
    EXPECT_EQ(TitleRead(session), "Bytes are bytes");
}
#endif

} // namespace
} // namespace XMP_PLUGIN
