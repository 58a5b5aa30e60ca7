// The AS-11 import of a read, on fixture files: what a file puts into the packet, the gate that
// refuses files without AS-11 metadata, every shim, placeholders, sidecar overlay and damaged items.

#include "mapping/AS11Namespaces.hpp"
#include "mxfaccess/ImportNativeMetadata.hpp"
#include "tests/read/ReadSupport.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

namespace XMP_PLUGIN {
namespace {

namespace fx = mxfxmp::fixtures;
using mxfxmp::test::AS11PropertyNames;
using mxfxmp::test::Items;
using mxfxmp::test::ScratchDir;
using mxfxmp::test::Text;
using mxfxmp::test::WriteFixture;

// Writes small MXF files from a set of options, runs ImportNativeMetadata on them and examines the
// packet that comes back. The options start out as a complete file that imports, so a different
// outcome can be traced to what the test changed. Import covers the usual path of writing,
// importing and parsing; tests that need the raw packet or a second file call WriteFixture and
// ImportNativeMetadata themselves. The packet is both input and output: on success the file's
// values are laid over it, and on refusal it stays as it was.
class AS11Import : public ::testing::Test {
protected:
    void SetUp() override { mxfxmp::test::UseBuiltDictionaries(); }

    // The packet after the import of a file written with `options` into `packet`.
    std::optional<SXMPMeta> Import(const fx::FixtureOptions& options, std::string packet = {})
    {
        const auto path = WriteFixture(dir.path(), options);
        // A refusal becomes an empty optional, which keeps it apart from an import that succeeded
        // with few properties.
        if (!ImportNativeMetadata(path.string(), packet))
            return std::nullopt;
        SXMPMeta meta;
        meta.ParsePacket(packet);
        return meta;
    }

