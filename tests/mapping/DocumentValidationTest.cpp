// The embedded XML documents: parsing with byte ranges, refusals, and the schema rules.

#include "mapping/DocumentValidation.hpp"
#include "mapping/XmlDocument.hpp"
#include "tests/mapping/DocumentSamples.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace XMP_PLUGIN;
namespace fs = std::filesystem;

// The order matters: the namespace test picks the first and the third by index for their prefixed
// and default namespaces.
const char* const kInteropDocuments[] = {
    "x2_avci100_1080i25_2parts.embedded.xml",
    "x6_promo_avci100_1080i25.embedded.xml",
    "x7_d10_sd_2parts.embedded.xml",
    "x9_avc_high422_1080i2997_2parts.embedded.xml",
};

// For documents that must parse. On an error the cause is recorded first; std::get then throws,
// which ends the test with that cause already in the report.
XmlDocument Parse(const std::string& bytes)
{
    auto parsed = ParseXmlDocument(bytes);
    if (auto* error = std::get_if<XmlParseError>(&parsed)) ADD_FAILURE() << error->describe();
    return std::get<XmlDocument>(std::move(parsed));
}

// Extra elements land behind the contact details, so one that the schema puts earlier, such as
// Genre, is out of order there.
std::string Programmes(const std::string& domainExtra = "", const std::string& title1 = "Series")
{
    return mxfxmp::test::ProgrammesSample(domainExtra, title1);
}

// Replaces the first occurrence only. A text that is not found fails the test, since the document
// would otherwise stay valid and the case would check nothing.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string Repeat(const std::string& unit, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

TEST(XmlDocument, InteropDocumentsParseWithTheRangesOfTheirBytes)
{
    MXFXMP_REQUIRE_INTEROP_X();
    for (const char* name : kInteropDocuments) {
        SCOPED_TRACE(name);
        const std::string bytes = mxfxmp::test::readFile(mxfxmp::test::interopXDir() / name);
        const XmlDocument doc = Parse(bytes);
        ASSERT_FALSE(doc.elements.empty());
        for (std::size_t i = 0; i < doc.elements.size(); ++i) {
            const XmlElement& e = doc.elements[i];
            // The ranges are positions in the original bytes, and a rewrite depends on them. So
            // the raw text is compared with the name: it must start at the opening bracket and run
            // to the end of the closing tag.
            const std::string_view whole = doc.raw(e.whole());
            ASSERT_EQ(whole.substr(0, 1 + e.name.qualified().size()), "<" + e.name.qualified());
            if (e.selfClosing) {
                EXPECT_EQ(whole.substr(whole.size() - 2), "/>");
            } else {
                // Compared exactly, so these documents may have no blank inside an end tag.
                EXPECT_EQ(doc.raw(e.endTag), "</" + e.name.qualified() + ">");
                // A leaf's text is its content, as the bytes hold it once decoded.
                if (e.children.empty() && doc.raw(e.content).find('&') == std::string_view::npos) {
                    EXPECT_EQ(doc.raw(e.content), e.text);
                }
            }
        }
        EXPECT_EQ(doc.root().name.local.substr(doc.root().name.local.size() - 3), "_DM");
    }
}

TEST(XmlDocument, DefaultNamespacesAndPrefixesAreTold)
{
    MXFXMP_REQUIRE_INTEROP_X();
    const XmlDocument x7 = Parse(mxfxmp::test::readFile(mxfxmp::test::interopXDir() / kInteropDocuments[2]));
    EXPECT_FALSE(x7.hasDeclaration);
    EXPECT_EQ(x7.root().name.ns, kDMProgrammesNS);
    EXPECT_EQ(x7.root().name.prefix, "");
    const XmlElement& identifiers = x7.elements[x7.root().children[0]];
    EXPECT_EQ(identifiers.name.ns, kDMIdentificationNS);
    // An empty prefix and no prefix are different answers: "" means the namespace is the default
    // one at this element, while nullopt means it is not declared there. Identifiers declares its
    // namespace itself, so the root, one level up, gets nullopt.
    EXPECT_EQ(x7.prefixInScope(x7.root().children[0], kDMIdentificationNS), "");
    EXPECT_EQ(x7.prefixInScope(0, kDMIdentificationNS), std::nullopt);

    const XmlDocument x2 = Parse(mxfxmp::test::readFile(mxfxmp::test::interopXDir() / kInteropDocuments[0]));
    EXPECT_TRUE(x2.hasDeclaration);
    EXPECT_EQ(x2.declaredEncoding, "UTF-8");
    EXPECT_EQ(x2.root().name.prefix, "pg0");
    // Asked at the last element, far from any declaration on the root, to show that the search
    // goes up through the ancestors.
    EXPECT_EQ(x2.prefixInScope(x2.elements.size() - 1, kDMContentDetailsNS), "cd");
    // The number in a path counts from 1 while children counts from 0, so child 1 is
    // Identifier[2].
    EXPECT_EQ(x2.path(x2.elements[x2.root().children[0]].children[1]), "/Programmes_DM/Identifiers/Identifier[2]");
}

