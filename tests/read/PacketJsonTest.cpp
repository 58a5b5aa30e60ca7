// `read --json`: how a packet's properties become one typed JSON object.

#include "host/PacketJson.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <gtest/gtest.h>

namespace mxfxmp::host {
namespace {

std::string Packet(const std::string& body)
{
    return "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
           "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
           " xmlns:as11c='http://www.amwa.tv/mxf/as/11/core/'"
           " xmlns:as11u='http://www.amwa.tv/mxf/as/11/ukdpp/'>" +
           body + "</rdf:Description></rdf:RDF>";
}

std::string Element(const std::string& name, const std::string& value)
{
    return "<" + name + ">" + value + "</" + name + ">";
}

// Each mapped kind gets its JSON type; a value that does not read as its kind (a sidecar may
// hold anything) stays text rather than being lost or invented.
TEST(PacketJson, MappedPropertiesAreTypedByTheirKind)
{
    struct Case {
        const char* property;
        const char* text;
        Json expected;
    };
    const Case cases[] = {
        {"as11c:audioTrackLayout", "4", 4},
        {"as11u:totalNoOfParts", "65535", 65535},
        {"as11u:programmeDuration", "-5", -5},
        {"as11u:copyrightYear", "2019", 2019},
        {"as11c:closedCaptionsPresent", "True", true},
        {"as11u:threeD", "false", false},
        {"as11u:pictureRatio", "16:9", "16/9"},
        {"as11u:completionDate", "2019-11-28", "2019-11-28"},
        {"as11c:shimVersion", "1.1", "1.1"},
        {"as11c:programmeTitle", "42", "42"},
        {"dc:format", "7", "7"}, // not mapped: text
        {"as11c:closedCaptionsType", "abc", "abc"},
        {"as11u:signingPresent", "99999999999999999999", "99999999999999999999"},
        {"as11u:productPlacement", "maybe", "maybe"},
        {"as11u:pictureRatio", "wide", "wide"},
    };
    for (const auto& c : cases) {
        const Json json = PacketProperties(Packet(Element(c.property, c.text)));
        ASSERT_TRUE(json.contains(c.property)) << c.property;
        EXPECT_EQ(json[c.property], c.expected) << c.property << " = " << c.text;
        EXPECT_EQ(json[c.property].type(), c.expected.type()) << c.property << " = " << c.text;
    }
}

TEST(PacketJson, ListsLanguageAlternativesStructsAndQualifiers)
{
    const Json json = PacketProperties(Packet(
        "<as11u:distributor><rdf:Seq><rdf:li>A</rdf:li><rdf:li></rdf:li><rdf:li>B</rdf:li></rdf:Seq></as11u:distributor>"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>T</rdf:li><rdf:li xml:lang='fr'>Titre</rdf:li></rdf:Alt></dc:title>"
        "<dc:subject><rdf:Bag><rdf:li>x</rdf:li></rdf:Bag></dc:subject>"
        "<as11u:s rdf:parseType='Resource'><as11u:f>v</as11u:f></as11u:s>"
        "<as11u:tracks><rdf:Seq><rdf:li rdf:parseType='Resource'><as11u:name>M</as11u:name>"
        "<as11u:marks><rdf:Seq><rdf:li>1</rdf:li><rdf:li>2</rdf:li></rdf:Seq></as11u:marks></rdf:li></rdf:Seq></as11u:tracks>"
        "<dc:source><rdf:Description><rdf:value>src</rdf:value><as11u:q>qualifier</as11u:q></rdf:Description></dc:source>"));
    EXPECT_EQ(json["as11u:distributor"], Json::parse(R"(["A", "", "B"])"));
    EXPECT_EQ(json["dc:title"], "T");
    EXPECT_EQ(json["dc:title-fr"], "Titre");
    EXPECT_EQ(json["dc:subject"], Json::parse(R"(["x"])"));
    EXPECT_EQ(json["as11u:s"], Json::parse(R"({"as11u:f": "v"})"));
    EXPECT_EQ(json["as11u:tracks"], Json::parse(R"([{"as11u:name": "M", "as11u:marks": ["1", "2"]}])"));
    EXPECT_EQ(json["dc:source"], "src"); // its qualifier is left out
    // Document order is kept.
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"as11u:distributor", "dc:title", "dc:title-fr", "dc:subject", "as11u:s",
                                              "as11u:tracks", "dc:source"}));
}

TEST(PacketJson, FileObjectStartsWithItsSourceAndShape)
{
    const Json object = FileObject("dir/clip 1.mxf", JsonProvenance{"9.8.7", "mod.id", "9.8.7 Release GNU 12"},
                                   {"its AS-11 metadata could not be decoded"},
                                   Packet(Element("as11c:seriesTitle", "S")));
    const std::string text = JsonText(object);
    EXPECT_EQ(text.rfind("{\n  \"SourceFile\": \"dir/clip 1.mxf\",\n  \"JSONShape\": 1,\n  \"CreatingLibrary\": {", 0), 0u)
        << text;
    EXPECT_EQ(object["CreatingLibrary"], Json::parse(R"({"name": "mxfxmp", "version": "9.8.7", "plugin": "mod.id",
                                                          "pluginBuild": "9.8.7 Release GNU 12"})"));
    EXPECT_EQ(object["Warning"], "its AS-11 metadata could not be decoded");
    EXPECT_EQ(object["as11c:seriesTitle"], "S");
    EXPECT_EQ(JsonText(PacketProperties("")), "{}");
    EXPECT_THROW(PacketProperties("<rdf:RDF"), XMP_Error);
}

} // namespace
} // namespace mxfxmp::host
