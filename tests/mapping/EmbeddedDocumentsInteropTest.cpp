// The embedded XML documents of the independent tool's X-shim files, found through the material
// package's static DM tracks, byte for byte what the tool embedded.

#include "mapping/EmbeddedDocuments.hpp"
#include "sdk/mxf/DataIO/File/FileDataSource.hpp"
#include "sdk/mxf/MXFIO/Reader.hpp"
#include "tests/mapping/ExportTestSupport.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

namespace XMP_PLUGIN {
namespace {

using namespace mxfxmp::exporttest;

// Finds the partition holding the final header metadata and returns its metadata. A missing
// partition throws, because gtest's ASSERT macros need a function returning void. The source and
// the reader are locals, so the returned handle outlives both.
PartitionMetadataHandle LoadFinal(const std::filesystem::path& path)
{
    MXF::SDK::DataIO::File::FileDataSource source(path, -1);
    MXF::SDK::MXFIO::Reader2 reader(source, AS11Dictionary(), 65536);
    MXF::SDK::MXFIO::Partition* partition = reader.backwardFirstPartitionWithFinalMetadata();
    if (partition == nullptr)
        throw std::runtime_error(path.string() + ": no final header metadata");
    return partition->headerMetadata();
}

TEST(EmbeddedDocuments, InteropFilesCarryTheDocumentTheToolEmbedded)
{
    MXFXMP_REQUIRE_INTEROP_X();
    // The root is the last path segment of the expected description, and an empty language means
    // the document must report an empty one.
    const struct {
        const char* file;
        const char* root;
        const char* language;
    } cases[] = {
        {"x2_avci100_1080i25_2parts", "DM_Programmes", ""},
        {"x6_promo_avci100_1080i25", "DM_Commercials_Promos", ""},
        {"x7_d10_sd_2parts", "DM_Programmes", ""},
        {"x9_avc_high422_1080i2997_2parts", "DM_Programmes", "en-US"},
    };
    for (const auto& c : cases) {
        // An ASSERT below ends the whole test, not just this round, so the trace has to name the
        // file being checked.
        SCOPED_TRACE(c.file);
        const auto dir = mxfxmp::test::interopXDir();
        const PartitionMetadataHandle metadata = LoadFinal(dir / (std::string(c.file) + ".mxf"));
        const auto documents = FindEmbeddedDocuments(*metadata);
        // Fatal, since the next line takes element 0.
        ASSERT_EQ(documents.size(), 1u);
        const EmbeddedDocument& doc = documents[0];
        EXPECT_EQ(doc.carriage, EmbeddedDocument::Carriage::UTF8);
        EXPECT_TRUE(doc.isAS11Xml());
        EXPECT_EQ(doc.trackID, 9001u);
        EXPECT_EQ(doc.mimeType, "application/xml");
        EXPECT_EQ(doc.language, c.language);
        EXPECT_EQ(doc.description, std::string("http://www.amwa.tv/projects/rules/01/block/") + c.root + "/");
        // The bytes are held behind a pointer, so it is checked before being dereferenced for the
        // comparison.
        ASSERT_TRUE(doc.bytes);
        EXPECT_EQ(*doc.bytes, mxfxmp::test::readFile(dir / (std::string(c.file) + ".embedded.xml")));
    }
}

TEST(EmbeddedDocuments, FilesWithoutDocumentsHaveNone)
{
    MXFXMP_REQUIRE_INTEROP();
    // The handle from LoadFinal is a temporary that lives to the end of the full expression, so
    // the metadata still exists while the result is tested.
    for (const char* name : {"a_ukdpp_full_3parts_1080i50.mxf", "c_core_only_1080i50.mxf"})
        EXPECT_TRUE(FindEmbeddedDocuments(*LoadFinal(mxfxmp::test::interopDir() / name)).empty()) << name;
}

} // namespace
} // namespace XMP_PLUGIN