    ScratchDir dir;
};

TEST_F(AS11Import, EveryEntryOfAFullFileInItsTextForm)
{
    fx::FixtureOptions options;
    // Covers text that is hard to carry from UTF-16 into XML: letters outside ASCII, a character
    // that takes a surrogate pair, and markup characters that have to be escaped in the packet.
    options.as11.core->programmeTitle = "Ærøskøbing: Le Café 東京 🎬 <&>";
    options.as11.core->audioTrackLayout = 200; // outside the enumeration: passed on as it is
    // A time of day is given so that the plain date expected below shows it being dropped.
    options.as11.ukdpp->completionDate = fx::Timestamp{2019, 11, 28, 13, 14, 15, 100};
    const auto meta = Import(options);
    ASSERT_TRUE(meta);

    // Numbers, versions, ratios and dates are compared in the text form they take in the packet.
    // For the active format, 0x54 is 0101 0100 in binary; shifted right by three it is 1010, which
    // is 10.
    const std::pair<const char*, const char*> texts[] = {
        {"as11c:seriesTitle", "Fixture Series"},
        {"as11c:programmeTitle", "Ærøskøbing: Le Café 東京 🎬 <&>"},
        {"as11c:shimName", "UK DPP HD"},
        {"as11c:shimVersion", "1.1"},
        {"as11c:audioTrackLayout", "200"},
        {"as11c:primaryAudioLanguage", "eng"},
        {"as11c:closedCaptionsType", "0"},
        {"as11u:copyrightYear", "2026"},            // a year alone
        {"as11u:pictureRatio", "16:9"},
        {"as11u:lineUpStart", "0"},
        {"as11u:programmeDuration", "1"},
        {"as11u:completionDate", "2019-11-28"},     // the date without its time
        {"as11u:secondaryAudioLanguage", "zxx"},
        {"as11u:contactTelephoneNumber", "+44 20 7946 0000"},
        {"as11s:afd", "10"},                        // 0x54 in a version 1.3 file
    };
    for (const auto& [path, value] : texts)
        EXPECT_EQ(Text(*meta, path), value) << path;

    // Starts as true where false is expected, so a read that leaves the variable alone cannot
    // pass. The second read has the opposite start, false where true is expected.
    bool flag = true;
    ASSERT_TRUE(meta->ReadBool(kAS11UKDPPNS, "as11u:threeD", &flag));
    EXPECT_FALSE(flag);
    ASSERT_TRUE(meta->ReadBool(kAS11CoreNS, "as11c:closedCaptionsPresent", &flag));
    EXPECT_TRUE(flag);
    // These two properties are arrays in the packet, so they are read as items and not as a single
    // text.
    EXPECT_EQ(Items(*meta, "as11u:distributor"), (std::vector<std::string>{"Fixture Distribution", "Second Distributor"}));
    EXPECT_EQ(Items(*meta, "as11u:videoComments"), (std::vector<std::string>{"No comments"}));

    // 10 core entries, 37 UK DPP entries and the active format.
    EXPECT_EQ(AS11PropertyNames(*meta).size(), 48u);
}

// Calling reset() leaves an item out of the file, while an empty string writes it without
// characters. For a simple text such as the synopsis the two differ in the packet, absent against
// empty. For the distributor array they do not, since an empty text gives no array at all.
TEST_F(AS11Import, MissingItemsAreAbsentAndEmptyTextsArePresent)
{
    fx::FixtureOptions options;
    options.as11.core->closedCaptionsType.reset();
    options.as11.core->closedCaptionsLanguage.reset();
    options.as11.ukdpp->synopsis = "";
    options.as11.ukdpp->distributor = "";
    options.as11.ukdpp->genre.reset();
    options.essence.activeFormatDescriptor.reset();
    const auto meta = Import(options);
    ASSERT_TRUE(meta);
    EXPECT_EQ(Text(*meta, "as11c:closedCaptionsType"), std::nullopt);
    EXPECT_EQ(Text(*meta, "as11c:closedCaptionsLanguage"), std::nullopt);
    EXPECT_EQ(Text(*meta, "as11u:genre"), std::nullopt);
    EXPECT_EQ(Text(*meta, "as11s:afd"), std::nullopt);
    EXPECT_EQ(Text(*meta, "as11u:synopsis"), "");
    EXPECT_EQ(Items(*meta, "as11u:distributor"), std::nullopt); // an empty list is no list
}

// Files without AS-11 metadata the plug-in can use give no import at all and leave the packet alone.
TEST_F(AS11Import, GateRefusesOtherFiles)
{
    struct Case {
        const char* what;
        void (*change)(fx::FixtureOptions&);
    };
    // Each change takes away one thing the import relies on: the AS-11 frameworks, the last
    // partition, or a header whose metadata is final. In the third case no other partition makes
    // up for the open header.
    const Case cases[] = {
        {"no AS-11 at all", [](fx::FixtureOptions& o) { o.as11.core.reset(), o.as11.ukdpp.reset(); }},
        {"no footer partition", [](fx::FixtureOptions& o) { o.partitions.pop_back(); }},
        {"no closed complete header metadata",
         [](fx::FixtureOptions& o) { o.partitions.front().status = fx::PartitionStatus::OpenIncomplete; }},
    };
    // A valid packet without properties. A successful import serialises the packet anew, so
    // equality afterwards shows that a refusal did not replace it.
    const std::string packet = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/>";
    for (const Case& c : cases) {
        fx::FixtureOptions options;
        c.change(options);
        // Named after the case, so the files do not overwrite one another in the shared directory.
        const auto path = WriteFixture(dir.path(), options, std::string(c.what) + ".mxf");
        std::string out = packet;
        EXPECT_FALSE(ImportNativeMetadata(path.string(), out)) << c.what;
        EXPECT_EQ(out, packet) << c.what;
    }
}

// Whatever the shim and its version, the core items come from a core framework and the UK DPP
// items from a UK DPP framework; only the placeholder names are told apart.
TEST_F(AS11Import, EveryShimAndVersionGivesTheFrameworksItCarries)
{
    struct Case {
        const char* what;
        void (*change)(fx::FixtureOptions&);
        const char* shimName; // as read; null without a core framework
        bool ukdpp;
    };
    // Here the shim names come back exactly as written, trailing space and letter case included. A
    // comparison that trimmed them or changed their case on the way to the packet would fail these
    // rows.
    const Case cases[] = {
        {"core framework only", [](fx::FixtureOptions& o) { o.as11.ukdpp.reset(); }, "UK DPP HD", false},
        {"UK DPP framework only", [](fx::FixtureOptions& o) { o.as11.core.reset(); }, nullptr, true},
        {"shim name with a trailing space", [](fx::FixtureOptions& o) { o.as11.core->shimName = "UK DPP HD "; },
         "UK DPP HD ", true},
        {"shim name in other case", [](fx::FixtureOptions& o) { o.as11.core->shimName = "uk dpp hd"; }, "uk dpp hd",
         true},
        {"another shim", [](fx::FixtureOptions& o) { o.as11.core->shimName = "AMWA AS-11 X2"; }, "AMWA AS-11 X2",
         true},
        {"shim version 1.0", [](fx::FixtureOptions& o) { o.as11.core->shimVersion = fx::VersionNumber{1, 0}; },
         "UK DPP HD", true},
        {"shim version 1.2", [](fx::FixtureOptions& o) { o.as11.core->shimVersion = fx::VersionNumber{1, 2}; },
         "UK DPP HD", true},
        {"no shim version", [](fx::FixtureOptions& o) { o.as11.core->shimVersion.reset(); }, "UK DPP HD", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx::FixtureOptions options;
        c.change(options);
        const auto meta = Import(options);
        ASSERT_TRUE(meta);
        // The series title stands for the core framework and the originator for the UK DPP one.
        // Their presence follows the frameworks in the file and not the shim's name or version.
        if (c.shimName) {
            EXPECT_EQ(Text(*meta, "as11c:shimName"), c.shimName);
            EXPECT_EQ(Text(*meta, "as11c:seriesTitle"), "Fixture Series");
        } else {
            EXPECT_EQ(Text(*meta, "as11c:seriesTitle"), std::nullopt);
        }
        EXPECT_EQ(Text(*meta, "as11u:originator"),
                  c.ukdpp ? std::optional<std::string>("Fixture Productions Ltd") : std::nullopt);
    }
    // A file whose only AS-11 metadata is its parts is read too (the parts show in `check`).
    fx::FixtureOptions parts;
    parts.as11.core.reset();
    parts.as11.ukdpp.reset();
    parts.as11.segmentation = std::vector<fx::SegmentPart>{{0, 2}};
    EXPECT_TRUE(Import(parts));
}

TEST_F(AS11Import, FrameworkBeyondTheScanLimitIsNotSeen)
{
    // The only header metadata is in the footer, after 3 MiB of essence.
    fx::FixtureOptions options;
    // Three frames of 1 MiB put the footer more than 3 MiB into the file; with frames of 1024
    // bytes they take 3072 bytes. Layout and metadata are the same in both runs, so the distance
    // alone decides whether the framework is found.
    options.partitions = {
        {fx::PartitionKind::Header, fx::PartitionStatus::ClosedComplete, false, 0, false, 3, {}},
        {fx::PartitionKind::Footer, fx::PartitionStatus::ClosedComplete, true, 0, false, 0, {}},
    };
    options.essence.pictureFrameBytes = 1024 * 1024;
    const auto path = WriteFixture(dir.path(), options);
    std::string packet;
    EXPECT_FALSE(ImportNativeMetadata(path.string(), packet));

    options.essence.pictureFrameBytes = 1024; // the same layout, small enough to be scanned
    const auto small = WriteFixture(dir.path(), options, "small.mxf");
    EXPECT_TRUE(ImportNativeMetadata(small.string(), packet));
}

TEST_F(AS11Import, PlaceholderGivesOnlyTheStructuralEntries)
{
    // Both names end in the same placeholder word, and the shim name is imported without it. The
    // first nine characters remain, "UK DPP HD" or "UK DPP SD".
    for (const char* shim : {"UK DPP HD VLTO_PLACEHOLDER", "UK DPP SD VLTO_PLACEHOLDER"}) {
        fx::FixtureOptions options;
        options.as11.core->shimName = shim;
        const auto meta = Import(options);
        ASSERT_TRUE(meta) << shim;
        // Comparing the whole list fails for a missing structural entry as well as for a
        // descriptive one, such as the series title, that slips through.
        EXPECT_EQ(AS11PropertyNames(*meta),
                  (std::vector<std::string>{"as11c:shimName", "as11c:shimVersion", "as11u:identClockStart",
                                            "as11u:lineUpStart", "as11u:programmeDuration", "as11u:totalNoOfParts"}));
        EXPECT_EQ(Text(*meta, "as11c:shimName"), std::string(shim).substr(0, 9));
    }
}

TEST_F(AS11Import, SidecarPropertiesSurviveAndFileValuesWin)
{
    // The as11u properties set up different conflicts with the file. The genre is a text on both
    // sides, the originator is an array and psePass a struct where the file has simple values, and
    // the synopsis has no rival once it is reset below. The dc:format property lies outside AS-11
    // and must come through unchanged.
    const std::string sidecar =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
        " xmlns:as11u='http://www.amwa.tv/mxf/as/11/ukdpp/'>"
        "<dc:format>application/mxf</dc:format>"
        "<as11u:synopsis>From the sidecar</as11u:synopsis>"
        "<as11u:genre>Sidecar genre</as11u:genre>"
        "<as11u:originator><rdf:Bag><rdf:li>An array where the file holds a text</rdf:li></rdf:Bag></as11u:originator>"
        "<as11u:psePass rdf:parseType='Resource'><as11u:x>a struct</as11u:x></as11u:psePass>"
        "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    fx::FixtureOptions options;
    options.as11.ukdpp->synopsis.reset(); // no value in the file: the sidecar's stays
    const auto path = WriteFixture(dir.path(), options);
    std::string packet = sidecar;
    ASSERT_TRUE(ImportNativeMetadata(path.string(), packet));
    EXPECT_EQ(packet.find("<?xpacket"), std::string::npos); // re-serialised without wrapper
    SXMPMeta meta;
    meta.ParsePacket(packet);
    EXPECT_EQ(Text(meta, "dc:format"), "application/mxf");
    EXPECT_EQ(Text(meta, "as11u:synopsis"), "From the sidecar");
    EXPECT_EQ(Text(meta, "as11u:genre"), "Documentary");
    // The file's value replaces the whole property, so nothing of the sidecar's array, or of the
    // struct checked below, may remain in its place.
    EXPECT_EQ(Text(meta, "as11u:originator"), "Fixture Productions Ltd");
    EXPECT_EQ(Text(meta, "as11u:psePass"), "0");
}

TEST_F(AS11Import, PacketThatDoesNotParseIsReturnedAsItWas)
{
    // The default file is importable, so the refusal is due to the packet. The caller must get its
    // text back byte for byte, even though it is not well-formed.
    const auto path = WriteFixture(dir.path(), fx::FixtureOptions{});
    std::string packet = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><broken";
    const std::string before = packet;
    EXPECT_FALSE(ImportNativeMetadata(path.string(), packet));
    EXPECT_EQ(packet, before);
}

// An item whose bytes do not fit its type: a number is skipped, a text reads its damaged unit as
// U+FFFD; neither costs the packet the file's other values.
TEST_F(AS11Import, DamagedItemsCostNoOtherValue)
{
    const fx::UL audioTrackLayout = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01,
                                     0x0d, 0x01, 0x07, 0x01, 0x0b, 0x01, 0x01, 0x05};
    const fx::UL seriesTitle = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01,
                                0x0d, 0x01, 0x07, 0x01, 0x0b, 0x01, 0x01, 0x01};
    fx::FixtureOptions options;
    // Three bytes do not fit this number's type, so the property is left out instead of being
    // written with a made-up value.
    options.as11.core->rawItems.push_back({audioTrackLayout, {0x01, 0x02, 0x03}});
    const auto meta = Import(options);
    ASSERT_TRUE(meta);
    EXPECT_EQ(Text(*meta, "as11c:audioTrackLayout"), std::nullopt);
    EXPECT_EQ(Text(*meta, "as11c:programmeTitle"), "Fixture Programme");

