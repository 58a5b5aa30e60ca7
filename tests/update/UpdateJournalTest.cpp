// The undo journal: its record survives a round trip, a damaged, cut or foreign record is
// refused without reading outside it, and the journal of a plan puts back exactly the bytes and
// the size the plan changes, however far the plan got.
#include "update/UpdateJournal.hpp"

#include "tests/crash/MemoryFiles.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace XMP_PLUGIN {
namespace {

using mxfxmp::crash::Bytes;
using mxfxmp::crash::MemoryFiles;
using mxfxmp::crash::ToBytes;

// `count` blocks, the k-th with k % 3 + 1 contents.
std::vector<std::vector<Sha256Digest>> SampleStates(std::size_t count, std::uint8_t seed)
{
    std::vector<std::vector<Sha256Digest>> blocks(count);
    for (std::size_t k = 0; k < count; ++k)
        for (std::size_t n = 0; n <= k % 3; ++n)
            blocks[k].push_back(Sha256(Bytes{seed, static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(n)}));
    return blocks;
}

UpdateJournal SampleJournal()
{
    UpdateJournal j;
    j.media = {Host_IO::FileIdentity::Kind::Posix, 0x0803, 1234567};
    j.mediaName = "clip.mxf";
    j.oldSize = 100000;
    j.newSize = 120000;
    j.ranges.push_back({14, {0x04}, SampleStates(1, 1)});
    j.ranges.push_back({4096, Bytes(3000, 0xAB), SampleStates(6, 2)});    // 4096 to 7096: six blocks
    j.ranges.push_back({kTailRange, {}, SampleStates(40, 3)});            // 100000 to 120000
    j.sidecarChanges = true;
    j.oldSidecar = std::string("<old packet/>");
    j.newSidecarDigest = Sha256(ToBytes("<new packet/>"));
    j.newSidecarSize = 20;
    j.sidecarTempName = "clip.mxf.xmp.mxfxmp-new";
    return j;
}

std::string RefusalOf(std::span<const std::uint8_t> bytes)
{
    try {
        (void)DecodeJournal(bytes);
    } catch (const JournalRefused& e) {
        return e.what();
    }
    return "accepted";
}

// Gives a changed record a valid trailer again, so the structure checks behind it are reached.
Bytes Resealed(Bytes bytes)
{
    const std::size_t body = bytes.size() - sizeof(Sha256Digest);
    const Sha256Digest digest = Sha256(std::span(bytes).first(body));
    std::copy(digest.begin(), digest.end(), bytes.begin() + static_cast<std::ptrdiff_t>(body));
    return bytes;
}

TEST(UpdateJournal, RoundTripKeepsEveryFieldWithAndWithoutASidecar)
{
    UpdateJournal withSidecar = SampleJournal();
    UpdateJournal without = SampleJournal();
    without.oldSidecar.reset();
    UpdateJournal emptySidecar = SampleJournal();
    emptySidecar.oldSidecar = std::string();
    for (const UpdateJournal& j : {withSidecar, without, emptySidecar}) {
        const Bytes bytes = EncodeJournal(j);
        EXPECT_EQ(DecodeJournal(bytes), j);
    }
}

TEST(UpdateJournal, DamagedCutOrForeignRecordsAreRefused)
{
    const Bytes good = EncodeJournal(SampleJournal());
    // Cut anywhere, and any single byte changed: never accepted.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_NE(RefusalOf(std::span(good).first(cut)), "accepted") << "cut at " << cut;
    for (std::size_t at = 0; at < good.size(); ++at) {
        Bytes changed = good;
        changed[at] ^= 0x5A;
        EXPECT_NE(RefusalOf(changed), "accepted") << "byte " << at;
    }

    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        const char* refusal;
    };
    const Case cases[] = {
        {"not a journal", 0, {'X'}, "it is not an mxfxmp journal"},
        {"a newer format", 8, {3, 0}, "it was written by another version of mxfxmp (format 3, this one reads format 2)"},
        {"the first format, tied to its file by name and size only", 8, {1, 0},
         "it was written by another version of mxfxmp (format 1, this one reads format 2)"},
        {"an unknown kind of file identity", 40, {9, 0},
         "it uses features this version of mxfxmp does not know (a file identity of kind 9)"},
        {"a block size that is not a power of two", 42, {0x00, 0x03}, "it is damaged (a block size of 768 bytes)"},
        {"unknown flags", 10, {0x07, 0}, "it uses features this version of mxfxmp does not know"},
        {"more ranges than bytes", 12, {0xFF, 0xFF, 0xFF, 0x0F}, "it is damaged (more ranges than bytes)"},
        {"an old size too small for its ranges", 16, {0x10, 0, 0, 0, 0, 0, 0, 0},
         "it is damaged (its byte ranges overlap or lie outside the file)"},
        {"a name length past the end", 44, {0xFF, 0xFF}, "it is damaged (a length runs past its end)"},
    };
    for (const Case& c : cases) {
        Bytes changed = good;
        std::copy(c.bytes.begin(), c.bytes.end(), changed.begin() + static_cast<std::ptrdiff_t>(c.offset));
        EXPECT_EQ(RefusalOf(Resealed(changed)), c.refusal) << c.what;
    }
    EXPECT_EQ(RefusalOf(std::span(good).first(good.size() - 1)), "it is damaged (its checksum does not match)");
}

