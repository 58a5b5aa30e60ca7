// The rewrite of an embedded XML document from a packet: the document read into a packet, the
// packet changed as a user would, and the exact bytes the rewrite gives; refusals leave nothing.

#include "mapping/DocumentExport.hpp"
#include "mapping/DocumentImport.hpp"
#include "mapping/DocumentMap.hpp"
#include "mapping/XmlDocument.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "tests/mapping/DocumentSamples.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace XMP_PLUGIN;

// The document read into a fresh packet, as a read gives it.
SXMPMeta Read(const std::string& document)
{
    // std::get throws if the document does not parse, so a broken sample ends the test here and
    // never yields an empty packet.
    const XmlDocument doc = std::get<XmlDocument>(ParseXmlDocument(document));
    SXMPMeta packet;
    ImportDocument(doc, MapDocument(doc), packet);
    return packet;
}

// Runs one edit through the whole path: read, change, rewrite. When the rewrite finds nothing to
// do it returns no value, and the document itself stands for the result, so a case can compare
// whole texts either way.
std::string Rewritten(const std::string& document, const std::function<void(SXMPMeta&)>& edit)
{
    SXMPMeta packet = Read(document);
    edit(packet);
    const auto rewrite = RewriteDocument(document, packet);
    return rewrite ? rewrite->after : document;
}

// The namespace of the root property. It goes with each path as the schema, while the steps below
// the root name their own namespaces through the prefixes pg1, id and cd.
const char* const PG0 = "http://www.amwa.tv/projects/rules/01/block/DM_Programmes/";
const std::string kDomain = "pg0:Programmes_DM/pg1:Programmes_DomainSpecific_DM/";

// Built once and never changed. The tests read it into a fresh packet for each edit and also
// derive their expected texts from it.
const std::string kProgrammes = mxfxmp::test::ProgrammesSample();

// Changes the first occurrence only, so the searched text must be long enough to single out its
// place. A text that is not found is reported as a failure; otherwise the expected document would
// silently equal the input.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Guards against needless rewrites: reading and storing must agree on each value, or an untouched
// document would come back with changed bytes.
TEST(DocumentExport, TheReadPacketStoredBackChangesNothing)
{
    EXPECT_FALSE(RewriteDocument(kProgrammes, Read(kProgrammes)));
    // A packet without the document's property leaves it alone.
    EXPECT_FALSE(RewriteDocument(kProgrammes, SXMPMeta()));
}

