// Exported header metadata as an independent reader sees it: a fixture file whose header
// metadata is replaced by the exported one (same HeaderByteCount, the rest of the span
// filled) is read by mediainfo, which must show the new values and the rebuilt parts.

#include "mapping/AS11Export.hpp"
#include "mapping/AS11Namespaces.hpp"
#include "tests/fixtures/Bytes.hpp"
#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/mapping/ExportTestSupport.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace XMP_PLUGIN {
namespace {

using namespace mxfxmp::exporttest;
namespace fx = mxfxmp::fixtures;

// Returns what mediainfo prints as XML, with its error output dropped. If the pipe cannot be
// opened, status is left untouched, so the caller must preset it to a failure value.
std::string RunMediainfo(const std::filesystem::path& file, int* status)
{
    const std::string command = "mediainfo --Output=XML '" + file.string() + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char buf[4096];
    std::size_t n;
    // The buffer is not null-terminated, so exactly the n bytes read are appended. A count of zero
    // ends the loop.
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    // pclose returns a wait status, not an exit code. The code is extracted only after a normal
    // exit; anything else becomes -1.
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// The value is inserted as it stands, so callers must pass text already escaped for XML, as the
// title check does.
std::string Tag(const std::string& name, const std::string& value)
{
    return "<" + name + ">" + value + "</" + name + ">";
}

TEST(ExportPeerTools, MediainfoReadsTheExportedValuesAndParts)
{
    fx::FixtureOptions o;
    fx::setFrames(o, 12);
    // Three parts as start and duration, the last ending at frame 12. The packet brings two
    // markers, so both the number and the positions of the parts must change.
    o.as11.segmentation = std::vector<fx::SegmentPart>{{0, 3}, {5, 2}, {9, 3}};
    fx::FixtureLayout layout;
    std::string file = fx::buildFixture(o, &layout);
    const auto& span = layout.partitions.at(static_cast<std::size_t>(layout.finalMetadataPartition)).headerMetadata;
    // Points into the file string, which therefore must not be modified before the metadata has
    // been parsed from it.
    const auto* begin = reinterpret_cast<const std::uint8_t*>(file.data()) + span.offset;
    auto metadata = MXF::SDK::Metadata::PartitionMetadata::Parse({begin, static_cast<std::size_t>(span.length)},
                                                                 AS11Dictionary());

    SXMPMeta packet;
    packet.WriteText(kAS11CoreNS, "as11c:programmeTitle", "Exported <Title> & more");
    packet.WriteText(kAS11UKDPPNS, "as11u:pictureRatio", "14:9");
    packet.WriteText(kAS11UKDPPNS, "as11u:copyrightYear", "2031");
    packet.AppendItem(kAS11UKDPPNS, "as11u:distributor", kXMP_PropArrayIsOrdered, "A");
    packet.AppendItem(kAS11UKDPPNS, "as11u:distributor", kXMP_PropArrayIsOrdered, "B");
    AddMarkerTrack(packet, "Markers", {{1, 2}, {4, 3}});
    // 12/25 second matches the twelve frames of the fixture at 25 frames per second.
    ApplyPacketToHeaderMetadata(metadata, Serialize(packet), MXF::SDK::Templates::Rational<std::int64_t>(12, 25));

    // The new metadata over the old, the rest of the HeaderByteCount span as one fill item.
    const std::vector<std::uint8_t> bytes = metadata->serialize(true, 0, true);
    // Checked before the subtraction below, which is unsigned and would wrap if the new metadata
    // were larger than the span. At least 17 bytes must remain for the fill item.
    ASSERT_GE(span.length, bytes.size() + 17);
    const fx::Bytes fill = fx::fillItem(span.length - bytes.size(), 4, o.fillKeyVersion);
    // Each replacement swaps a range for one of equal length, so everything behind the span keeps
    // its offset. With a span of 1000 bytes and 700 bytes of metadata, the fill takes 300.
    file.replace(span.offset, bytes.size(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
    file.replace(span.offset + bytes.size(), fill.size(), reinterpret_cast<const char*>(fill.view().data()),
                 fill.size());
    ASSERT_EQ(file.size(), layout.fileSize);

    mxfxmp::test::ScratchDir dir;
    mxfxmp::test::writeFile(dir / "exported.mxf", file);
    int status = -1;
    const std::string out = RunMediainfo(dir / "exported.mxf", &status);
    // Stops here when mediainfo could not run or failed, since the searches below would then only
    // report missing tags.
    ASSERT_EQ(status, 0);
    EXPECT_NE(out.find(Tag("ProgrammeTitle", "Exported &lt;Title&gt; &amp; more")), std::string::npos) << out;
    EXPECT_NE(out.find(Tag("PictureRatio", "14:9")), std::string::npos);
    EXPECT_NE(out.find(Tag("CopyrightYear", "2031")), std::string::npos);
    // The two ordered array items come back as one joined text, which also proves their order.
    EXPECT_NE(out.find(Tag("Distributor", "A; B")), std::string::npos);
    EXPECT_NE(out.find(Tag("PrimaryAudioLanguage", "eng")), std::string::npos) << "an absent language stays";
    // The packet sets neither this total nor the next one; both have to follow from the two
    // markers.
    EXPECT_NE(out.find(Tag("TotalNumberOfParts", "2")), std::string::npos);
    EXPECT_NE(out.find(Tag("PartTotal", "2")), std::string::npos);
    // Parts as start + duration at the 10:00:00:00 start timecode: frames 1-2 and 4-6.
    EXPECT_NE(out.find(Tag("_1", "10:00:00:01 + 00:00:00:02 = 10:00:00:03")), std::string::npos) << out;
    // The end is exclusive: start 4 plus duration 3 gives frame 7.
    EXPECT_NE(out.find(Tag("_2", "10:00:00:04 + 00:00:00:03 = 10:00:00:07")), std::string::npos);
    EXPECT_EQ(out.find("<_3>"), std::string::npos) << "the old third part is gone";
}

} // namespace
} // namespace XMP_PLUGIN