TEST(XmlDocument, AttributesEntitiesAndBlanksKeepTheirBytes)
{
    const XmlDocument doc = Parse("<r xmlns='urn:a' xmlns:b='urn:b'>\n  <t xml:lang=\"en-GB\"  b:k = 'v &amp; w'>A &amp; B &lt;C&gt;</t><e/></r>");
    const XmlElement& t = doc.elements[1];
    EXPECT_EQ(t.text, "A & B <C>");
    EXPECT_EQ(doc.raw(t.content), "A &amp; B &lt;C&gt;");
    ASSERT_EQ(t.attributes.size(), 2u);
    // The xml prefix is bound to this namespace by the standard itself, so the document need not
    // declare it.
    EXPECT_EQ(t.attributes[0].name.ns, "http://www.w3.org/XML/1998/namespace");
    EXPECT_EQ(t.attributes[0].value, "en-GB");
    // The whole range of an attribute includes the blanks before it, so cutting that range out
    // leaves no gap in the tag.
    EXPECT_EQ(doc.raw(t.attributes[0].whole), " xml:lang=\"en-GB\"");
    EXPECT_EQ(t.attributes[1].name, (XmlName{"urn:b", "k", "b"}));
    EXPECT_EQ(t.attributes[1].value, "v & w");
    // The raw range covers what stands between the quotes, still escaped, whereas value is
    // decoded.
    EXPECT_EQ(doc.raw(t.attributes[1].raw), "v &amp; w");
    EXPECT_EQ(doc.raw(t.attributes[1].whole), "  b:k = 'v &amp; w'");
    EXPECT_TRUE(doc.elements[2].selfClosing);
    EXPECT_EQ(doc.raw(doc.elements[2].whole()), "<e/>");
    // Text is the element's own character data, here the line break and two blanks before t.
    // Blanks alone do not count as text, so hasText stays false and indentation is not taken for
    // content.
    EXPECT_EQ(doc.elements[0].text, "\n  ");
    EXPECT_FALSE(doc.elements[0].hasText);
}

TEST(XmlDocument, RefusesWhatIsNotAWellFormedDocumentOrExpandsAnything)
{
    // A DOCTYPE is refused whether it defines an entity inline or points to a file, so no document
    // can bring entities of its own. The last row nests 65 elements, one more than the limit.
    const struct {
        std::string bytes;
        std::string cause;
    } cases[] = {
        {"<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>", "DOCTYPE"},
        {"<!DOCTYPE r SYSTEM 'file:///etc/passwd'><r/>", "DOCTYPE"},
        {"<r>&e;</r>", "undefined entity"},
        {"<r><a></r>", "mismatched tag"},
        {"<r>\xff</r>", "invalid token"},
        {"<r/><s/>", "junk after document element"},
        {"", "no element"},
        {"<p:r/>", "unbound prefix"},
        {Repeat("<a>", 65) + Repeat("</a>", 65), "nested deeper than 64"},
    };
    for (const auto& c : cases) {
        // The name of a case is cut to 40 bytes, because the nested document would fill the report
        // with 455.
        SCOPED_TRACE(c.bytes.substr(0, 40));
        const auto parsed = ParseXmlDocument(c.bytes);
        const auto* error = std::get_if<XmlParseError>(&parsed);
        ASSERT_NE(error, nullptr);
        EXPECT_NE(error->cause.find(c.cause), std::string::npos) << error->cause;
    }
    // The mismatched end tag stands on the third line, so lines are counted from 1.
    const auto error = std::get<XmlParseError>(ParseXmlDocument("<r>\n<a>\n</r>"));
    EXPECT_EQ(error.line, 3u);
    EXPECT_NE(error.describe().find("(line 3, column"), std::string::npos);
}

