// The edits of `mxfxmp set`: argument forms, their errors, and what they do to a packet.
#include "host/HostError.hpp"
#include "host/PacketEdits.hpp"
#include "mapping/SegmentationPlan.hpp"
#include "sdk/xmp/temporal/XMPDocOpsTemporal.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace mxfxmp::host {
namespace {

// Namespace URIs of the as11c and as11u prefixes; the packet calls below take the URI together
// with the prefixed name.
constexpr const char* kCore = "http://www.amwa.tv/mxf/as/11/core/";
constexpr const char* kUKDPP = "http://www.amwa.tv/mxf/as/11/ukdpp/";

TEST(PacketEdits, ArgumentFormsAndTheirErrors)
{
    // The first equals sign ends the name, so later ones, and the spaces around them, belong to
    // the value.
    const auto set = ParseAssignment("as11c:programmeTitle=A = B");
    EXPECT_EQ(set.kind, PropertyEdit::Kind::Set);
    EXPECT_EQ(set.name, "as11c:programmeTitle");
    EXPECT_EQ(set.value, "A = B");
    // The brackets choose AppendItem and are not part of the stored name.
    const auto item = ParseAssignment("as11u:distributor[]=BBC");
    EXPECT_EQ(item.kind, PropertyEdit::Kind::AppendItem);
    EXPECT_EQ(item.name, "as11u:distributor");
    // An empty value is a valid assignment; only a missing equals sign is an error.
    EXPECT_EQ(ParseAssignment("as11c:seriesTitle=").value, "");

    // In turn: no equals sign, no name, no prefix, an empty prefix, a prefix starting with a
    // digit, one starting with the reserved letters xml, and two paths whose second step is
    // malformed, by a leading digit or by a missing prefix.
    for (const char* bad : {"as11c:programmeTitle", "=x", "title=x", ":x=y", "9z:title=x", "xmlz:title=x",
                            "pg0:Programmes_DM/9x:y=1", "zz:a/b=1"}) {
        EXPECT_THROW(ParseAssignment(bad), HostError) << bad;
    }
    // A prefix the XMP core does not know is left for each file's packet to declare.
    EXPECT_EQ(ParseAssignment("zz:title=x").name, "zz:title");
    const auto part = ParsePart("150+200");
    EXPECT_EQ(part.startFrame, 150);
    EXPECT_EQ(part.durationFrames, 200);
    // Both numbers are required, unsigned and whole. The last start has 20 digits, more than a
    // signed 64-bit integer can hold.
    for (const char* bad : {"150", "+5", "5+", "-1+5", "1.5+2", "a+b", "99999999999999999999+1"}) {
        EXPECT_THROW(ParsePart(bad), HostError) << bad;
    }
    PacketEdits edits;
    // Stores the rate in the caller's edits instead of returning it.
    ParsePartRate("30000/1001", edits);
    EXPECT_EQ(edits.partRateNumerator, 30000);
    EXPECT_EQ(edits.partRateDenominator, 1001);
    // Covers zero on either side, a sign, text, a missing denominator, and a denominator too large
    // for 32 bits.
    for (const char* bad : {"0", "25/0", "-25", "x", "25/", "1/99999999999"}) {
        EXPECT_THROW(ParsePartRate(bad, edits), HostError) << bad;
    }
}

TEST(PacketEdits, TextsArraysAndRemovals)
{
    // The packet starts with one value for every kind of edit below, so each change line has an
    // old value to show.
    SXMPMeta packet;
    packet.WriteText(kCore, "as11c:programmeTitle", "Old");
    packet.AppendItem(kUKDPP, "as11u:distributor", 0x400, "Old distributor");
    packet.WriteText(kUKDPP, "as11u:genre", "Drama");
    packet.WriteText("http://purl.org/dc/elements/1.1/", "dc:format", "application/mxf");

    PacketEdits edits;
    edits.properties = {ParseAssignment("as11c:programmeTitle=New"), ParseAssignment("as11u:distributor[]=BBC"),
                        ParseAssignment("as11u:distributor[]=ITV")};
    // The assignment is parsed only to obtain a checked name; changing the kind afterwards makes
    // it a removal, and the empty value is just there to satisfy the parser.
    PropertyEdit removal = ParseAssignment("as11u:genre=");
    removal.kind = PropertyEdit::Kind::Remove;
    edits.properties.push_back(removal);
    PropertyEdit sidecarOnly = ParseAssignment("dc:format=");
    sidecarOnly.kind = PropertyEdit::Kind::Remove;
    edits.properties.push_back(sidecarOnly);
    // The edits are applied to the packet in place, and the returned lines describe them in the
    // order they were given.
    const auto changes = ApplyEdits(edits, packet);

    std::string text;
    ASSERT_TRUE(packet.ReadText(kCore, "as11c:programmeTitle", &text));
    EXPECT_EQ(text, "New");
    // The first appended item replaces the old array and the next one adds to it: one old item and
    // two appends leave two items, not three.
    ASSERT_EQ(packet.ArrayItemCount(kUKDPP, "as11u:distributor"), 2);
    // Array items are counted from 1, so 2 is the last one.
    packet.ReadArrayItem(kUKDPP, "as11u:distributor", 2, &text);
    EXPECT_EQ(text, "ITV");
    // An AS-11 property is removed from the file by an empty value (absent would leave the item);
    // any other property simply goes.
    ASSERT_TRUE(packet.ReadText(kUKDPP, "as11u:genre", &text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(packet.DoesPropertyExist("http://purl.org/dc/elements/1.1/", "dc:format"));
    // The items given one after another are one change.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0], "as11c:programmeTitle: \"Old\" -> \"New\"");
    EXPECT_EQ(changes[1], "as11u:distributor: [\"Old distributor\"] -> [\"BBC\", \"ITV\"]");
    // Reported as removed although the packet still holds the property with an empty value, while
    // the line below says absent for a property that is really gone.
    EXPECT_EQ(changes[2], "as11u:genre: \"Drama\" -> (removed)");
    EXPECT_EQ(changes[3], "dc:format: \"application/mxf\" -> (absent)");
}

// A broadcaster's document's prefix resolves in the packet that declares it, in any step of a
// path; a packet that does not is bad usage, told before anything changes.
TEST(PacketEdits, APrefixOnlyAPacketDeclaresResolvesInThatPacket)
{
    constexpr const char* kHouse = "urn:example:house";
    SXMPMeta packet;
    // Both prefixes are declared only inside this packet, so ParseAssignment cannot resolve them
    // and leaves that to ApplyEdits.
    packet.ParsePacket(R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:zz="urn:example:house" xmlns:q="urn:example:q">
<zz:Delivery rdf:parseType="Resource"><zz:Rating>TV-PG</zz:Rating><q:Extra>1</q:Extra></zz:Delivery>
</rdf:Description></rdf:RDF></x:xmpmeta>)");
    PacketEdits edits;
    // The first two change existing fields, one of them under a second prefix inside the zz
    // structure; the third creates a property.
    edits.properties = {ParseAssignment("zz:Delivery/zz:Rating=TV-14"), ParseAssignment("zz:Delivery/q:Extra=2"),
                        ParseAssignment("zz:Added=yes")};
    const auto lines = ApplyEdits(edits, packet);
    EXPECT_EQ(lines.front(), "zz:Delivery/zz:Rating: \"TV-PG\" -> \"TV-14\"");
    std::string value;
    ASSERT_TRUE(packet.ReadText(kHouse, "zz:Delivery/zz:Rating", &value));
    EXPECT_EQ(value, "TV-14");
    // The URI passed is that of the path's first step; the q step is resolved by its own prefix.
    ASSERT_TRUE(packet.ReadText(kHouse, "zz:Delivery/q:Extra", &value));
    EXPECT_EQ(value, "2");
    ASSERT_TRUE(packet.ReadText(kHouse, "zz:Added", &value));

    // The unknown prefix stands once in the first step and once in a later one, so both places are
    // checked.
    for (const char* name : {"zy:Delivery=1", "zz:Delivery/qq:Extra=1"}) {
        // Copied after the edits above, which is why the message expected below lists zz:Added as
        // well.
        SXMPMeta other = packet;
        PacketEdits asked;
        // A valid edit comes first on purpose: if edits were applied as they are met, the title
        // would already be set when the second one fails.
        asked.properties = {ParseAssignment("as11c:programmeTitle=Kept"), ParseAssignment(name)};
        try {
            (void)ApplyEdits(asked, other);
            ADD_FAILURE() << name;
        } catch (const HostError& error) {
            EXPECT_TRUE(error.BadUsage()) << name;
            EXPECT_NE(error.Why().find("unknown namespace prefix"), std::string::npos) << error.Why();
            // Lists only top-level names; the fields inside zz:Delivery do not appear.
            EXPECT_NE(error.Why().find("(this file's own names: zz:Added zz:Delivery)"), std::string::npos) << error.Why();
        }
        EXPECT_FALSE(other.DoesPropertyExist(kCore, "as11c:programmeTitle")) << name;
    }
}

TEST(PacketEdits, PartsReplaceOnlyTheSegmentationMarkers)
{
    SXMPMeta packet;
    {
        // The track reaches the packet only through StoreXMP, and the block ends this object's
        // life so that the check below has to read the packet afresh.
        orvtemporalxmp::XMPDocOpsTemporal ops;
        auto& track = ops.AddTrack("Markers");
        track.frameRateNumerator = 25;
        orvtemporalxmp::XMPTemporalMetadataInfo chapter;
        // Seven ticks, not frames: less than one frame at 25 per second, so the chapter sorts
        // between the two new parts.
        chapter.startTime = 7;
        chapter.SetMarkerField(orvtemporalxmp::kMarkerFieldType, "Chapter");
        track.AddMarker(chapter);
        orvtemporalxmp::XMPTemporalMetadataInfo old;
        old.SetMarkerField(orvtemporalxmp::kMarkerFieldType, "Segmentation");
        track.AddMarker(old);
        ops.StoreXMP(packet);
    }
    PacketEdits edits;
    edits.parts = {ParsePart("0+100"), ParsePart("150+200")};
    // Removes the earlier segmentation markers before the parts are added; markers of another type
    // stay.
    edits.replaceParts = true;
    ApplyEdits(edits, packet);

    orvtemporalxmp::XMPDocOpsTemporal ops;
    ops.OpenXMP(packet);
    ASSERT_EQ(ops.TrackCount(), 1u);
    const auto& track = *ops.TrackListIteratorBegin();
    std::vector<std::pair<std::string, std::int64_t>> markers;
    for (auto it = track.MarkerListIteratorBegin(); it != track.MarkerListIteratorEnd(); ++it)
        markers.emplace_back(*it->second.GetMarkerFieldPtr(orvtemporalxmp::kMarkerFieldType), it->second.startTime);
    // Ticks in one frame at the track's rate of 25. The second part starts at frame 150, so its
    // marker is expected at 150 times this.
    const std::int64_t frame = XMP_PLUGIN::kMarkerTicksPerSecond / 25;
    const std::vector<std::pair<std::string, std::int64_t>> expected = {
        {"Segmentation", 0}, {"Chapter", 7}, {"Segmentation", 150 * frame}};
    EXPECT_EQ(markers, expected);

    // Clearing the parts leaves one unmarked part at the start: the whole programme.
    PacketEdits clear;
    // Replacing with an empty list of parts is how the segmentation is cleared.
    clear.replaceParts = true;
    ApplyEdits(clear, packet);
    orvtemporalxmp::XMPDocOpsTemporal cleared;
    cleared.OpenXMP(packet);
    const auto& one = *cleared.TrackListIteratorBegin();
    // The duration is compared as well this time, because a start of 0 alone would not tell the
    // whole programme from a first part of 100 frames.
    std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> left;
    for (auto it = one.MarkerListIteratorBegin(); it != one.MarkerListIteratorEnd(); ++it)
        left.emplace_back(*it->second.GetMarkerFieldPtr(orvtemporalxmp::kMarkerFieldType), it->second.startTime,
                          it->second.duration);
    const std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> whole = {{"Segmentation", 0, 0},
                                                                                    {"Chapter", 7, 0}};
    EXPECT_EQ(left, whole);
}

} // namespace
} // namespace mxfxmp::host
