// Writing changed header metadata back into fixture files: in place over the old metadata and
// its fill, or relocated into the footer, with every other byte of the file left alone.
#include "update/FilePatchTarget.hpp"
#include "update/HeaderMetadataRewrite.hpp"

#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/BerLength.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/mxf/Utils/Fill.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace XMP_PLUGIN {
namespace {

namespace SDK = MXF::SDK;
namespace fx = mxfxmp::fixtures;
using Bytes = std::vector<std::uint8_t>;

// Builds fixture files, plans a header metadata rewrite on them, applies the plan and reads the
// result back. OpenedFile takes the old metadata and the fill behind it from the file, Grown
// derives the new metadata from those bytes, and the planners turn both into a RewritePlan, which
// Apply checks and writes through a FilePatchTarget. The checks compare the bytes before and after
// by means of the layout writeFixture returned. FailingTarget breaks off the writing partway to
// show what state a failure leaves.
SDK::MXFIO::DictionaryHandle EmptyDictionary()
{
    return SDK::MXFIO::DictionaryHandle(new SDK::MetaMetadata::Dictionary());
}

Bytes Slurp(const std::filesystem::path& path)
{
    const std::string text = mxfxmp::test::readFile(path);
    return Bytes(text.begin(), text.end());
}

// The file as the update sees it before writing: partitions, final metadata, what follows it.
struct OpenedFile {
    // The fill is measured last because it needs the final partition and its metadata. A file
    // without final metadata throws here, so final is never null in an OpenedFile that exists.
    explicit OpenedFile(const std::filesystem::path& path)
        : source(path), reader(source, EmptyDictionary())
    {
        for (auto* p : reader.partitions()) partitions[p->partitionAbsoluteOffset()] = p;
        final = reader.firstPartitionWithFinalMetadata();
        if (!final) throw std::runtime_error("fixture without final metadata");
        metadata = final->headerMetadata();
        oldBytes = SerializeForUpdate(*metadata);
        fill = MeasureFollowingFill(source, *metadata, *final);
    }
    // New metadata: the old one grown by a fill item between the primer and the first set, as
    // any edit that adds bytes (trailing fill would not count as metadata).
    Bytes Grown(std::uint64_t growth) const
    {
        Bytes b = oldBytes;
        if (growth) {
            // The metadata begins with the primer, whose 16-byte key is followed by its BER
            // length. A 4-byte length holding 100 puts the end of the primer at 16 + 4 + 100 =
            // 120, and the fill goes in there.
            const auto ber = SDK::KLV::ParseBerLength(std::span(b).subspan(16));
            const auto primerEnd = static_cast<std::ptrdiff_t>(16 + ber->width + ber->value);
            const Bytes f = SDK::Utils::FillKLVBytes(growth, 4);
            b.insert(b.begin() + primerEnd, f.begin(), f.end());
        }
        return b;
    }
    // Declared before reader, since members are initialised in declaration order and reader is
    // built from source.
    SDK::DataIO::File::FileDataSource source;
    SDK::MXFIO::Reader2 reader;
    PartitionMap partitions;
    SDK::MXFIO::Partition* final = nullptr;
    SDK::MXFIO::PartitionMetadataHandle metadata;
    Bytes oldBytes;
    FollowingFill fill;
};

// Plans like the update does: in place when it fits, else the footer.
RewritePlan Plan(OpenedFile& file, const Bytes& newMetadata)
{
    if (auto inPlace = PlanRewriteInPlace(newMetadata, file.oldBytes.size(), file.fill)) return *inPlace;
    return PlanRelocateToFooter(file.source, file.partitions, file.reader.runIn(), newMetadata);
}

void Apply(const std::filesystem::path& path, const RewritePlan& r)
{
    // An empty string means the plan passed its check. On a failure the assertion returns from
    // Apply before the file is opened for writing, but the calling test carries on with an
    // unwritten file.
    ASSERT_EQ(CheckWritePlan(r.plan, r.writable), "");
    FilePatchTarget target(path.wstring());
    ApplyWritePlan(r.plan, target);
}

// Compares from `from` up to but not including `to`. A range that runs past the end of either copy
// counts as changed, which also keeps std::equal inside both vectors; from must not be greater
// than to.
bool Unchanged(const Bytes& before, const Bytes& after, std::uint64_t from, std::uint64_t to)
{
    if (to > before.size() || to > after.size()) return false;
    return std::equal(before.begin() + static_cast<std::ptrdiff_t>(from), before.begin() + static_cast<std::ptrdiff_t>(to),
                      after.begin() + static_cast<std::ptrdiff_t>(from));
}

// The re-read file: its final metadata is the new one, byte for byte.
void ExpectFinalMetadata(const std::filesystem::path& path, const Bytes& expected, fx::PartitionKind where)
{
    // A new source and reader see only what reached the file, not what was in memory while
    // planning.
    SDK::DataIO::File::FileDataSource source(path);
    SDK::MXFIO::Reader2 reader(source, EmptyDictionary());
    auto* final = reader.firstPartitionWithFinalMetadata();
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final->partitionPack().partitionKind(), static_cast<std::uint8_t>(where));
    EXPECT_EQ(final->headerMetadata()->serialize(true, 0, true), expected);
    ASSERT_TRUE(reader.loadRIP());
    EXPECT_EQ(reader.rip().entries().size(), reader.partitions().size());
}

