// Storing a packet into AS-11 fixture files: the edit reaches the file (in place or in the
// footer), files the system does not maintain are left alone, and no failure passes silently.
#include "update/UpdateMXFFile.hpp"

#include "mapping/AS11Import.hpp"
#include "mapping/AS11Namespaces.hpp"
#include "mxfaccess/Dictionaries.hpp"
#include "sdk/foundation/DirectoryRegistry.hpp"
#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "sdk/xmp/SXMPMeta.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/fixtures/KlvWalk.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace XMP_PLUGIN {
namespace {

namespace fx = mxfxmp::fixtures;
namespace ft = mxfxmp::fixtures::test;
namespace SDK = MXF::SDK;

// The programme title of each copy of the header metadata, decoded from the file's own bytes.
std::vector<std::string> TitlesOfEveryCopy(const std::filesystem::path& path)
{
    return ft::programmeTitlesOfEveryCopy(mxfxmp::test::readFile(path));
}

std::string MediaInfoXml(const std::filesystem::path& path, const std::filesystem::path& out)
{
    const std::string cmd = "mediainfo --Output=XML '" + path.string() + "' > '" + out.string() + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    return mxfxmp::test::readFile(out);
}

class UpdateMXFFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const auto dir = (mxfxmp::test::binaryDir() / "bin" / "Dictionaries" / "").u16string();
        Tarn::DirectoryRegistry::RegisterDirectory(u"dictionaries", dir);
    }

    std::filesystem::path Write(const fx::FixtureOptions& options, const char* name = "f.mxf")
    {
        const auto path = dir_.path() / name;
        layout_ = fx::writeFixture(options, path);
        return path;
    }

    static std::string Packet(const std::string& title)
    {
        SXMPMeta meta;
        meta.WriteText(kAS11CoreNS, "as11c:programmeTitle", title);
        std::string text;
        meta.SerializePacket(&text, 0x50);
        return text;
    }

    // The file's programme title as the import reads it.
    static std::string Title(const std::filesystem::path& path)
    {
        SDK::DataIO::File::FileDataSource source(path);
        SDK::MXFIO::Reader2 reader(source, GetDictionary(kDictionaryAS11));
        auto* final = reader.firstPartitionWithFinalMetadata();
        if (!final) return "<no final metadata>";
        SXMPMeta packet;
        ImportAS11Metadata(final->headerMetadata(), packet);
        std::string title;
        packet.ReadText(kAS11CoreNS, "as11c:programmeTitle", &title);
        return title;
    }

    mxfxmp::test::ScratchDir dir_;
    fx::FixtureLayout layout_;
};

TEST_F(UpdateMXFFileTest, EditReachesTheFileInPlaceAndAgainIsANoOp)
{
    const auto path = Write(fx::presetOptions("ukdpp"));
    const std::string before = mxfxmp::test::readFile(path);
    auto outcome = UpdateMXFFileDetailed(path.string().c_str(), Packet("A new title"));
    ASSERT_EQ(outcome.result, UpdateOutcome::Result::InPlace) << outcome.cause;
    EXPECT_EQ(Title(path), "A new title");
    const std::string after = mxfxmp::test::readFile(path);
    ASSERT_EQ(after.size(), before.size());
    const auto& header = layout_.partitions.front().headerMetadata;
    EXPECT_EQ(after.substr(0, header.offset), before.substr(0, header.offset));
    EXPECT_EQ(after.substr(header.end()), before.substr(header.end()));

    outcome = UpdateMXFFileDetailed(path.string().c_str(), Packet("A new title"));
    EXPECT_EQ(outcome.result, UpdateOutcome::Result::Unchanged) << outcome.cause;
    EXPECT_EQ(outcome.bytesWritten, 0u);
    EXPECT_EQ(mxfxmp::test::readFile(path), after);
}

