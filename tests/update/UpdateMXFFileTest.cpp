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
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace XMP_PLUGIN {
namespace {

namespace fx = mxfxmp::fixtures;
namespace SDK = MXF::SDK;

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

TEST_F(UpdateMXFFileTest, GrowthBeyondTheFillGoesToTheFooterAndPeersReadIt)
{
    auto options = fx::presetOptions("ukdpp");
    options.partitions.front().fillAfterMetadata = 0;
    const auto path = Write(options);
    const std::string title(120, 'T'); // within the item's limit, and no fill to grow into
    const auto outcome = UpdateMXFFileDetailed(path.string().c_str(), Packet(title));
    ASSERT_EQ(outcome.result, UpdateOutcome::Result::Footer) << outcome.cause;
    EXPECT_EQ(Title(path), title);
    if (std::system("command -v mediainfo >/dev/null 2>&1") == 0) {
        const auto out = dir_.path() / "mi.xml";
        const std::string cmd = "mediainfo --Output=XML '" + path.string() + "' > '" + out.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_NE(mxfxmp::test::readFile(out).find(title), std::string::npos);
    }
    if (std::system("command -v ffprobe >/dev/null 2>&1") == 0) {
        const std::string cmd = "ffprobe -v error '" + path.string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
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