struct InPlaceCase {
    const char* name;
    std::uint64_t fillAfterMetadata;
    std::uint64_t growthBelowSpan; // new size = span - this
    bool inPlace;
};

class InPlaceRewrite : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlaceRewrite, WritesOnlyTheOldSpanOrRelocates)
{
    const auto& c = GetParam();
    mxfxmp::test::ScratchDir dir;
    const auto path = dir.path() / "f.mxf";
    auto options = fx::presetOptions("ukdpp");
    options.partitions[0].fillAfterMetadata = c.fillAfterMetadata;
    const auto layout = fx::writeFixture(options, path);
    const Bytes before = Slurp(path);

    Bytes newMetadata;
    // Kept outside the block below, because the OpenedFile is gone by the time Apply opens the
    // path for writing.
    RewritePlan plan;
    {
        OpenedFile file(path);
        const std::uint64_t span = file.oldBytes.size() + file.fill.fillLength;
        // The fixture must really have the fill the case asks for. The growth worked out next
        // comes to fill minus growthBelowSpan, such as 2000 - 500 = 1500, and would wrap if the
        // fill were the smaller one.
        ASSERT_EQ(file.fill.fillLength, c.fillAfterMetadata);
        newMetadata = file.Grown(span - c.growthBelowSpan - file.oldBytes.size());
        plan = Plan(file, newMetadata);
    }
    EXPECT_EQ(plan.where == RewritePlan::Where::InPlace, c.inPlace);
    Apply(path, plan);
    const Bytes after = Slurp(path);
    const auto& header = layout.partitions.front();
    if (c.inPlace) {
        ASSERT_EQ(after.size(), before.size());
        EXPECT_TRUE(Unchanged(before, after, 0, header.metadataSets.offset));
        EXPECT_TRUE(Unchanged(before, after, header.headerMetadata.end(), before.size()));
        EXPECT_EQ(plan.plan.bytesWritten(), header.headerMetadata.length);
        ExpectFinalMetadata(path, newMetadata, fx::PartitionKind::Header);
    } else {
        // Essence and everything before the footer stays, apart from the status bytes.
        const auto& footer = layout.partitions.back();
        for (const auto& p : layout.partitions) {
            // Byte 14 of a partition pack key is its status. 4 marks the footer closed and
            // complete; 1 marks the others open and incomplete, so that their older metadata is
            // not taken as final.
            EXPECT_EQ(after[p.offset + 14], p.kind == fx::PartitionKind::Footer ? 4 : 1);
        }
        // The status bytes were just checked on their own, so they are set back in a copy and the
        // comparison covers all the rest. It stops at the footer, where the relocated metadata
        // goes.
        Bytes masked = after;
        for (const auto& p : layout.partitions) masked[p.offset + 14] = before[p.offset + 14];
        EXPECT_TRUE(Unchanged(before, masked, 0, footer.offset));
        ExpectFinalMetadata(path, newMetadata, fx::PartitionKind::Footer);
    }
}