// A media file of distinct bytes, and plans that overwrite, grow and cut it.
struct PlanCase {
    const char* what;
    WritePlan plan;
    std::uint64_t newSize;
};

Bytes MediaBytes();

// A rewrite that leaves most bytes as they were, and a status byte marked open and then closed
// again: the same value at the end, another one in between.
WritePlan MostlyTheSame()
{
    WritePlan plan;
    plan.patches.push_back({14, {0x55}, "status: open"});
    const Bytes media = MediaBytes();
    Bytes region(media.begin() + 1000, media.begin() + 4000);
    region[500] ^= 0xFF;
    region[510] ^= 0xFF;
    region[2900] ^= 0xFF;
    plan.patches.push_back({1000, region, "metadata"});
    plan.patches.push_back({14, {media[14]}, "status: closed again"});
    return plan;
}

std::vector<PlanCase> PlanCases()
{
    WritePlan grow;
    grow.patches.push_back({14, {1}, "status"});
    grow.patches.push_back({9000, Bytes(2000, 0x77), "metadata over the end"});
    grow.patches.push_back({14, {4}, "status again"});
    WritePlan cut;
    cut.patches.push_back({100, Bytes(50, 0x66), "pack"});
    cut.patches.push_back({120, Bytes(50, 0x55), "overlapping"});
    cut.truncateTo = 6000;
    WritePlan inPlace;
    inPlace.patches.push_back({2048, Bytes(512, 0x44), "metadata"});
    return {{"grows", grow, 11000},
            {"cuts", cut, 6000},
            {"in place", inPlace, 10000},
            {"rewrites mostly the same bytes", MostlyTheSame(), 10000}};
}

Bytes MediaBytes()
{
    Bytes media(10000);
    std::iota(media.begin(), media.end(), std::uint8_t{0});
    return media;
}

void ApplyFirst(const WritePlan& plan, std::size_t patches, CommitFile& media)
{
    for (std::size_t i = 0; i < patches && i < plan.patches.size(); ++i)
        media.write(plan.patches[i].offset, plan.patches[i].bytes);
    if (patches > plan.patches.size() && plan.truncateTo)
        media.resize(*plan.truncateTo);
}

