// Tracks and markers: written into a packet, serialised, parsed and read back; the packet form
// a person or another tool writes by hand; and the errors for markers in a wrong form.

#include "sdk/xmp/SXMPMeta.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"
#include "sdk/xmp/temporal/XMPDocOpsTemporal.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orvtemporalxmp;

// Times in these tests are whole multiples of this tick count, so dividing a start by it gives the
// frame number back exactly: 150 * kFrame25 / kFrame25 is 150.
constexpr std::int64_t kFrame25 = kTicksPerSecond / 25;

// Takes start and duration in frames of 1/25 second, whatever rate the track gets later. A null
// type leaves the type field unset.
XMPTemporalMetadataInfo marker(std::int64_t startFrame, std::int64_t durationFrames, const char* type)
{
    XMPTemporalMetadataInfo m;
    m.startTime = startFrame * kFrame25;
    m.duration = durationFrames * kFrame25;
    if (type)
        m.SetMarkerField(kMarkerFieldType, type);
    return m;
}

// Goes through the serialised text, so what the caller compares afterwards has passed both the
// writer and the parser and shares no in-memory state with the source.
SXMPMeta reparse(const SXMPMeta& meta)
{
    std::string packet;
    meta.SerializePacket(&packet, kXMP_OmitPacketWrapper | kXMP_UseCompactFormat);
    SXMPMeta back;
    back.ParsePacket(packet);
    return back;
}

TEST(XMPTemporal, TracksAndMarkersSurviveAPacketRoundTripInStartOrder)
{
    XMPDocOpsTemporal doc;
    XMPTrack& markers = doc.AddTrack("Markers");
    markers.frameRateNumerator = 25;
    markers.frameRateDenominator = 1;
    // Markers go in at frames 150, 0 and 75, so reading them back as 0, 75, 150 shows ordering by
    // start time rather than by insertion.
    markers.AddMarker(marker(150, 200, "Segmentation"));
    markers.AddMarker(marker(0, 100, "Segmentation"));
    auto chapter = marker(75, 0, "Chapter");
    // The ampersand and angle brackets are reserved in XML; unless they are escaped on writing and
    // restored on parsing, the track comparison below fails.
    chapter.SetMarkerField(0, "Half time & <more>");
    chapter.cuePointParams.push_back({"key", "value"});
    markers.AddMarker(chapter);
    XMPTrack& other = doc.AddTrack("Other");
    other.frameRateNumerator = 30000;
    other.frameRateDenominator = 1001;
    other.AddMarker(marker(10, 0, "Segmentation"));

    SXMPMeta meta;
    // A property outside the tracks, checked at the end to show that storing tracks twice leaves
    // it in place.
    meta.WriteText(xmp_ns::kDC, "dc:identifier", "urn:x");
    doc.StoreXMP(meta);
    const SXMPMeta back = reparse(meta);

    XMPDocOpsTemporal read;
    read.OpenXMP(back, "", 0);
    // Fatal on a mismatch, because the iterator is dereferenced next and then advanced to a second
    // track.
    ASSERT_EQ(read.TrackCount(), 2u);
    auto t = read.TrackListIteratorBegin();
    std::string name;
    t->GetTrackName(&name);
    EXPECT_EQ(name, "Markers");
    EXPECT_EQ(t->frameRateNumerator, 25);
    EXPECT_EQ(t->frameRateDenominator, 1);
    std::vector<std::int64_t> starts;
    // The map key repeats the marker's own start time; the two must agree after reading.
    for (auto m = t->MarkerListIteratorBegin(); m != t->MarkerListIteratorEnd(); ++m) {
        EXPECT_EQ(m->first, m->second.startTime);
        starts.push_back(m->first / kFrame25);
    }
    EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 75, 150}));
    // Covers what is not checked singly, such as the chapter's escaped text and its cue point
    // parameter.
    EXPECT_TRUE(*t == *doc.TrackListIteratorBegin()) << "every field, cue point and time survives";
    ++t;
    EXPECT_EQ(t->TrackName(), "Other");
    EXPECT_EQ(t->frameRateDenominator, 1001);

    // Storing again replaces the old tracks instead of adding to them.
    doc.ClearTracks();
    doc.AddTrack("Only");
    doc.StoreXMP(meta);
    // This object still holds the two tracks read earlier, so a count of one also shows that
    // opening discards earlier contents.
    read.OpenXMP(&meta);
    ASSERT_EQ(read.TrackCount(), 1u);
    EXPECT_EQ(read.TrackListIteratorBegin()->TrackName(), "Only");
    std::string id;
    EXPECT_TRUE(meta.ReadText(xmp_ns::kDC, "dc:identifier", &id)) << "other properties stay";
}

