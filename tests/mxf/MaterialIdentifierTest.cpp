// The material identifier: which package gives it, its text rule, and files that give none.

#include "mxf/MaterialIdentifier.hpp"
#include "mxf/SidecarPacket.hpp"
#include "mxfaccess/Dictionaries.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"
#include "tests/read/ReadSupport.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

namespace XMP_PLUGIN {
namespace {

namespace fx = mxfxmp::fixtures;
namespace Meta = MXF::SDK::Metadata;
namespace Types = MXF::SDK::Types;
using mxfxmp::test::ScratchDir;
using mxfxmp::test::Text;

// Builds a small MXF file or in-memory header metadata, asks for the material identifier and
// compares it with one worked out by hand. The identifier is the chosen package's UMID as 64
// uppercase hex digits with one byte zeroed, or an empty string when the media gives none. One
// group of tests covers reading it from files, one the choice among several packages, and one how
// it is merged into an XMP packet. They all rely on the process-wide shared dictionary, so each
// fixture sets it up before anything else.
std::string Hex(const std::array<std::uint8_t, 32>& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        // High half first, so 0xA5 becomes "A5" and 32 bytes always give 64 characters, leading
        // zeros included.
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

class MaterialIdentifier : public ::testing::Test {
protected:
    void SetUp() override { mxfxmp::test::UseBuiltDictionaries(); }
    ScratchDir dir;
};

TEST_F(MaterialIdentifier, MaterialPackageUIDWithTheInstanceByteZeroed)
{
    fx::FixtureLayout layout;
    const std::string bytes = fx::buildFixture(fx::FixtureOptions{}, &layout);
    mxfxmp::test::writeFile(dir / "clip.mxf", bytes);
    std::array<std::uint8_t, 32> umid{};
    std::copy(layout.materialPackageUID.begin(), layout.materialPackageUID.end(), umid.begin());
    // Index 13 of the UMID is cleared before formatting, so characters 26 and 27 of the expected
    // text are "00" whatever the fixture's package carries there.
    umid[13] = 0;
    const std::string id = GetMaterialIdentifier((dir / "clip.mxf").string());
    EXPECT_EQ(id, Hex(umid));
    EXPECT_EQ(GetMaterialIdentifier((dir / "clip.mxf").string()), id); // nothing cached, same answer
}

TEST_F(MaterialIdentifier, FilesWithoutOneGiveNone)
{
    fx::FixtureOptions options;
    const std::string mxf = fx::buildFixture(options);
    // The first member serves both as the file name in the scratch folder and as the failure
    // message. The truncated case keeps only the first 200 bytes of a good file, so it begins like
    // MXF but ends early.
    const std::pair<const char*, std::string> files[] = {
        {"empty", ""},
        {"text", "This is not an MXF file.\n"},
        {"truncated MXF", mxf.substr(0, 200)},
    };
    for (const auto& [name, content] : files) {
        mxfxmp::test::writeFile(dir / name, content);
        EXPECT_EQ(GetMaterialIdentifier((dir / name).string()), "") << name;
    }
    EXPECT_EQ(GetMaterialIdentifier((dir / "missing.mxf").string()), "");
}

// The same good file is read without and then with the dictionary, which shows that the empty
// answer comes from the missing dictionary and not from the file. Loading it again also puts back
// the shared state that the test took away.
TEST_F(MaterialIdentifier, NoneWithoutTheSharedDictionary)
{
    mxfxmp::test::writeFile(dir / "clip.mxf", fx::buildFixture(fx::FixtureOptions{}));
    ReleaseSharedDictionary();
    EXPECT_EQ(GetMaterialIdentifier((dir / "clip.mxf").string()), "");
    ASSERT_TRUE(LoadSharedDictionary());
    EXPECT_EQ(GetMaterialIdentifier((dir / "clip.mxf").string()).size(), 64u);
}

// Header metadata built in memory: a preface, a content storage and packages in a chosen order.
class PackageChoice : public ::testing::Test {
protected:
    // The dictionary has to be in place first because the metadata object is constructed from its
    // handle. The preface is then linked to the content storage, the set in which List() records
    // the packages.
    void SetUp() override
    {
        mxfxmp::test::UseBuiltDictionaries();
        metadata = std::make_unique<Meta::PartitionMetadata>(SharedDictionary());
        preface = metadata->createMetadataSet(Meta::StructuralMetadataKeys::preface);
        storage = metadata->createMetadataSet(Meta::StructuralMetadataKeys::contentStorage);
        preface->setReference(Meta::StructuralMetadataULs::contentStorage, *storage);
    }

    // The UMID is all zero except its last byte, which holds the tag that Chosen() reads back.
    // Tags must be nonzero and distinct, since Chosen() returns 0 for "no package". A new package
    // is not in the storage's list until List() is called.
    Meta::MetadataSet* Package(const Types::UniversalLabel& key, std::uint8_t tag)
    {
        Meta::MetadataSet* package = metadata->createMetadataSet(key);
        std::array<std::uint8_t, 32> umid{};
        umid[31] = tag;
        package->element(Meta::StructuralMetadataULs::packageUID).set(Types::UMID32(umid));
        return package;
    }

    // Stores the instance UIDs in the order given, and that order is what the tests rely on when
    // no primary material package decides the choice.
    void List(const std::vector<Meta::MetadataSet*>& packages)
    {
        std::vector<Types::UUID> ids;
        for (auto* p : packages)
            ids.push_back(p->instanceUID());
        storage->setReferenceIDs(Meta::StructuralMetadataULs::packages, ids, false);
    }

    std::uint8_t Chosen()
    {
        const auto package = FindMaterialPackage(Meta::Structural::Preface(preface));
        if (!package)
            return 0;
        return package.packageUID().bytes()[31];
    }

    std::unique_ptr<Meta::PartitionMetadata> metadata;
    Meta::MetadataSet* preface = nullptr;
    Meta::MetadataSet* storage = nullptr;
};

// The source package is both first in the list and named as primary, yet it is passed over. The
// choice falls to the first material package in list order, tag 2 rather than 3.
TEST_F(PackageChoice, FirstMaterialPackageWhenThePrimaryIsASourcePackage)
{
    auto* source = Package(Meta::StructuralMetadataKeys::sourcePackage, 1);
    auto* first = Package(Meta::StructuralMetadataKeys::materialPackage, 2);
    auto* second = Package(Meta::StructuralMetadataKeys::materialPackage, 3);
    List({source, first, second});
    preface->setReference(Meta::StructuralMetadataULs::primaryPackage, *source);
    EXPECT_EQ(Chosen(), 2);
}

// The list alone would give tag 2, so a result of 3 can only come from the primary package
// reference.
TEST_F(PackageChoice, PrimaryMaterialPackageWinsOverListOrder)
{
    auto* first = Package(Meta::StructuralMetadataKeys::materialPackage, 2);
    auto* second = Package(Meta::StructuralMetadataKeys::materialPackage, 3);
    List({first, second});
    preface->setReference(Meta::StructuralMetadataULs::primaryPackage, *second);
    EXPECT_EQ(Chosen(), 3);
}

TEST_F(PackageChoice, NoMaterialPackageGivesNone)
{
    List({Package(Meta::StructuralMetadataKeys::sourcePackage, 1)});
    EXPECT_EQ(Chosen(), 0);
}

class SidecarPacket : public ::testing::Test {
protected:
    void SetUp() override
    {
        mxfxmp::test::UseBuiltDictionaries();
        mxfxmp::test::writeFile(dir / "clip.mxf", fx::buildFixture(fx::FixtureOptions{}));
        mxfxmp::test::writeFile(dir / "plain.txt", "not MXF");
        identifier = GetMaterialIdentifier((dir / "clip.mxf").string());
        // Two hex digits for each of 32 bytes. A failure here is fatal and keeps the test body
        // from running, so no test compares against an empty identifier.
        ASSERT_EQ(identifier.size(), 64u);
    }

    static SXMPMeta Parse(const std::string& packet)
    {
        SXMPMeta meta;
        meta.ParsePacket(packet);
        return meta;
    }

    ScratchDir dir;
    std::string identifier;
};

// An empty input packet means starting from nothing. The property count shows that nothing besides
// dc:identifier is added, which a check of that value alone would miss.
TEST_F(SidecarPacket, FreshPacketHoldsOnlyTheIdentifier)
{
    std::string out;
    BuildSidecarPacket((dir / "clip.mxf").string(), "", out);
    EXPECT_EQ(out.find("<?xpacket"), std::string::npos);
    const SXMPMeta meta = Parse(out);
    EXPECT_EQ(Text(meta, "dc:identifier"), identifier);
    int count = 0;
    meta.ListProperties([&](const char*, const char*, const char*, XMP_OptionBits) { ++count; });
    EXPECT_EQ(count, 1);

    std::string none;
    BuildSidecarPacket((dir / "plain.txt").string(), "", none);
    EXPECT_FALSE(none.empty()); // a packet without properties, still a packet
    EXPECT_EQ(Text(Parse(none), "dc:identifier"), std::nullopt);
}

TEST_F(SidecarPacket, IdentifierReplacedAndOtherPropertiesKept)
{
    // The input has an xpacket wrapper, an identifier to be replaced and an unrelated property.
    // This lets one call show that the wrapper is dropped, "old" gives way to the media's
    // identifier and dc:format survives.
    const std::string in = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                           "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
                           "  <rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
                           "    <rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
                           "      <dc:identifier>old</dc:identifier>\n"
                           "      <dc:format>application/mxf</dc:format>\n"
                           "    </rdf:Description>\n"
                           "  </rdf:RDF>\n"
                           "</x:xmpmeta>\n<?xpacket end='w'?>";
    std::string out;
    BuildSidecarPacket((dir / "clip.mxf").string(), in, out);
    EXPECT_EQ(out.find("<?xpacket"), std::string::npos);
    const SXMPMeta meta = Parse(out);
    EXPECT_EQ(Text(meta, "dc:identifier"), identifier);
    EXPECT_EQ(Text(meta, "dc:format"), "application/mxf");

    // Without an identifier from the media the packet's own stays.
    BuildSidecarPacket((dir / "plain.txt").string(), in, out);
    // The string still held the previous result, with the clip's identifier, so finding "old" also
    // proves that the call replaced its contents.
    EXPECT_EQ(Text(Parse(out), "dc:identifier"), "old");
}

// The media file is good and only the packet is broken, an opening tag that never closes. The
// error must be thrown before the output string is modified, so a caller keeps what it had.
TEST_F(SidecarPacket, InputThatDoesNotParseLeavesTheOutputAlone)
{
    std::string out = "untouched";
    EXPECT_THROW(BuildSidecarPacket((dir / "clip.mxf").string(), "<rdf:RDF", out), XMP_Error);
    EXPECT_EQ(out, "untouched");
}

} // namespace
} // namespace XMP_PLUGIN