TEST(UpdateJournal, JournalOfAPlanPutsBackWhateverPartOfItWasWritten)
{
    for (const PlanCase& c : PlanCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlannedSize(c.plan, 10000), c.newSize);
        for (std::size_t applied = 0; applied <= c.plan.patches.size() + 1; ++applied) {
            MemoryFiles files({{"/m/clip.mxf", MediaBytes()}});
            auto media = files.open("/m/clip.mxf", true);
            const UpdateJournal journal = BuildJournal("/m/clip.mxf", *media, c.plan);
            EXPECT_EQ(DecodeJournal(EncodeJournal(journal)), journal);
            EXPECT_EQ(journal.mediaName, "clip.mxf");
            EXPECT_EQ(journal.newSize, c.newSize);
            ApplyFirst(c.plan, applied, *media);
            const bool complete = applied >= c.plan.patches.size() + (c.plan.truncateTo ? 1 : 0);
            EXPECT_EQ(MediaHoldsUpdate(journal, *media), complete) << applied << " steps";
            EXPECT_EQ(MediaStrayedFrom(journal, *media), std::nullopt) << "every step is one of the update's";

            const std::uint64_t written = RollBackMedia(journal, *media);
            EXPECT_EQ(files.current().at("/m/clip.mxf"), MediaBytes());
            EXPECT_EQ(written == 0, applied == 0);
            EXPECT_EQ(RollBackMedia(journal, *media), 0u) << "a second roll-back writes nothing";
            EXPECT_EQ(files.current().at("/m/clip.mxf"), MediaBytes());
        }
    }
}

// A block that holds neither its old bytes nor any content the store's writes gave it: another
// writer's bytes, or a journal of another copy of the file. Cut at the block size in the file, a
// range torn in whole sectors is still the update's.
TEST(UpdateJournal, ABlockThatIsNeitherOldNorWrittenByTheUpdateIsTold)
{
    WritePlan plan;
    plan.patches.push_back({1000, Bytes(2100, 0x5A), "metadata over five blocks"});
    MemoryFiles files({{"/m/clip.mxf", MediaBytes()}});
    auto media = files.open("/m/clip.mxf", true);
    const UpdateJournal journal = BuildJournal("/m/clip.mxf", *media, plan);
    ASSERT_EQ(journal.ranges.size(), 1u);
    EXPECT_EQ(journal.ranges[0].blockStates.size(), 6u) << "1000 to 1024, then at 1024, 1536, 2048, 2560 and 3072 to 3100";

    // Torn in sectors: the first and third blocks new, the rest old.
    media->write(1000, Bytes(24, 0x5A));
    media->write(1536, Bytes(512, 0x5A));
    EXPECT_EQ(MediaStrayedFrom(journal, *media), std::nullopt);
    // Half a sector new: no write of the update leaves that.
    media->write(2048, Bytes(100, 0x5A));
    EXPECT_EQ(MediaStrayedFrom(journal, *media), "the file's bytes at offset 2048 are neither those before the update nor any it wrote");
    const Bytes before = MediaBytes();
    media->write(2048, Bytes(before.begin() + 2048, before.begin() + 2148));
    media->write(3000, Bytes{0x01});
    EXPECT_EQ(MediaStrayedFrom(journal, *media), "the file's bytes at offset 2560 are neither those before the update nor any it wrote");
    media->resize(9000);
    EXPECT_EQ(MediaStrayedFrom(journal, *media),
              "the file's size (9000 bytes) is neither the size before the update nor one it could have reached");
}

// An undo keeps only the bytes some write changes, also those a later write sets back; a backup
// keeps every range the plan overwrites, for the restore's check of all of it.
TEST(UpdateJournal, AnUndoKeepsTheChangedBytesAndABackupEveryOverwrittenOne)
{
    const WritePlan plan = MostlyTheSame();
    const auto oldBytes = [](const UpdateJournal& j) {
        std::vector<std::pair<std::uint64_t, std::size_t>> ranges;
        for (const JournalRange& r : j.ranges)
            ranges.emplace_back(r.offset, r.oldBytes.size());
        return ranges;
    };
    MemoryFiles files({{"/m/clip.mxf", MediaBytes()}});
    auto media = files.open("/m/clip.mxf", true);
    const std::vector<std::pair<std::uint64_t, std::size_t>> changed{{14, 1}, {1500, 11}, {3900, 1}};
    EXPECT_EQ(oldBytes(BuildJournal("/m/clip.mxf", *media, plan)), changed);
    const std::vector<std::pair<std::uint64_t, std::size_t>> whole{{14, 1}, {1000, 3000}};
    EXPECT_EQ(oldBytes(BuildJournal("/m/clip.mxf", *media, plan, JournalRanges::Whole)), whole);
}

} // namespace
} // namespace XMP_PLUGIN