    fx::FixtureOptions broken;
    broken.as11.core->rawItems.push_back({seriesTitle, {0x00, 0x41, 0x00}}); // odd UTF-16 length
    const auto damaged = Import(broken);
    ASSERT_TRUE(damaged);
    // In big-endian UTF-16, 0x00 0x41 is the letter A. The 0x00 left over has no second byte and
    // turns into U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(Text(*damaged, "as11c:seriesTitle"), "A\xEF\xBF\xBD");
    EXPECT_EQ(Text(*damaged, "as11c:programmeTitle"), "Fixture Programme");
}

TEST_F(AS11Import, ActiveFormatByFileVersion)
{
    struct Case {
        const char* what;
        std::optional<fx::VersionNumber> version;
        std::uint8_t byte;
        const char* afd;
    };
    // Shifting right by three drops the flag in bit 2: 0x48 is 0100 1000 and 0x4C is 0100 1100,
    // and both give 1001, or 9. Without a version the low bits count, so 0x0A gives 10 where a
    // shift would give 1. The 0x48 in a 1.2 file still has to be shifted, as its low four bits
    // would give 8.
    const Case cases[] = {
        {"1.3, shifted", fx::VersionNumber{1, 3}, 0x48, "9"},
        {"1.3, wide flag is not part of the code", fx::VersionNumber{1, 3}, 0x4C, "9"},
        {"1.2, low bits", fx::VersionNumber{1, 2}, 0x12, "2"},
        {"1.2 written shifted", fx::VersionNumber{1, 2}, 0x48, "9"},
        {"no Preface version is early", std::nullopt, 0x0A, "10"},
    };
    for (const Case& c : cases) {
        fx::FixtureOptions options;
        options.prefaceVersion = c.version;
        options.essence.activeFormatDescriptor = c.byte;
        const auto meta = Import(options);
        ASSERT_TRUE(meta) << c.what;
        EXPECT_EQ(Text(*meta, "as11s:afd"), c.afd) << c.what;
    }
}

// The descriptor whose byte counts is the last CDCI one, else the last MPEG-2 video one.
TEST_F(AS11Import, ActiveFormatOfWhichDescriptor)
{
    using Extra = fx::EssenceOptions::ExtraPictureDescriptor;
    struct Case {
        const char* what;
        bool mainIsMPEG2;
        std::optional<std::uint8_t> mainByte;
        // The first value of an extra descriptor is true for MPEG-2 and false for CDCI; the second
        // is its byte.
        std::vector<Extra> extra;
        std::optional<std::string> afd;
    };
    // The bytes are chosen so that the result names its source: 0x54 gives 10 and 0x48 gives 9. In
    // the first case the CDCI descriptor wins although the MPEG-2 one comes later. In the last
    // case the CDCI descriptor is still the one that counts, so the property is absent and the
    // 0x48 of the MPEG-2 descriptor is not used as a substitute.
    const Case cases[] = {
        {"CDCI before an MPEG-2 descriptor", false, 0x54, {{true, 0x48}}, "10"},
        {"the last of two CDCI descriptors", false, 0x54, {{false, 0x48}}, "9"},
        {"MPEG-2 alone", true, 0x48, {}, "9"},
        {"the last CDCI has no byte", false, std::nullopt, {{true, 0x48}}, std::nullopt},
    };
    for (const Case& c : cases) {
        fx::FixtureOptions options;
        options.essence.mpeg2VideoDescriptor = c.mainIsMPEG2;
        options.essence.activeFormatDescriptor = c.mainByte;
        options.essence.extraPictureDescriptors = c.extra;
        const auto meta = Import(options);
        ASSERT_TRUE(meta) << c.what;
        EXPECT_EQ(Text(*meta, "as11s:afd"), c.afd) << c.what;
    }
}

TEST_F(AS11Import, OnlyTheFirstCoreFrameworkSetIsRead)
{
    const fx::UL coreSet = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                            0x0d, 0x01, 0x07, 0x01, 0x0b, 0x01, 0x01, 0x00};
    const fx::UL seriesTitle = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01,
                                0x0d, 0x01, 0x07, 0x01, 0x0b, 0x01, 0x01, 0x01};
    fx::FixtureOptions options;
    // Adds a second core set whose series title is "Sec", in big-endian UTF-16 with a closing
    // zero. If sets were merged or the last one won, that text would show up in the packet.
    options.extraSets.push_back({coreSet, {{seriesTitle, {0x00, 'S', 0x00, 'e', 0x00, 'c', 0x00, 0x00}}}});
    const auto meta = Import(options);
    ASSERT_TRUE(meta);
    EXPECT_EQ(Text(*meta, "as11c:seriesTitle"), "Fixture Series");
}