TEST(XmlDocument, EscapesTextAndAttributesSoTheyReadBackAsGiven)
{
    // The tab, line feed and carriage return are the hard part. An XML parser turns a bare
    // carriage return in text into a line feed, and bare tabs and line breaks in an attribute into
    // blanks, so they survive only if they are written as character references.
    const std::string text = "a & b < c > \"d\" \t\n\r e";
    const XmlDocument doc =
        Parse("<r a=\"" + EscapeXmlAttribute(text) + "\">" + EscapeXmlText(text) + "</r>");
    EXPECT_EQ(doc.root().text, text);
    EXPECT_EQ(doc.root().attributes.at(0).value, text);
}

TEST(DocumentValidation, InteropDocumentsKeepEveryRule)
{
    MXFXMP_REQUIRE_INTEROP_X();
    for (const char* name : kInteropDocuments) {
        SCOPED_TRACE(name);
        const XmlDocument doc = Parse(mxfxmp::test::readFile(mxfxmp::test::interopXDir() / name));
        // The schema must be found first: a document without one is checked only for its encoding
        // and form, and the loop below would then pass without testing a rule.
        ASSERT_NE(FindDocumentSchema(doc.root().name.ns, doc.root().name.local), nullptr);
        for (const DocumentFinding& f : ValidateDocument(doc))
            ADD_FAILURE() << DocumentRuleName(f.rule) << " " << f.path << ": " << f.message;
    }
}

// A document with a single fault and the one finding it must give. The path names the faulty
// element itself, or its parent if the fault is that something is missing.
struct Broken {
    const char* what;
    std::string document;
    DocumentRule rule;
    std::string path;
    std::string message; // a part of it
};