// Growth the header cannot take goes into the footer, which alone then claims final metadata:
// into a footer without metadata, and into one whose copy has room for it (its pack then ends
// as it began, closed, after being marked open while its content changes).
TEST_F(UpdateMXFFileTest, GrowthBeyondTheFillGoesToTheFooterAndPeersReadIt)
{
    struct Case {
        const char* what;
        bool footerCopy;
    };
    for (const Case& c : {Case{"footer without metadata", false}, Case{"footer copy with room", true}}) {
        SCOPED_TRACE(c.what);
        auto options = fx::presetOptions("ukdpp");
        options.partitions.front().fillAfterMetadata = 0;
        if (c.footerCopy) {
            options.partitions.back().headerMetadata = true;
            options.partitions.back().fillAfterMetadata = 4096;
        }
        const auto path = Write(options);
        const std::string title(120, 'T'); // within the item's limit, and no fill to grow into
        const auto outcome = UpdateMXFFileDetailed(path.string().c_str(), Packet(title));
        ASSERT_EQ(outcome.result, UpdateOutcome::Result::Footer) << outcome.cause;
        EXPECT_EQ(Title(path), title);

        // The file's own bytes: every partition but the footer is open, the footer is closed
        // and complete, and its copy holds the new title.
        const std::string file = mxfxmp::test::readFile(path);
        std::vector<std::pair<std::uint8_t, std::uint8_t>> packs; // kind, status
        for (const auto& k : ft::walkKlv(file))
            if (const auto pack = ft::partitionPack(file, k)) packs.emplace_back(pack->kind, pack->status);
        ASSERT_EQ(packs.size(), 3u);
        EXPECT_EQ(packs[0], std::make_pair(std::uint8_t{2}, std::uint8_t{1}));
        EXPECT_EQ(packs[1], std::make_pair(std::uint8_t{3}, std::uint8_t{1}));
        EXPECT_EQ(packs[2], std::make_pair(std::uint8_t{4}, std::uint8_t{4}));
        EXPECT_EQ(TitlesOfEveryCopy(path).back(), title);

        const std::string info = MediaInfoXml(path, dir_.path() / "mi.xml");
        ASSERT_FALSE(info.empty()) << "mediainfo is needed (scripts/deps.sh test)";
        EXPECT_NE(info.find("<ProgrammeTitle>" + title + "</ProgrammeTitle>"), std::string::npos) << info;
        EXPECT_EQ(info.find("<ProgrammeTitle>Fixture Programme</ProgrammeTitle>"), std::string::npos);
        if (std::system("command -v ffprobe >/dev/null 2>&1") == 0) {
            const std::string cmd = "ffprobe -v error '" + path.string() + "' >/dev/null 2>&1";
            EXPECT_EQ(std::system(cmd.c_str()), 0);
        }
        std::filesystem::remove(path);
    }
}