TEST_F(AS11Import, FinalMetadataIsTakenSearchingBackFromTheFooter)
{
    // A single-pass file: open header, the completed copy in the footer.
    fx::FixtureOptions options;
    // An open, incomplete header alone is refused, as GateRefusesOtherFiles shows. Here the import
    // succeeds because the footer carries the metadata as well.
    options.partitions.front().status = fx::PartitionStatus::OpenIncomplete;
    options.partitions.back().headerMetadata = true;
    // Copied before the header's own count is set to 0 below, so the two places disagree: 0 parts
    // in the header, 2 parts and another originator in the footer. Reading 2 and "Footer copy"
    // therefore proves which one was used.
    fx::AS11Metadata footerCopy = options.as11;
    footerCopy.ukdpp->totalNumberOfParts = 2;
    footerCopy.ukdpp->originator = "Footer copy";
    options.partitions.back().metadataOverride = footerCopy;
    options.as11.ukdpp->totalNumberOfParts = 0;
    const auto meta = Import(options);
    ASSERT_TRUE(meta);
    EXPECT_EQ(Text(*meta, "as11u:totalNoOfParts"), "2");
    EXPECT_EQ(Text(*meta, "as11u:originator"), "Footer copy");
}

} // namespace
} // namespace XMP_PLUGIN