TEST(DocumentValidation, EachRuleFindsItsFaultAndOnlyThat)
{
    const std::string good = Programmes();
    const std::string domain = "/Programmes_DM/Programmes_DomainSpecific_DM";
    // Each of these characters takes four bytes in UTF-8. With 127 of them the title has 508 bytes
    // and is still allowed; the added x makes 128 characters. The limit therefore counts
    // characters, not bytes.
    const std::string emoji127 = Repeat("\xF0\x9F\x8E\xAC", 127);
    // The swap takes two steps. The first turns Title_2 into a second Title_3, and the second must
    // then hit the later of the two, which is why its search text runs on into Synopsis. Paths
    // carry no prefixes, and a repeated element is reported at its second occurrence, as in
    // Genre[2].
    const Broken cases[] = {
        {"128 characters", Programmes("", emoji127 + "x"), DocumentRule::Value, domain + "/Title_1",
         "longer than 127 characters (128)"},
        {"empty title", Programmes("", ""), DocumentRule::Value, domain + "/Title_1", "empty"},
        {"missing synopsis", Replace(good, "<pg1:Synopsis>What happens.</pg1:Synopsis>", ""), DocumentRule::Required,
         domain, "Synopsis is missing"},
        {"titles swapped",
         Replace(Replace(good, "<pg1:Title_2>Salt &amp; Pepper</pg1:Title_2>", "<pg1:Title_3>Episode</pg1:Title_3>"),
                 "<pg1:Title_3>Episode</pg1:Title_3>\n    <pg1:Synopsis>",
                 "<pg1:Title_2>Salt &amp; Pepper</pg1:Title_2>\n    <pg1:Synopsis>"),
         DocumentRule::Order, domain + "/Title_2", "stands after Title_3"},
        {"two genres", Replace(good, "</pg1:Synopsis>", "</pg1:Synopsis><pg1:Genre>a</pg1:Genre><pg1:Genre>b</pg1:Genre>"),
         DocumentRule::Occurs, domain + "/Genre[2]", "Genre may stand only once"},
        {"genre out of its place", Programmes("<pg1:Genre>a</pg1:Genre>"), DocumentRule::Order, domain + "/Genre",
         "stands after Contact_Telephone_Number"},
        {"3D twice", Replace(good, "<pg1:Is_Not_Three_D/>", "<pg1:Is_Not_Three_D/><pg1:Is_Not_Three_D/>"),
         DocumentRule::Occurs, domain + "/Is_Not_Three_D[2]", "only once"},
        {"3D and not 3D",
         Replace(good, "<pg1:Is_Not_Three_D/>",
                 "<pg1:Is_Not_Three_D/><pg1:Is_Three_D><pg1:ThreeD_Type>Side by side</pg1:ThreeD_Type></pg1:Is_Three_D>"),
         DocumentRule::Occurs, domain + "/Is_Three_D", "one of Is_Not_Three_D, Is_Three_D may stand only once"},
        {"3D without its type", Replace(good, "<pg1:Is_Not_Three_D/>", "<pg1:Is_Three_D/>"), DocumentRule::Required,
         domain + "/Is_Three_D", "ThreeD_Type is missing"},
        {"no 3D at all", Replace(good, "<pg1:Is_Not_Three_D/>", ""), DocumentRule::Required, domain,
         "one of Is_Not_Three_D, Is_Three_D is missing"},
        {"line-up not a timecode", Replace(good, "09:59:59:23", "09:59:59.23"), DocumentRule::Value,
         domain + "/Line_Up_Start", "not a timecode"},
        {"three-digit hours", Replace(good, "09:59:59:23", "100:59:59:23"), DocumentRule::Value,
         domain + "/Line_Up_Start", "not a timecode"},
        {"no leap day", Replace(good, "2024-02-29", "2025-02-29"), DocumentRule::Value, domain + "/Completion_Date",
         "not a date"},
        {"two-digit year", Replace(good, "<pg1:Copyright_Year>2024", "<pg1:Copyright_Year>24"), DocumentRule::Value,
         domain + "/Copyright_Year", "not a year"},
        {"loudness not one of the list", Replace(good, "EBU R 128<", "EBU R128<"), DocumentRule::Value,
         "/Programmes_DM/Content_Details/Audio_Loudness_Details/Audio_Loudness_Specification", "not one of"},
        {"loudness not a number", Replace(good, "-23.0", "-23 LUFS"), DocumentRule::Value,
         "/Programmes_DM/Content_Details/Audio_Loudness_Details/Programme_Loudness_Value", "not a number"},
        {"language with an underscore",
         Programmes("<pg1:Programme_Has_Text><pg1:Programme_Text_Language>en_GB</pg1:Programme_Text_Language></pg1:Programme_Has_Text>"),
         DocumentRule::Value, domain + "/Programme_Has_Text/Programme_Text_Language", "not a language tag"},
        {"flag not a boolean", Programmes("<pg1:Product_Placement>yes</pg1:Product_Placement>"), DocumentRule::Value,
         domain + "/Product_Placement", "not true or false"},
        {"element of no schema", Programmes("<pg1:Budget>1</pg1:Budget>"), DocumentRule::UnknownElement,
         domain + "/Budget", "has no place in Programmes_DomainSpecific_DM"},
        {"element in another namespace", Programmes("<x:Budget xmlns:x='urn:x'>1</x:Budget>"),
         DocumentRule::UnknownElement, domain + "/Budget", "(namespace urn:x)"},
        {"attribute", Replace(good, "<pg1:Title_2>", "<pg1:Title_2 lang='en'>"), DocumentRule::Attribute,
         domain + "/Title_2", "the attribute lang"},
        {"text among elements", Replace(good, "<pg1:Is_Not_Three_D/>", "flat<pg1:Is_Not_Three_D/>"),
         DocumentRule::Text, domain, "holds text"},
        {"text in an empty element", Replace(good, "<pg1:Is_Not_Three_D/>", "<pg1:Is_Not_Three_D>no</pg1:Is_Not_Three_D>"),
         DocumentRule::Text, domain + "/Is_Not_Three_D", "must be empty"},
        {"no identifier",
         Replace(good,
                 "\n    <id:Identifier>\n      <id:Identifier_Value>X/1</id:Identifier_Value>\n      "
                 "<id:Identifier_Type>Production Number</id:Identifier_Type>\n    </id:Identifier>",
                 ""),
         DocumentRule::Required, "/Programmes_DM/Identifiers", "Identifier is missing"},
        {"declared Latin-1", Replace(good, "encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\""), DocumentRule::Encoding, "/",
         "it must be UTF-8"},
        {"byte order mark", "\xEF\xBB\xBF" + good, DocumentRule::ByteOrderMark, "/", "byte order mark"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        // The parsed document is a temporary and gone after this statement, so a finding has to
        // own its path and message and must not point into the document.
        const auto findings = ValidateDocument(Parse(c.document));
        // Exactly one finding is required, so a fault must not set off a second rule as well.
        // Stopping here also protects the index 0 used below. If there are more, the second one is
        // printed.
        ASSERT_EQ(findings.size(), 1u) << (findings.size() > 1 ? findings[1].message : "none");
        EXPECT_EQ(findings[0].rule, c.rule) << DocumentRuleName(findings[0].rule);
        EXPECT_EQ(findings[0].path, c.path);
        EXPECT_NE(findings[0].message.find(c.message), std::string::npos) << findings[0].message;
    }
}

TEST(DocumentValidation, ValuesAtTheEdgesOfTheirTypesPass)
{
    const std::string emoji127 = Repeat("\xF0\x9F\x8E\xAC", 127);
    // The counterparts of the faults above, each just inside its rule: a title of exactly 127
    // characters, a year of five digits between blanks, a duration with three-digit hours, and a
    // leap day in 2000, which is a leap year because 400 divides it. A flag may be 1 as well as
    // true, and the xsi attributes are exempt from the rule against attributes.
    const std::string documents[] = {
        Programmes("", emoji127),
        Replace(Programmes(), "<pg1:Copyright_Year>2024", "<pg1:Copyright_Year> 12345 "),
        Replace(Programmes(), "0:00:00:03", "123:00:00;29999"),
        Replace(Programmes(), "2024-02-29", "2000-02-29Z"),
        Replace(Programmes(), "-23.0", " -1.5E3 "),
        Programmes("<pg1:Picture_Ratio><pg1:Not_Full_Frame><pg1:Custom_Picture>2:1</pg1:Custom_Picture></pg1:Not_Full_Frame></pg1:Picture_Ratio><pg1:Product_Placement>1</pg1:Product_Placement><pg1:Programme_Has_No_Text/>"),
        Replace(Programmes(), "<pg0:Programmes_DM ", "<pg0:Programmes_DM xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:schemaLocation='a b' "),
    };
    for (const std::string& doc : documents) {
        for (const DocumentFinding& f : ValidateDocument(Parse(doc)))
            ADD_FAILURE() << DocumentRuleName(f.rule) << " " << f.path << ": " << f.message;
    }
}

TEST(DocumentValidation, CommercialsPromotionsTakeOneKindOfAdvert)
{
    // Wraps the given elements in a document that is otherwise valid, so that any finding comes
    // from the domain part under test.
    const auto document = [](const std::string& domain) {
        return R"(<pc0:Commercials_Promos_DM xmlns:pc0="http://www.amwa.tv/projects/rules/01/block/DM_Commercials_Promos/" xmlns:id="http://www.amwa.tv/projects/rules/01/block/DM_Identification/" xmlns:pc1="http://www.amwa.tv/projects/rules/01/block/DM_Commercials_Promos_DomainSpecific/" xmlns:acs="http://www.amwa.tv/projects/rules/01/block/DM_InVisionAccessServices/" xmlns:cd="http://www.amwa.tv/projects/rules/01/block/DM_ContentDetails/"><id:Identifiers><id:Identifier><id:Identifier_Value>C</id:Identifier_Value><id:Identifier_Type>Clock</id:Identifier_Type></id:Identifier></id:Identifiers><pc1:Commercials_Promos_DomainSpecific_DM>)" +
               domain +
               R"(</pc1:Commercials_Promos_DomainSpecific_DM><acs:In_Vision_Access_Services><acs:Open_Captions_Not_Present/><acs:Signing_Not_Present/></acs:In_Vision_Access_Services><cd:Content_Details><cd:PSE_Test_Results/><cd:Audio_Loudness_Details><cd:Audio_Loudness_Specification>EBU R 128</cd:Audio_Loudness_Specification><cd:Compliance_To_Specification_Is_Not_Achieved><cd:Explanation>why</cd:Explanation></cd:Compliance_To_Specification_Is_Not_Achieved></cd:Audio_Loudness_Details></cd:Content_Details></pc0:Commercials_Promos_DM>)";
    };
    // The four elements that Promotion and Commercial have in common, in schema order. They are
    // enough for a promotion, while a commercial also needs an Advertiser after them.
    const std::string core = "<pc1:Title>T</pc1:Title><pc1:Version>V</pc1:Version><pc1:Originator>O</pc1:Originator><pc1:Supplier>S</pc1:Supplier>";
    EXPECT_TRUE(ValidateDocument(Parse(document("<pc1:Promotion>" + core + "</pc1:Promotion>"))).empty());
    EXPECT_TRUE(ValidateDocument(Parse(document("<pc1:Commercial>" + core + "<pc1:Advertiser>A</pc1:Advertiser></pc1:Commercial>"))).empty());
    // XML Schema allows the hour 24 only as the end of a day, with minutes and seconds at zero.
    // This date is therefore valid, and the same one with a single second more is refused at the
    // end of this test.
    EXPECT_TRUE(ValidateDocument(Parse(document("<pc1:Music_Video><pc1:Music_Title>M</pc1:Music_Title><pc1:Label>L</pc1:Label><pc1:Artist>A</pc1:Artist><pc1:Embargo_Date>2026-01-01T24:00:00</pc1:Embargo_Date></pc1:Music_Video>"))).empty());

    // Expects a single finding and returns it. If there is none, an empty one is returned, so the
    // caller's comparison fails instead of reading past the end of the vector.
    const auto one = [&](const std::string& domain) {
        const auto findings = ValidateDocument(Parse(document(domain)));
        EXPECT_EQ(findings.size(), 1u);
        return findings.empty() ? DocumentFinding{} : findings[0];
    };
    EXPECT_EQ(one("<pc1:Commercial>" + core + "</pc1:Commercial>").message, "Advertiser is missing");
    // Even two adverts of the same kind are too many, because the choice as a whole may be made
    // only once.
    EXPECT_EQ(one("<pc1:Promotion>" + core + "</pc1:Promotion><pc1:Promotion>" + core + "</pc1:Promotion>").rule,
              DocumentRule::Occurs);
    // With no advert at all there is no element to blame, so the message lists the kinds that
    // could stand there.
    EXPECT_EQ(one("").message,
              "one of Commercial, Sponsorship, Infomercial, Presentation_Event, Promotion, Music_Video is missing");
    EXPECT_EQ(one("<pc1:Music_Video><pc1:Music_Title>M</pc1:Music_Title><pc1:Label>L</pc1:Label><pc1:Artist>A</pc1:Artist><pc1:Embargo_Date>2026-01-01T24:00:01</pc1:Embargo_Date></pc1:Music_Video>").rule,
              DocumentRule::Value);
}

TEST(DocumentValidation, ADocumentOfNoSchemaIsJudgedOnlyAsADocument)
{
    // The attribute and the free text would break rules under a known schema. An unknown root has
    // none to break.
    EXPECT_TRUE(ValidateDocument(Parse("<b:Own xmlns:b='urn:broadcaster'><b:Any x='1'>text</b:Any></b:Own>")).empty());
    // The bytes are not UTF-16 and still parse, so the declared encoding is judged by the
    // validation and does not stop the parser.
    const auto findings = ValidateDocument(Parse("<?xml version='1.0' encoding='UTF-16'?><Own/>"));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].rule, DocumentRule::Encoding);
}

TEST(DocumentValidation, NewFindingsAreThoseAChangeBrought)
{
    // Budget is unknown to the schema in both versions, and the second also empties the title. The
    // finding present on both sides drops out and only the title is left, which is how an old
    // fault can stay in a document while a new one is refused.
    const auto before = ValidateDocument(Parse(Programmes("<pg1:Budget>1</pg1:Budget>")));
    const auto after = ValidateDocument(Parse(Programmes("<pg1:Budget>1</pg1:Budget>", "")));
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 2u);
    const auto fresh = NewFindings(before, after);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].path, "/Programmes_DM/Programmes_DomainSpecific_DM/Title_1");
}

} // namespace