// A relocation into a KAG-512 footer with an index table, seen in the file's own bytes: the
// rebuilt pack, the fill that aligns the metadata to the grid, then exactly HeaderByteCount
// bytes of primer, sets and fill (counted from the primer, as the independent AS-11 tool
// counts), then the index table segments and the RIP; MediaInfo reads the new title.
TEST_F(UpdateMXFFileTest, KAG512FooterRelocationCountsItsMetadataFromThePrimer)
{
    auto options = fx::presetOptions("kag512");
    options.partitions.front().fillAfterMetadata = 0;
    options.partitions.back().indexTable = true;
    const auto path = Write(options);
    // Longer than the grid's slack after the header metadata.
    const std::string title(120, 'K');
    SXMPMeta meta;
    meta.WriteText(kAS11CoreNS, "as11c:programmeTitle", title);
    meta.WriteText(kAS11CoreNS, "as11c:seriesTitle", std::string(127, 'S'));
    meta.WriteText(kAS11CoreNS, "as11c:episodeTitleNumber", std::string(127, 'E'));
    meta.WriteText(kAS11UKDPPNS, "as11u:synopsis", std::string(250, 'Y'));
    std::string packet;
    meta.SerializePacket(&packet, 0x50);
    const auto outcome = UpdateMXFFileDetailed(path.string().c_str(), packet);
    ASSERT_EQ(outcome.result, UpdateOutcome::Result::Footer) << outcome.cause;

    const std::string file = mxfxmp::test::readFile(path);
    const auto klvs = ft::walkKlv(file);
    std::size_t at = klvs.size();
    for (std::size_t i = 0; i < klvs.size(); ++i)
        if (const auto pack = ft::partitionPack(file, klvs[i]); pack && pack->kind == 4) at = i;
    ASSERT_LT(at + 2, klvs.size());
    const auto pack = *ft::partitionPack(file, klvs[at]);
    const std::uint64_t footerOffset = klvs[at].offset;
    EXPECT_EQ(pack.status, 4);
    EXPECT_EQ(pack.kag, 512u);
    const auto isFill = [](const ft::Klv& k) { return k.key[8] == 0x03 && k.key[9] == 0x01 && k.key[10] == 0x02 && k.key[11] == 0x10; };
    ASSERT_TRUE(isFill(klvs[at + 1])) << "alignment fill after the footer pack";
    const ft::Klv& primer = klvs[at + 2];
    EXPECT_EQ((primer.offset - footerOffset) % 512, 0u) << "the metadata starts on the grid";
    EXPECT_EQ(ft::readBE(file, primer.offset + 13, 1), 0x05u) << "a primer pack follows the alignment fill";
    const std::uint64_t metadataEnd = primer.offset + pack.headerByteCount;
    EXPECT_EQ((metadataEnd - footerOffset) % 512, 0u);
    // Exactly at the end of the counted bytes a KLV starts, and it is the first index segment.
    const auto next = std::find_if(klvs.begin() + static_cast<std::ptrdiff_t>(at), klvs.end(),
                                   [&](const ft::Klv& k) { return k.offset >= metadataEnd; });
    ASSERT_NE(next, klvs.end());
    EXPECT_EQ(next->offset, metadataEnd) << "HeaderByteCount ends inside a KLV";
    EXPECT_EQ(ft::readBE(file, next->offset + 13, 2), 0x1001u) << "the index table segment follows the metadata";
    EXPECT_GT(pack.indexByteCount, 0u);
    EXPECT_EQ(ft::programmeTitlesOfEveryCopy(file).back(), title);

    const std::string info = MediaInfoXml(path, dir_.path() / "mi.xml");
    ASSERT_FALSE(info.empty()) << "mediainfo is needed (scripts/deps.sh test)";
    EXPECT_NE(info.find("<ProgrammeTitle>" + title + "</ProgrammeTitle>"), std::string::npos) << info;
}

TEST_F(UpdateMXFFileTest, EveryFinalCopyTakesTheEditAndReadersSeeIt)
{
    auto options = fx::presetOptions("ukdpp");
    options.partitions.back().headerMetadata = true;
    options.partitions.back().fillAfterMetadata = 4096;
    fx::AS11Metadata footerCopy = options.as11;
    footerCopy.core->programmeTitle = "Footer copy";
    options.partitions.back().metadataOverride = footerCopy;
    const auto path = Write(options);
    ASSERT_EQ(TitlesOfEveryCopy(path), (std::vector<std::string>{"Fixture Programme", "Footer copy"}));

    const auto outcome = UpdateMXFFileDetailed(path.string().c_str(), Packet("One title everywhere"));
    ASSERT_EQ(outcome.result, UpdateOutcome::Result::InPlace) << outcome.cause;
    EXPECT_EQ(TitlesOfEveryCopy(path), (std::vector<std::string>{"One title everywhere", "One title everywhere"}));
    EXPECT_EQ(Title(path), "One title everywhere");
    const std::string info = MediaInfoXml(path, dir_.path() / "mi.xml");
    ASSERT_FALSE(info.empty()) << "mediainfo is needed (scripts/deps.sh test)";
    // The material package's name is not an AS-11 item: only the AS-11 title is asked about.
    EXPECT_NE(info.find("<ProgrammeTitle>One title everywhere</ProgrammeTitle>"), std::string::npos) << info;
    EXPECT_EQ(info.find("<ProgrammeTitle>Footer copy</ProgrammeTitle>"), std::string::npos);
    EXPECT_EQ(info.find("<ProgrammeTitle>Fixture Programme</ProgrammeTitle>"), std::string::npos);
}

