// `read --json`: how a packet's properties become one JSON object.

#include "host/JsonText.hpp"
#include "host/PacketListing.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <gtest/gtest.h>

namespace mxfxmp::host {
namespace {

std::string Packet(const std::string& body)
{
    return "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
           "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
           " xmlns:as11u='http://www.amwa.tv/mxf/as/11/ukdpp/'>" +
           body + "</rdf:Description></rdf:RDF>";
}

TEST(PacketListing, SimpleArraysStructsAndQualifiers)
{
    const std::string json = PacketToJson(Packet(
        "<dc:format>application/mxf</dc:format>"
        "<as11u:distributor><rdf:Seq><rdf:li>A</rdf:li><rdf:li></rdf:li><rdf:li>B</rdf:li></rdf:Seq></as11u:distributor>"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>T</rdf:li></rdf:Alt></dc:title>"
        "<as11u:s rdf:parseType='Resource'><as11u:f>v</as11u:f></as11u:s>"));
    EXPECT_EQ(json, "{\n"
                    "  \"dc:format\": \"application/mxf\",\n"
                    "  \"as11u:distributor\": [\n    \"A\",\n    \"\",\n    \"B\"\n  ],\n"
                    "  \"dc:title\": [\n    \"T\"\n  ],\n"
                    "  \"as11u:s/as11u:f\": \"v\"\n"
                    "}\n");
}

TEST(PacketListing, TextsAreEscapedForJson)
{
    const std::string json = PacketToJson(Packet("<dc:format>a\"b\\c\td&lt;é🎬\nz</dc:format>"));
    EXPECT_EQ(json, "{\n  \"dc:format\": \"a\\\"b\\\\c\\td<é🎬\\nz\"\n}\n");
    std::string out;
    AppendJsonString(out, std::string("\x01\x1f\x7f", 3)); // XML cannot carry these; JSON can
    EXPECT_EQ(out, "\"\\u0001\\u001f\x7f\"");
}

TEST(PacketListing, EmptyPacketIsAnEmptyObjectAndGarbageIsAnError)
{
    EXPECT_EQ(PacketToJson(""), "{}\n");
    EXPECT_THROW(PacketToJson("<rdf:RDF"), XMP_Error);
}

} // namespace
} // namespace mxfxmp::host