TEST(XMPTemporal, HandWrittenPacketFormIsRead)
{
    // The two markers use equivalent RDF spellings: child elements under parseType Resource, and
    // attributes on a nested Description. The later start is listed first and has no duration, so
    // ordering and the default are tested too.
    const std::string packet = R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
 <rdf:Description rdf:about="" xmlns:t="http://ns.brimtarn.velto/xmp/temporal/">
  <t:tracks><rdf:Seq><rdf:li rdf:parseType="Resource">
   <t:name>Markers</t:name>
   <t:frameRateNumerator>25</t:frameRateNumerator>
   <t:frameRateDenominator>1</t:frameRateDenominator>
   <t:markers><rdf:Seq>
    <rdf:li rdf:parseType="Resource"><t:start>2540160000</t:start><t:field7>Segmentation</t:field7></rdf:li>
    <rdf:li><rdf:Description t:start="0" t:duration="10160640000" t:field7="Segmentation"/></rdf:li>
   </rdf:Seq></t:markers>
  </rdf:li></rdf:Seq></t:tracks>
 </rdf:Description>
</rdf:RDF>)";
    SXMPMeta meta;
    meta.ParsePacket(packet);
    XMPDocOpsTemporal doc;
    doc.OpenXMP(meta, "", 0);
    ASSERT_EQ(doc.TrackCount(), 1u);
    const XMPTrack& track = *doc.TrackListIteratorBegin();
    ASSERT_EQ(track.MarkerCount(), 2u);
    auto m = track.MarkerListIteratorBegin();
    EXPECT_EQ(m->first, 0);
    // This value exceeds 32 bits, and the start 2540160000 exceeds a signed 32-bit integer, so
    // narrower parsing would show up here.
    EXPECT_EQ(m->second.duration, 10160640000);
    ++m;
    EXPECT_EQ(m->first, 2540160000);
    EXPECT_EQ(m->second.duration, 0) << "a marker without duration";
    // Must stop the test on null, since the next line dereferences the pointer.
    ASSERT_NE(m->second.GetMarkerFieldPtr(kMarkerFieldType), nullptr);
    EXPECT_EQ(*m->second.GetMarkerFieldPtr(kMarkerFieldType), "Segmentation");
    EXPECT_EQ(m->second.GetMarkerFieldPtr(3), nullptr);
}

// Missing tracks are a valid empty state, unlike the malformed ones in the next test, which throw.
TEST(XMPTemporal, APacketWithoutTracksHasNone)
{
    SXMPMeta meta;
    meta.WriteText(xmp_ns::kDC, "dc:identifier", "urn:x");
    XMPDocOpsTemporal doc;
    doc.OpenXMP(meta, "", 0);
    EXPECT_EQ(doc.TrackCount(), 0u);
}

TEST(XMPTemporal, MarkersInAWrongFormAreTemporalErrors)
{
    // Each body is well-formed XML, so the fault lies in the temporal content. The frame rate has
    // twenty digits and exceeds even a signed 64-bit integer, whose maximum is
    // 9223372036854775807.
    const char* tracks[] = {
        // start missing
        "<t:tracks><rdf:Seq><rdf:li rdf:parseType='Resource'><t:name>Markers</t:name><t:markers><rdf:Seq>"
        "<rdf:li rdf:parseType='Resource'><t:duration>5</t:duration></rdf:li></rdf:Seq></t:markers></rdf:li></rdf:Seq></t:tracks>",
        // start not a number
        "<t:tracks><rdf:Seq><rdf:li rdf:parseType='Resource'><t:markers><rdf:Seq>"
        "<rdf:li rdf:parseType='Resource'><t:start>ten</t:start></rdf:li></rdf:Seq></t:markers></rdf:li></rdf:Seq></t:tracks>",
        // frame rate out of range
        "<t:tracks><rdf:Seq><rdf:li rdf:parseType='Resource'><t:frameRateNumerator>99999999999999999999</t:frameRateNumerator>"
        "</rdf:li></rdf:Seq></t:tracks>",
        // tracks is not an array
        "<t:tracks>Markers</t:tracks>",
    };
    for (const char* body : tracks) {
        const std::string packet = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                                   "rdf:about='' xmlns:t='http://ns.brimtarn.velto/xmp/temporal/'>" +
                                   std::string(body) + "</rdf:Description></rdf:RDF>";
        SXMPMeta meta;
        // Parsing stays outside the expectation, so an exception thrown here fails the test
        // instead of passing for the expected error.
        meta.ParsePacket(packet);
        XMPDocOpsTemporal doc;
        EXPECT_THROW(doc.OpenXMP(meta, "", 0), TemporalError) << body;
    }
}

} // namespace