TEST_F(UpdateMXFFileTest, InPlaceWritesTheChangedMetadataAndTheFillHeaderButNotTheReserve)
{
    struct Case {
        const char* what;
        std::string title; // the fixture's title is "Fixture Programme"
    };
    const Case cases[] = {{"growing", std::string(120, 'G')}, {"shrinking", "Short"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto options = fx::presetOptions("ukdpp");
        options.partitions.front().fillAfterMetadata = (4u << 20) + 8192;
        const auto path = Write(options, "reserve.mxf");
        const std::string before = mxfxmp::test::readFile(path);
        const auto& header = layout_.partitions.front();

        const auto outcome = UpdateMXFFileDetailed(path.string().c_str(), Packet(c.title));
        ASSERT_EQ(outcome.result, UpdateOutcome::Result::InPlace) << outcome.cause;
        const std::string after = mxfxmp::test::readFile(path);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(Title(path), c.title);

        std::uint64_t first = after.size(), last = 0;
        for (std::uint64_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i]) first = std::min(first, i), last = i + 1;
        ASSERT_LT(first, last);
        const auto klvs = ft::walkKlv(after);
        const auto fill = std::find_if(klvs.begin(), klvs.end(), [&](const ft::Klv& k) {
            return k.offset > header.metadataSets.offset && k.key[8] == 0x03 && k.offset < header.headerMetadata.end();
        });
        ASSERT_NE(fill, klvs.end());
        EXPECT_EQ(fill->end(), header.headerMetadata.end()) << "one fill item up to the partition's byte count";
        // Nothing changed before the edit or after both the new fill's length field and the old metadata.
        EXPECT_GE(first, header.metadataSets.offset);
        EXPECT_LE(last, std::max(fill->valueOffset(), header.metadataSets.end() + 16 + 4));
        EXPECT_LE(outcome.bytesWritten, last - first);
        EXPECT_LT(outcome.bytesWritten, 64u * 1024);
        // Whatever was metadata and is fill now holds zeros.
        for (std::uint64_t i = fill->valueOffset(); i < header.metadataSets.end() + 16 + 4; ++i)
            ASSERT_EQ(after[i], '\0') << "offset " << i;
        std::filesystem::remove(path);
    }
}

TEST_F(UpdateMXFFileTest, FilesNotMaintainedAreLeftAloneSilently)
{
    const auto path = Write(fx::presetOptions("plain"));
    const std::string before = mxfxmp::test::readFile(path);
    const auto outcome = UpdateMXFFileDetailed(path.string().c_str(), Packet("Title"));
    EXPECT_EQ(outcome.result, UpdateOutcome::Result::NotMaintained);
    EXPECT_EQ(mxfxmp::test::readFile(path), before);
    EXPECT_EQ(UpdateMXFFileDetailed((dir_.path() / "missing.mxf").string().c_str(), Packet("x")).result,
              UpdateOutcome::Result::NotMaintained);
}

TEST_F(UpdateMXFFileTest, FailuresOfAMaintainedFileAreReportedAndChangeNothing)
{
    struct Case {
        const char* what;
        bool dropFooter;
        std::string packet;
    };
    const Case cases[] = {
        {"packet that does not parse", false, "<x:xmpmeta><rdf:RDF"},
        {"growth with a body partition last", true, Packet(std::string(9000, 'G'))},
    };
    for (const auto& c : cases) {
        auto options = fx::presetOptions("ukdpp");
        options.partitions.front().fillAfterMetadata = 0;
        if (c.dropFooter) options.partitions.pop_back();
        const auto path = Write(options, "fail.mxf");
        const std::string before = mxfxmp::test::readFile(path);
        const auto outcome = UpdateMXFFileDetailed(path.string().c_str(), c.packet);
        EXPECT_EQ(outcome.result, UpdateOutcome::Result::Failed) << c.what;
        EXPECT_FALSE(outcome.cause.empty()) << c.what;
        EXPECT_FALSE(outcome.failedWhileWriting) << c.what;
        EXPECT_EQ(mxfxmp::test::readFile(path), before) << c.what;
        std::filesystem::remove(path);
    }
}

} // namespace
} // namespace XMP_PLUGIN
