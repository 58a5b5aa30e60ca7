// Reads of the files written by an independent tool: every AS-11 value their README lists under
// the right property in the right form, nothing else from the AS-11 namespaces, the material
// identifier, and a sidecar's own properties overlaid by the file's values.

#include "mxf/MXF_MetaHandler.hpp"
#include "tests/read/InteropExpectations.hpp"
#include "tests/read/InteropChecks.hpp"
#include "tests/read/ReadSupport.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

namespace XMP_PLUGIN {
namespace {

namespace fs = std::filesystem;
using mxfxmp::test::InteropFiles;
using mxfxmp::test::ScratchDir;
using mxfxmp::test::Text;

std::string ReadThroughHandler(const fs::path& media)
{
    MXF_MetaHandler handler(media.string(), 0, 0, 0);
    std::string packet;
    handler.ReadPacket(nullptr, packet);
    return packet;
}

class InteropRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        MXFXMP_REQUIRE_INTEROP();
        mxfxmp::test::UseBuiltDictionaries();
    }
};

TEST_F(InteropRead, EveryREADMEValueUnderItsProperty)
{
    for (const auto& file : InteropFiles()) {
        SCOPED_TRACE(file.name);
        SXMPMeta meta;
        meta.ParsePacket(ReadThroughHandler(mxfxmp::test::interopDir() / file.name));
        mxfxmp::test::ExpectInteropPacket(meta, file);
    }
}

TEST_F(InteropRead, SidecarIsOverlaidByTheFilesValues)
{
    ScratchDir dir;
    const fs::path media = dir / "a.mxf";
    fs::copy_file(mxfxmp::test::interopDir() / "a_ukdpp_full_3parts_1080i50.mxf", media);
    mxfxmp::test::writeFile(dir / "a.mxf.xmp",
                            "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                            "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
                            " xmlns:as11c='http://www.amwa.tv/mxf/as/11/core/'"
                            " xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
                            "<dc:identifier>sidecar-id</dc:identifier>"
                            "<xmp:Rating>3</xmp:Rating>"
                            "<as11c:seriesTitle>Old title</as11c:seriesTitle>"
                            "</rdf:Description></rdf:RDF>");
    SXMPMeta meta;
    meta.ParsePacket(ReadThroughHandler(media));
    std::string rating;
    EXPECT_TRUE(meta.ReadText("http://ns.adobe.com/xap/1.0/", "xmp:Rating", &rating));
    EXPECT_EQ(rating, "3");
    // A sidecar's identifier is its own until a store stamps the media's into it.
    EXPECT_EQ(Text(meta, "dc:identifier"), "sidecar-id");
    EXPECT_EQ(Text(meta, "as11c:seriesTitle"), "Ærøskøbing Chronicles — Série 2 «Øst»");
}

TEST_F(InteropRead, TwoReadsGiveTheSamePacket)
{
    const fs::path media = mxfxmp::test::interopDir() / "e_d10_ukdpp_sd_2parts.mxf";
    EXPECT_EQ(ReadThroughHandler(media), ReadThroughHandler(media));
}

} // namespace
} // namespace XMP_PLUGIN