// Leaving 18 bytes of the span over still goes in place and leaving 17 does not, so these two
// cases hold the limit from both sides. The last case has no fill: even metadata of the very same
// size is expected to be relocated.
INSTANTIATE_TEST_SUITE_P(
    Cases, InPlaceRewrite,
    ::testing::Values(InPlaceCase{"fill2000_to500", 2000, 500, true},
                      InPlaceCase{"spanMinus18", 2000, 18, true},
                      InPlaceCase{"spanMinus17", 2000, 17, false},
                      InPlaceCase{"noFillSameSize", 0, 0, false}),
    [](const auto& p) { return std::string(p.param.name); });

struct RelocationCase {
    const char* name;
    const char* preset;
    std::uint32_t kag;
    std::size_t bodies;
    // Bytes added to the metadata; zero relocates the old bytes as they are.
    std::uint64_t growth;
};

class Relocation : public ::testing::TestWithParam<RelocationCase> {};

// Calls the footer planner directly, whether or not the metadata would have fit in place, then
// checks the new footer against the layout of the original file.
TEST_P(Relocation, FooterTakesTheMetadataAndKeepsItsIndex)
{
    const auto& c = GetParam();
    mxfxmp::test::ScratchDir dir;
    const auto path = dir.path() / "f.mxf";
    auto options = fx::presetOptions(c.preset);
    options.kag = c.kag;
    if (c.bodies) fx::setBodyPartitions(options, c.bodies);
    const auto layout = fx::writeFixture(options, path);
    const Bytes before = Slurp(path);
    const auto& footer = layout.partitions.back();
    ASSERT_EQ(footer.kind, fx::PartitionKind::Footer);

    Bytes newMetadata;
    RewritePlan plan;
    {
        OpenedFile file(path);
        newMetadata = file.Grown(c.growth);
        plan = PlanRelocateToFooter(file.source, file.partitions, file.reader.runIn(), newMetadata);
    }
    Apply(path, plan);
    const Bytes after = Slurp(path);
    ExpectFinalMetadata(path, newMetadata, fx::PartitionKind::Footer);

    SDK::DataIO::File::FileDataSource source(path);
    SDK::MXFIO::Reader2 reader(source, EmptyDictionary());
    auto* newFooter = reader.footerPartition();
    ASSERT_NE(newFooter, nullptr);
    const auto& pack = newFooter->partitionPack();
    // A partition pack counts offsets from the first partition, so whatever comes before that one
    // is subtracted. The footer is expected to stay at its old position.
    EXPECT_EQ(pack.thisPartition(), footer.offset - layout.partitions.front().offset);
    EXPECT_EQ(pack.indexByteCount(), footer.indexByteCount);
    EXPECT_EQ(pack.indexSID(), footer.indexSID);
    EXPECT_EQ(pack.essenceContainers().count(), footer.essenceContainerCount);
    // A grid of 1 allows any length. With 512 the header byte count must be a multiple, so an area
    // holding 5000 bytes would have to be filled up to at least 5120.
    if (c.kag > 1) {
        EXPECT_EQ(pack.headerByteCount() % c.kag, 0u);
    }
    // The index segments, byte for byte, right after the new metadata area.
    const std::uint64_t indexAt = newFooter->metadataAbsoluteOffset() + pack.headerByteCount();
    // Without this bound the comparison below could read past the end of after.
    ASSERT_LE(indexAt + footer.index.length, after.size());
    EXPECT_TRUE(std::equal(before.begin() + static_cast<std::ptrdiff_t>(footer.index.offset),
                           before.begin() + static_cast<std::ptrdiff_t>(footer.index.end()),
                           after.begin() + static_cast<std::ptrdiff_t>(indexAt)));
    // The RIP pairs every partition with the BodySID it had.
    ASSERT_TRUE(reader.loadRIP());
    const auto& entries = reader.rip().entries();
    ASSERT_EQ(entries.size(), layout.partitions.size());
    // Entries are compared by index, so they must follow the order of the layout's partitions as
    // well as match them in number.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].byteOffset, layout.partitions[i].offset);
        EXPECT_EQ(entries[i].bodySID, layout.partitions[i].bodySID);
    }
    // The new metadata area, the index and the RIP must reach exactly to the end of the file.
    // Bytes left over from a longer old footer would make it larger than this sum.
    EXPECT_EQ(after.size(), indexAt + footer.index.length + reader.rip().serializedSize());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Relocation,
    ::testing::Values(RelocationCase{"kag1", "ukdpp", 1, 0, 3000}, RelocationCase{"kag512", "ukdpp", 512, 0, 3000},
                      RelocationCase{"twoBodies", "ukdpp", 1, 2, 100},
                      RelocationCase{"singlePassFooterMetadataGrows", "single-pass", 1, 0, 40000},
                      RelocationCase{"singlePassFooterMetadataShrinks", "single-pass", 1, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// Only planning is tried: the exception comes before a target is opened, so the file is never
// written. Without an exception FAIL ends the test, and one of another type fails it as well.
TEST(Relocation, LastPartitionNotAFooterChangesNothing)
{
    mxfxmp::test::ScratchDir dir;
    const auto path = dir.path() / "f.mxf";
    auto options = fx::presetOptions("ukdpp");
    options.partitions.pop_back(); // no footer: the body is last
    fx::writeFixture(options, path);
    OpenedFile file(path);
    try {
        PlanRelocateToFooter(file.source, file.partitions, file.reader.runIn(), file.Grown(5000));
        FAIL() << "relocation into a body partition was planned";
    } catch (const SDK::Exceptions::BaseException& e) {
        EXPECT_STREQ(e.what(), "Last map iterator partition must be a footer partition");
    }
}

// A target that fails at its k-th write, as a full disk or a pulled cable would.
class FailingTarget : public PatchTarget {
public:
    FailingTarget(const std::filesystem::path& path, int failAt) : file_(path.wstring()), failAt_(failAt) {}
    void seek(std::uint64_t offset) override { file_.seek(offset); }
    void write(std::span<const std::uint8_t> bytes) override
    {
        // Writes count from 1, so failAt 1 refuses the first and a number above the count of
        // writes never fires. The flush hands over the earlier writes before the throw, and the
        // failing write itself adds no bytes.
        if (++writes_ == failAt_) {
            file_.flush();
            throw std::runtime_error("injected write failure");
        }
        file_.write(bytes);
    }
    void truncate(std::uint64_t size) override { file_.truncate(size); }
    void flush() override { file_.flush(); }

private:
    FilePatchTarget file_;
    int writes_ = 0;
    int failAt_;
};

TEST(InPlaceRewrite, IsOneWriteSoAFailureLeavesTheOldMetadata)
{
    mxfxmp::test::ScratchDir dir;
    const auto path = dir.path() / "f.mxf";
    fx::writeFixture(fx::presetOptions("ukdpp"), path);
    const Bytes before = Slurp(path);
    {
        OpenedFile file(path);
        const auto r = PlanRewriteInPlace(file.Grown(100), file.oldBytes.size(), file.fill);
        ASSERT_TRUE(r);
        // No moment exists at which new metadata is followed by the tail of the old one.
        ASSERT_EQ(r->plan.patches.size(), 1u);
        FailingTarget target(path, 1);
        EXPECT_THROW(ApplyWritePlan(r->plan, target), std::runtime_error);
    }
    EXPECT_EQ(Slurp(path), before);
}

TEST(Relocation, AFailureAtAnyWriteLeavesAReadableFileAndItsEssence)
{
    mxfxmp::test::ScratchDir dir;
    const auto original = dir.path() / "original.mxf";
    auto options = fx::presetOptions("ukdpp");
    fx::setBodyPartitions(options, 2);
    const auto layout = fx::writeFixture(options, original);
    const Bytes before = Slurp(original);

    std::size_t writes = 0;
    {
        OpenedFile file(original);
        // Plans once on the original just to count its patches. The plan is then dropped and the
        // original stays as it was, as the source of the copies.
        writes = PlanRelocateToFooter(file.source, file.partitions, file.reader.runIn(), file.Grown(3000)).plan.patches.size();
    }
    ASSERT_GT(writes, 4u);
    // Each failure point gets a fresh copy. The loop relies on one write per patch: if
    // ApplyWritePlan wrote less often, the last k would not throw and EXPECT_THROW would report
    // it.
    for (int k = 1; k <= static_cast<int>(writes); ++k) {
        const auto path = dir.path() / ("k" + std::to_string(k) + ".mxf");
        std::filesystem::copy_file(original, path);
        {
            OpenedFile file(path);
            const auto r = PlanRelocateToFooter(file.source, file.partitions, file.reader.runIn(), file.Grown(3000));
            FailingTarget target(path, k);
            EXPECT_THROW(ApplyWritePlan(r.plan, target), std::runtime_error) << k;
        }
        const Bytes after = Slurp(path);
        for (const auto& p : layout.partitions) {
            if (!p.essence.empty()) {
                EXPECT_TRUE(Unchanged(before, after, p.essence.offset, p.essence.end())) << k;
            }
        }
        // Our reader still walks the file and decodes whichever metadata claims to be final.
        SDK::DataIO::File::FileDataSource source(path);
        SDK::MXFIO::Reader2 reader(source, EmptyDictionary());
        EXPECT_NO_THROW({
            for (auto* p : reader.partitions()) {
                if (p->partitionPack().isClosed() && p->hasHeaderMetadata()) (void)p->headerMetadata();
            }
        }) << k;
        // This check runs only where the shell finds the tool, so a machine without it still
        // passes. The quotes keep a path with spaces together as one argument.
        if (std::system("command -v mediainfo >/dev/null 2>&1") == 0) {
            const std::string cmd = "mediainfo --Output=XML '" + path.string() + "' >/dev/null 2>&1";
            EXPECT_EQ(std::system(cmd.c_str()), 0) << k;
        }
    }
}

// Until their replacements are written, the footer's old index table segments and the old
// random index pack stay as they were: a store cut short anywhere before then still leaves the
// file's only index and its partition list in place.
TEST(Relocation, OldIndexAndRandomIndexPackAreOverwrittenOnlyAfterTheirReplacements)
{
    fx::FixtureOptions kag1 = fx::presetOptions("ukdpp");
    kag1.partitions.front().fillAfterMetadata = 0;
    fx::FixtureOptions kag512 = fx::presetOptions("kag512");
    kag512.partitions.front().fillAfterMetadata = 0;
    kag512.partitions.back().indexTable = true;
    const struct {
        const char* what;
        fx::FixtureOptions options;
    } cases[] = {{"KAG 1", kag1}, {"KAG 512", kag512}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mxfxmp::test::ScratchDir dir;
        const auto path = dir.path() / "f.mxf";
        const auto layout = fx::writeFixture(c.options, path);
        const auto& footer = layout.partitions.back();
        ASSERT_FALSE(footer.index.empty());
        OpenedFile file(path);
        // The plan is only inspected, never applied, so the test rests on patches being written in
        // the order of the list.
        const RewritePlan r = PlanRelocateToFooter(file.source, file.partitions, file.reader.runIn(), file.Grown(3000));
        // The first patch that goes over the old index or the old pack, other than their
        // replacements themselves.
        const auto isReplacement = [](const Patch& p) {
            return p.what == "index table segments" || p.what == "random index pack";
        };
        // The patch count stands for none found, which the assertion after the loop turns into a
        // failure.
        std::size_t firstOverOld = r.plan.patches.size();
        for (std::size_t i = 0; i < r.plan.patches.size(); ++i) {
            const Patch& p = r.plan.patches[i];
            // The old area runs from the index to the old end of the file. With the index at 1000
            // and a file of 1500 bytes, a patch of 200 bytes at 900 ends at 1100 and counts; one
            // of 100 bytes ends at 1000 and does not, nor does one appended at 1500.
            if (!isReplacement(p) && p.offset + p.bytes.size() > footer.index.offset && p.offset < layout.fileSize) {
                firstOverOld = i;
                break;
            }
        }
        ASSERT_LT(firstOverOld, r.plan.patches.size()) << "the new metadata goes where the old index was";
        // Keeps the loop from passing for want of a pack patch: if the planner's label changed, no
        // patch would match and this would stay false.
        bool ripWritten = false;
        for (std::size_t i = 0; i < r.plan.patches.size(); ++i) {
            if (!isReplacement(r.plan.patches[i])) continue;
            EXPECT_LT(i, firstOverOld) << r.plan.patches[i].what << " is written after the old one is gone";
            ripWritten = ripWritten || r.plan.patches[i].what == "random index pack";
        }
        EXPECT_TRUE(ripWritten);
    }
}

} // namespace
} // namespace XMP_PLUGIN