TEST(DocumentExport, OnlyTheBytesOfWhatChangesAreRewritten)
{
    // The inner lambda captures by copy because it runs after this call has returned, when the
    // path and value parameters are gone.
    const auto set = [](const std::string& path, const std::string& value) {
        return [=](SXMPMeta& p) { p.WriteText(PG0, (kDomain + path).c_str(), value); };
    };
    const auto remove = [](const std::string& path) {
        return [=](SXMPMeta& p) { p.RemoveProperty(PG0, (kDomain + path).c_str()); };
    };
    // Each expected text is the sample with one stretch replaced, so comparing the whole strings
    // also proves that the comment, the blanks and the other elements keep their bytes.
    const struct {
        const char* what;
        std::function<void(SXMPMeta&)> edit;
        std::string expected;
    } cases[] = {
        {"a text, escaped", set("pg1:Title_2", "Fish & <Chips>"),
         Replace(kProgrammes, "Salt &amp; Pepper", "Fish &amp; &lt;Chips&gt;")},
        {"an optional element added at its place in the schema", set("pg1:Distributor", "D & D"),
         Replace(kProgrammes, "<pg1:Originator>Maker</pg1:Originator>",
                 "<pg1:Originator>Maker</pg1:Originator>\n    <pg1:Distributor>D &amp; D</pg1:Distributor>")},
        {"two added at one place, in the schema's order",
         [](SXMPMeta& p) {
             // Written in the reverse of the schema's order on purpose: Product_Placement must
             // still come first in the result, so the place of an added element follows the schema
             // and not the order of the writes.
             p.WriteText(PG0, (kDomain + "pg1:Textless_Elements_Exist").c_str(), "true");
             p.WriteText(PG0, (kDomain + "pg1:Product_Placement").c_str(), "false");
         },
         Replace(kProgrammes, "<pg1:Contact_Telephone_Number>0</pg1:Contact_Telephone_Number>",
                 "<pg1:Contact_Telephone_Number>0</pg1:Contact_Telephone_Number>\n    "
                 "<pg1:Product_Placement>false</pg1:Product_Placement>\n    "
                 "<pg1:Textless_Elements_Exist>true</pg1:Textless_Elements_Exist>")},
        {"an element of elements added, indented one step deeper",
         [](SXMPMeta& p) { p.WriteText(PG0, (kDomain + "pg1:Picture_Ratio/pg1:Full_Frame").c_str(), ""); },
         Replace(kProgrammes, "<pg1:Contact_Telephone_Number>0</pg1:Contact_Telephone_Number>",
                 "<pg1:Contact_Telephone_Number>0</pg1:Contact_Telephone_Number>\n    "
                 "<pg1:Picture_Ratio>\n      <pg1:Full_Frame/>\n    </pg1:Picture_Ratio>")},
        {"a choice changed: one empty element for another",
         [](SXMPMeta& p) {
             // The old alternative has to go before the new one is written, because the schema
             // allows only one of the two. The result puts Is_Three_D in the place of the removed
             // element.
             p.RemoveProperty(PG0, (kDomain + "pg1:Is_Not_Three_D").c_str());
             p.WriteText(PG0, (kDomain + "pg1:Is_Three_D/pg1:ThreeD_Type").c_str(), "Side by side");
         },
         Replace(kProgrammes, "\n    <pg1:Is_Not_Three_D/>",
                 "\n    <pg1:Is_Three_D>\n      <pg1:ThreeD_Type>Side by side</pg1:ThreeD_Type>\n    </pg1:Is_Three_D>")},
        {"an item appended to a list",
         [](SXMPMeta& p) {
             // XMP counts array items from 1 and the sample has one identifier, so [2] appends.
             // The item is made as an empty struct first, and its two fields are then written into
             // it.
             p.WriteText(PG0, "pg0:Programmes_DM/id:Identifiers/id:Identifier[2]", "", kXMP_PropValueIsStruct);
             p.WriteText(PG0, "pg0:Programmes_DM/id:Identifiers/id:Identifier[2]/id:Identifier_Value", "ISAN 1");
             p.WriteText(PG0, "pg0:Programmes_DM/id:Identifiers/id:Identifier[2]/id:Identifier_Type", "ISAN");
         },
         Replace(kProgrammes, "Production Number</id:Identifier_Type>\n    </id:Identifier>",
                 "Production Number</id:Identifier_Type>\n    </id:Identifier>\n    <id:Identifier>\n      "
                 "<id:Identifier_Value>ISAN 1</id:Identifier_Value>\n      <id:Identifier_Type>ISAN</id:Identifier_Type>\n"
                 "    </id:Identifier>")},
        {"an empty element given text", [](SXMPMeta& p) {
             // Read as an empty value; made a struct as a host would, replacing it.
             p.WriteText(PG0, "pg0:Programmes_DM/cd:Content_Details/cd:PSE_Test_Results", "",
                         kXMP_PropValueIsStruct | kXMP_DeleteExisting);
             // PSE_Test is built from the outside in: the ordered array, then its first item as a
             // struct, then the fields. In the document the array adds no level of its own; its
             // item becomes one PSE_Test element.
             p.WriteText(PG0, "pg0:Programmes_DM/cd:Content_Details/cd:PSE_Test_Results/cd:PSE_Test", "",
                         kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered);
             p.WriteText(PG0, "pg0:Programmes_DM/cd:Content_Details/cd:PSE_Test_Results/cd:PSE_Test[1]", "",
                         kXMP_PropValueIsStruct);
             p.WriteText(PG0, "pg0:Programmes_DM/cd:Content_Details/cd:PSE_Test_Results/cd:PSE_Test[1]/cd:Test_Device", "T");
             p.WriteText(PG0, "pg0:Programmes_DM/cd:Content_Details/cd:PSE_Test_Results/cd:PSE_Test[1]/cd:Test_Passed", "true");
         },
         Replace(kProgrammes, "<cd:PSE_Test_Results/>",
                 "<cd:PSE_Test_Results>\n      <cd:PSE_Test>\n        <cd:Test_Device>T</cd:Test_Device>\n        "
                 "<cd:Test_Passed>true</cd:Test_Passed>\n      </cd:PSE_Test>\n    </cd:PSE_Test_Results>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the unchanged sample, so the edits do not add up.
        EXPECT_EQ(Rewritten(kProgrammes, c.edit), c.expected);
    }
    // An optional element removed with the blanks of its line.
    const std::string withGenre =
        Replace(kProgrammes, "</pg1:Synopsis>", "</pg1:Synopsis>\n    <pg1:Genre>Drama</pg1:Genre>");
    // The genre was inserted together with a line break and four blanks. Getting the sample back
    // exactly shows that the removal takes those along and leaves no empty line.
    EXPECT_EQ(Rewritten(withGenre, remove("pg1:Genre")), kProgrammes);
}

TEST(DocumentExport, DefaultNamespacesAttributesAndLanguagesOfADocumentOfNoSchema)
{
    // A broadcaster's own document: default namespaces, attributes, a language, single quotes,
    // CR LF line ends.
    const std::string own = "<Delivery xmlns='urn:example:delivery' version='2' xml:lang='en-GB'>\r\n"
                            "  <Slot kind='prime'>20:00</Slot>\r\n"
                            "  <Note xmlns='urn:example:notes'>Keep</Note>\r\n"
                            "</Delivery>";
    const XmlDocument doc = std::get<XmlDocument>(ParseXmlDocument(own));
    // The elements stand in document order: 0 is Delivery, 1 is Slot and 2 is Note. The indexes
    // below depend on this.
    const DocumentMap map = MapDocument(doc);
    const std::string ns = "urn:example:delivery";
    SXMPMeta packet = Read(own);
    std::string value;
    // The language of an element is read as an xml:lang qualifier on its path, here on the root.
    ASSERT_TRUE(packet.ReadText(ns.c_str(), (map.rootPath + "/?xml:lang").c_str(), &value));
    EXPECT_EQ(value, "en-GB");
    const std::string slot = map.elements[1].path;
    // The map gives an attribute as a step to append to its element's path, so the test need not
    // know how an attribute is named in the packet.
    const std::string kind = slot + map.elements[1].attributes.at(0).step;
    ASSERT_TRUE(packet.ReadText(ns.c_str(), kind.c_str(), &value));
    EXPECT_EQ(value, "prime");

    packet.WriteText(ns.c_str(), kind.c_str(), "late 'n' loud");
    packet.WriteText(ns.c_str(), slot.c_str(), "23:30");
    packet.WriteText(ns.c_str(), (map.rootPath + "/?xml:lang").c_str(), "cy");
    std::string prefix;
    // The document uses a default namespace and so has no prefix to borrow. The path needs one all
    // the same, and the prefix registered for the namespace is asked for.
    ASSERT_TRUE(SXMPMeta::GetNamespacePrefix(ns.c_str(), &prefix));
    packet.WriteText(ns.c_str(), (map.rootPath + "/" + prefix + ":Extra").c_str(), "new");
    const auto rewrite = RewriteDocument(own, packet);
    ASSERT_TRUE(rewrite);
    // The attribute stands in single quotes, so the apostrophes in the new value must be escaped
    // or they would end it early. Extra needs neither a prefix nor a declaration, because the
    // default namespace of Delivery already covers it, and its line ends in CR LF like the others.
    EXPECT_EQ(rewrite->after, "<Delivery xmlns='urn:example:delivery' version='2' xml:lang='cy'>\r\n"
                              "  <Slot kind='late &apos;n&apos; loud'>23:30</Slot>\r\n"
                              "  <Note xmlns='urn:example:notes'>Keep</Note>\r\n"
                              "  <Extra>new</Extra>\r\n"
                              "</Delivery>");
    // The four are the attribute, the text of Slot, the language and the new element. Writes are
    // counted as separate changes even where two fall in the same element.
    EXPECT_EQ(rewrite->changes.size(), 4u);
}

TEST(DocumentExport, ChangesTheDocumentCannotTakeAreRefused)
{
    // Returns the message of the refusal, or "accepted" if nothing was thrown. The std::string
    // return type matters: it copies the message before the exception object is destroyed.
    const auto refusal = [](const std::string& document, const std::function<void(SXMPMeta&)>& edit) -> std::string {
        SXMPMeta packet = Read(document);
        edit(packet);
        try {
            RewriteDocument(document, packet);
        } catch (const XMP_Error& e) {
            EXPECT_EQ(e.GetID(), kXMPErr_BadValue);
            return e.GetErrMsg();
        }
        return "accepted";
    };
    // A refusal reads as path, value in quotes, then reason. A removed element has no value, hence
    // the empty quotes.
    EXPECT_EQ(refusal(kProgrammes, [](SXMPMeta& p) { p.RemoveProperty(PG0, (kDomain + "pg1:Synopsis").c_str()); }),
              kDomain + "pg1:Synopsis: \"\": a required element cannot be removed or left out");
    EXPECT_EQ(refusal(kProgrammes, [](SXMPMeta& p) { p.WriteText(PG0, (kDomain + "pg1:Copyright_Year").c_str(), "MMXXIV"); }),
              kDomain + "pg1:Copyright_Year: \"MMXXIV\": not a year YYYY");
    EXPECT_NE(refusal(kProgrammes, [](SXMPMeta& p) { p.WriteText(PG0, (kDomain + "pg1:Budget").c_str(), "1"); })
                  .find("has no place in Programmes_DomainSpecific_DM"),
              std::string::npos);
    // A form the document cannot keep: a qualifier of a list.
    EXPECT_NE(refusal(kProgrammes,
                      [](SXMPMeta& p) { p.WriteText(PG0, "pg0:Programmes_DM/id:Identifiers/id:Identifier/?id:note", "x"); })
                  .find("cannot hold"),
              std::string::npos);

    // At most 65,535 bytes.
    const std::string big = "<Big xmlns='urn:big'><Text>" + std::string(65000, 'a') + "</Text></Big>";
    // The original has 65,040 bytes and fits. The new text alone is 66,000 bytes, so the rewritten
    // document passes the limit wherever the rest of it stands.
    EXPECT_NE(refusal(big,
                      [&](SXMPMeta& p) {
                          // The document has no schema, so the path of its Text element is taken
                          // from a map and not spelled out.
                          const DocumentMap map = MapDocument(std::get<XmlDocument>(ParseXmlDocument(big)));
                          p.WriteText("urn:big", map.elements[1].path.c_str(), std::string(66000, 'b'));
                      })
                  .find("a text-based set holds at most 65535"),
              std::string::npos);
    // The rules apply to what changes: a document already at fault takes other changes.
    const std::string faulty = Replace(kProgrammes, "<pg1:Copyright_Year>2024", "<pg1:Copyright_Year>24");
    // The year "24" breaks its rule before and after the edit, so it is not counted against the
    // new title.
    EXPECT_EQ(refusal(faulty, [](SXMPMeta& p) { p.WriteText(PG0, (kDomain + "pg1:Title_1").c_str(), "New"); }),
              "accepted");
}

} // namespace
