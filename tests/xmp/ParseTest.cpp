// Parsing: every RDF/XML form XMP allows, the wrappers and encodings around a packet, and the
// malformed or hostile packets that must fail with a clear XMP_Error.

#include "XMPTestSupport.hpp"

#include "sdk/xmp/XMP_Namespaces.hpp"

#include <gtest/gtest.h>

namespace {

using xmptest::flatten;
using xmptest::rdf;

// Feeds packets to the parser and compares either a text dump of the resulting data model or the
// error raised. flat parses into a fresh object and passes it to flatten, so one string comparison
// catches missing, extra and misplaced nodes together. Tests that care about earlier content, or
// read single properties, make their own SXMPMeta instead. Packets go in with an explicit length
// because some of them hold NUL bytes.
std::string flat(const std::string& packet)
{
    SXMPMeta meta;
    meta.ParsePacket(packet.data(), static_cast<XMP_StringLen>(packet.size()));
    return flatten(meta);
}

TEST(XMPParse, EveryValueFormGivesItsDataModel)
{
    // The body is a fragment of properties that rdf makes into a packet; expected is the dump, and
    // name only labels a failure.
    struct Form {
        const char* name;
        std::string body;
        std::string expected;
    };
    // In a dump, a slash leads to a struct field, [n] to an array item counted from 1, and /? to a
    // qualifier, while {uri} marks a URI value. Different spellings of one model must give one
    // dump: four struct rows all yield ex:size/ex:w=8. When rdf:value is present, it becomes the
    // value and its siblings become qualifiers, so 5 with unit cm gives ex:p=5 and
    // ex:p/?ex:unit=cm. An empty array gives no line.
    const Form forms[] = {
        {"simple element", "<ex:mode>fast</ex:mode>", "ex:mode=fast\n"},
        {"empty element", "<ex:a/><ex:b></ex:b>", "ex:a=\nex:b=\n"},
        {"whitespace literal kept", "<ex:a> x \n</ex:a>", "ex:a= x \n\n"},
        {"uri", "<ex:home rdf:resource='http://e/x'/>", "ex:home=http://e/x {uri}\n"},
        {"language", "<ex:note xml:lang='fr'>bonjour</ex:note>", "ex:note=bonjour\nex:note/?xml:lang=fr\n"},
        {"struct parseType", "<ex:size rdf:parseType='Resource'><ex:w>8</ex:w><ex:h>11</ex:h></ex:size>",
         "ex:size/ex:w=8\nex:size/ex:h=11\n"},
        {"struct description", "<ex:size><rdf:Description><ex:w>8</ex:w></rdf:Description></ex:size>",
         "ex:size/ex:w=8\n"},
        {"struct description attrs", "<ex:size><rdf:Description ex:w='8' ex:h='11'/></ex:size>",
         "ex:size/ex:w=8\nex:size/ex:h=11\n"},
        {"struct shorthand", "<ex:size ex:w='8' ex:h='11'/>", "ex:size/ex:w=8\nex:size/ex:h=11\n"},
        {"bag", "<ex:t><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></ex:t>", "ex:t[1]=a\nex:t[2]=b\n"},
        {"empty array", "<ex:t><rdf:Seq/></ex:t>", ""},
        {"lang alt",
         "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Hi</rdf:li><rdf:li xml:lang='fr'>Salut</rdf:li>"
         "</rdf:Alt></dc:title>",
         "dc:title[1]=Hi\ndc:title[1]/?xml:lang=x-default\ndc:title[2]=Salut\ndc:title[2]/?xml:lang=fr\n"},
        {"struct items",
         "<ex:l><rdf:Seq><rdf:li rdf:parseType='Resource'><ex:id>1</ex:id></rdf:li>"
         "<rdf:li><rdf:Description ex:id='2'/></rdf:li></rdf:Seq></ex:l>",
         "ex:l[1]/ex:id=1\nex:l[2]/ex:id=2\n"},
        {"array of arrays", "<ex:m><rdf:Seq><rdf:li><rdf:Bag><rdf:li>x</rdf:li></rdf:Bag></rdf:li></rdf:Seq></ex:m>",
         "ex:m[1][1]=x\n"},
        {"uri item", "<ex:l><rdf:Bag><rdf:li rdf:resource='http://e/a'/></rdf:Bag></ex:l>", "ex:l[1]=http://e/a {uri}\n"},
        {"qualified parseType",
         "<dc:creator><rdf:Seq><rdf:li rdf:parseType='Resource'><rdf:value>Ann</rdf:value>"
         "<ex:role>editor</ex:role></rdf:li></rdf:Seq></dc:creator>",
         "dc:creator[1]=Ann\ndc:creator[1]/?ex:role=editor\n"},
        {"qualified description", "<ex:p><rdf:Description><rdf:value>5</rdf:value><ex:unit>cm</ex:unit></rdf:Description></ex:p>",
         "ex:p=5\nex:p/?ex:unit=cm\n"},
        {"qualifier attributes", "<ex:p><rdf:Description ex:unit='cm'><rdf:value>5</rdf:value></rdf:Description></ex:p>",
         "ex:p=5\nex:p/?ex:unit=cm\n"},
        {"language outside rdf:value",
         "<ex:p xml:lang='en' rdf:parseType='Resource'><rdf:value>Hi</rdf:value><ex:src>me</ex:src></ex:p>",
         "ex:p=Hi\nex:p/?xml:lang=en\nex:p/?ex:src=me\n"},
        {"language on rdf:value",
         "<ex:p rdf:parseType='Resource'><rdf:value xml:lang='en'>Hi</rdf:value><ex:src>me</ex:src></ex:p>",
         "ex:p=Hi\nex:p/?xml:lang=en\nex:p/?ex:src=me\n"},
        {"qualified struct", "<ex:p rdf:parseType='Resource'><rdf:value rdf:parseType='Resource'><ex:w>1</ex:w></rdf:value><ex:q>z</ex:q></ex:p>",
         "ex:p/ex:w=1\nex:p/?ex:q=z\n"},
        {"qualified uri", "<ex:p rdf:parseType='Resource'><rdf:value rdf:resource='http://e/'/><ex:q>z</ex:q></ex:p>",
         "ex:p=http://e/ {uri}\nex:p/?ex:q=z\n"},
        {"CDATA and references", "<ex:a><![CDATA[a<b]]>&amp;&#x41;&#66;&lt;&gt;&quot;&apos;</ex:a>", "ex:a=a<b&AB<>\"'\n"},
        {"comments and PIs ignored", "<!-- c --><ex:a>1<!-- inside --></ex:a><?pi x?>", "ex:a=1\n"},
        {"ignored rdf attributes", "<ex:a rdf:ID='i' rdf:datatype='http://www.w3.org/2001/XMLSchema#int'>1</ex:a>", "ex:a=1\n"},
        {"declarations on the property", "<my:a xmlns:my='http://example.com/ns/my/'>1</my:a>", "my:a=1\n"},
    };
    for (const auto& f : forms)
        EXPECT_EQ(flat(rdf(f.body)), f.expected) << f.name;
}

TEST(XMPParse, AttributesOnTheDescriptionAndSeveralDescriptions)
{
    // Properties come as attributes on one description and as an element in another; the shared
    // rdf:about makes them one object. The line feed and tab in dc:source are character references
    // because XML turns literal ones in an attribute into spaces.
    const std::string packet =
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
        "  <rdf:Description rdf:about='uuid:1234' dc:format='video/mxf' dc:source='tape&#xA;two&#9;x'/>\r\n"
        "  <rdf:Description rdf:about='uuid:1234' xmlns:A='http://www.amwa.tv/mxf/as/11/core/'>\r\n"
        "    <A:seriesTitle>Series\r\nOne</A:seriesTitle>\n"
        "  </rdf:Description>\n"
        "</rdf:RDF>";
    SXMPMeta meta;
    meta.ParsePacket(packet.data(), static_cast<XMP_StringLen>(packet.size()));
    std::string v;
    // Uses ASSERT because a failed read could leave v with an old value and make the next
    // comparison misleading.
    ASSERT_TRUE(meta.ReadText(xmp_ns::kDC, "dc:format", &v));
    EXPECT_EQ(v, "video/mxf");
    ASSERT_TRUE(meta.ReadText(xmp_ns::kDC, "dc:source", &v));
    EXPECT_EQ(v, "tape\ntwo\tx");
    // Resolved by URI, whatever prefix the packet used; CRLF is read as LF.
    ASSERT_TRUE(meta.ReadText(xmp_ns::kAS11Core, "as11c:seriesTitle", &v));
    EXPECT_EQ(v, "Series\nOne");
}

TEST(XMPParse, WrappersEncodingsAndPadding)
{
    // The non-ASCII letters make a wrong decoding visible in the dump.
    const std::string body = rdf("<ex:a>\xC3\xA9t\xC3\xA9</ex:a>");
    // A full packet: header with a byte order mark in begin, the xmpmeta element, 3000 spaces of
    // padding and the trailer.
    const std::string wrapped = "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                                "<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='some tool 1.0'>" + body +
                                "</x:xmpmeta>\n" + std::string(3000, ' ') + "\n<?xpacket end=\"w\"?>";
    // Converts the test text to UTF-16 in the byte order asked for. It handles just the characters
    // used here and is no general converter.
    auto utf16 = [](const std::string& ascii8, bool be) {
        // The test text is UTF-8 with only U+00E9 beyond ASCII.
        std::string out;
        for (std::size_t i = 0; i < ascii8.size(); ++i) {
            // The cast matters where char is signed: the byte C3 would otherwise be negative and
            // never match 0xC3.
            unsigned cp = static_cast<unsigned char>(ascii8[i]);
            if (cp == 0xC3) {
                // For C3 A9 the low six bits of A9 are 0x29, and 0xC0 + 0x29 is 0xE9, which is é.
                // The increment consumes the second byte.
                cp = 0xC0 + (static_cast<unsigned char>(ascii8[++i]) & 0x3F);
            } else if (cp == 0xEF) { // the BOM in begin=''
                cp = 0xFEFF;
                // The mark takes three bytes in UTF-8; the loop steps over the first, this over
                // the other two.
                i += 2;
            }
            // Splits the unit into bytes, so 0xFEFF becomes FE and FF, while an ASCII character
            // gets a zero high byte.
            const char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
            out += be ? hi : lo;
            out += be ? lo : hi;
        }
        return out;
    };
    auto utf32le = [&](const std::string& s) {
        // Widening each UTF-16 unit with two zero bytes gives valid UTF-32 only because the text
        // has no surrogate pairs.
        const std::string u16 = utf16(s, false);
        std::string out;
        for (std::size_t i = 0; i < u16.size(); i += 2)
            out += std::string{u16[i], u16[i + 1], '\0', '\0'};
        return out;
    };
    // Each input must give the same dump. Without a BOM, UTF-16LE has to be recognised from its
    // bytes, 3C 00 for the first character. The UTF-32 mark is built with a length of 4, since a
    // plain literal would stop at its first zero and leave FF FE, the UTF-16LE mark. What follows
    // the trailer is not well-formed XML, so it must not reach the XML parser.
    const std::pair<const char*, std::string> inputs[] = {
        {"bare", body},
        {"BOM", "\xEF\xBB\xBF" + body},
        {"XML declaration", "<?xml version='1.0' encoding='UTF-8'?>\n" + body},
        {"wrapper and xmpmeta", wrapped},
        {"trailing NULs", wrapped + std::string(64, '\0')},
        {"bytes after the trailer", wrapped + "\n<junk>&"},
        {"xapmeta", "<x:xapmeta xmlns:x='adobe:ns:meta/'>" + body + "</x:xapmeta>"},
        {"UTF-16BE with BOM", "\xFE\xFF" + utf16(wrapped, true)},
        {"UTF-16LE without BOM", utf16(wrapped, false)},
        {"UTF-32LE with BOM", std::string("\xFF\xFE\0\0", 4) + utf32le(body)},
    };
    for (const auto& [name, packet] : inputs)
        EXPECT_EQ(flat(packet), "ex:a=\xC3\xA9t\xC3\xA9\n") << name;
}

TEST(XMPParse, EmptyInputGivesAnEmptyObjectAndParsingReplacesTheContent)
{
    SXMPMeta meta;
    // Gives the empty parse something to remove; on a new object the check would pass even if
    // nothing happened.
    meta.WriteText(xmp_ns::kDC, "dc:format", "old");
    meta.ParsePacket("", 0);
    EXPECT_EQ(flatten(meta), "");
    // Written again because the parse above emptied the object.
    meta.WriteText(xmp_ns::kDC, "dc:format", "old");
    const std::string p = rdf("<ex:a>1</ex:a>");
    meta.ParsePacket(p.data(), static_cast<XMP_StringLen>(p.size()));
    // The old dc:format must be gone: parsing replaces and does not merge.
    EXPECT_EQ(flatten(meta), "ex:a=1\n");
}

TEST(XMPParse, MalformedAndHostilePacketsFailClearlyAndChangeNothing)
{
    const std::string ok = rdf("<ex:a>1</ex:a>");
    std::string deep = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
                       "xmlns:ex='http://example.com/ns/ex/'>";
    // These elements are never closed. The expected error is the nesting one, so the limit must
    // act while reading, before the missing end tags are noticed.
    for (int i = 0; i < 10000; ++i)
        deep += "<ex:s rdf:parseType='Resource'>";
    // Within the XML limit but one struct level beyond the data-model limit.
    std::string deepModel;
    // Together with the leaf and the wrapping elements this stays far below 392 XML levels, so the
    // data-model limit of 128 is the one that refuses it.
    for (int i = 0; i < 129; ++i)
        deepModel += "<ex:s rdf:parseType='Resource'>";
    deepModel += "<ex:leaf>x</ex:leaf>";
    // The end tags must match in number, or the packet would fail as bad XML before its depth in
    // the model counted.
    for (int i = 0; i < 129; ++i)
        deepModel += "</ex:s>";
    deepModel = rdf(deepModel);
    // Expands to only 4 x 5 = 20 copies of lol, or 60 characters. The expected message names
    // DOCTYPE, so the declaration itself is refused, whatever the size.
    const std::string bomb =
        "<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol 'lol'><!ENTITY lol2 '&lol;&lol;&lol;&lol;&lol;'>"
        "<!ENTITY lol3 '&lol2;&lol2;&lol2;&lol2;'>]>" + rdf("<ex:a>&lol3;</ex:a>");
    // code is the expected error ID, and says is a piece of text the message must contain.
    struct Bad {
        const char* name;
        std::string packet;
        std::int32_t code;
        const char* says;
    };
    // The code tells which rule was broken: BadUnicode for byte sequences that encode no
    // character, BadXML for text the XML layer refuses, BadRDF for sound XML in an RDF form that
    // is not accepted, and BadXMP for a breach of the data model. Bytes ED A0 80 would encode the
    // surrogate U+D800, and 00 D8 is the same surrogate alone in UTF-16LE. The languages en and EN
    // count as repeats, so they are compared without regard to case.
    const Bad cases[] = {
        {"truncated", ok.substr(0, ok.size() - 20), kXMPErr_BadXML, "XML error"},
        {"bad nesting", rdf("<ex:a><ex:b>1</ex:a></ex:b>"), kXMPErr_BadXML, "mismatched tag"},
        {"entity bomb", bomb, kXMPErr_BadXML, "DOCTYPE"},
        {"external entity", "<!DOCTYPE r [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>" + rdf("<ex:a>&x;</ex:a>"),
         kXMPErr_BadXML, "DOCTYPE"},
        {"undefined entity", rdf("<ex:a>&nope;</ex:a>"), kXMPErr_BadXML, "undefined entity"},
        {"bad character reference", rdf("<ex:a>&#1;</ex:a>"), kXMPErr_BadXML, "reference to invalid character"},
        {"10000 deep", deep, kXMPErr_BadXML, "nested deeper than 392"},
        {"model 129 deep", deepModel, kXMPErr_BadXMP, "deeper than 128"},
        {"invalid UTF-8", rdf("<ex:a>\xC0\xAF</ex:a>"), kXMPErr_BadUnicode, "UTF-8"},
        {"encoded surrogate", rdf("<ex:a>\xED\xA0\x80</ex:a>"), kXMPErr_BadUnicode, "UTF-8"},
        {"NUL inside", rdf(std::string("<ex:a>a\0b</ex:a>", 15)), kXMPErr_BadXML, "XML error"},
        {"unpaired UTF-16 surrogate", std::string("\xFF\xFE<\0\x00\xD8", 6), kXMPErr_BadUnicode, "surrogate"},
        {"RDF namespace without its '#'", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns'/>",
         kXMPErr_BadRDF, "is not rdf:RDF"},
        {"root is not rdf:RDF", "<foo:RDF xmlns:foo='http://example.com/not-rdf#'/>", kXMPErr_BadRDF, "is not rdf:RDF"},
        {"unbound prefix", "<rdf:RDF><rdf:Description/></rdf:RDF>", kXMPErr_BadXML, "unbound prefix"},
        {"xml prefix rebound", rdf("<ex:a xmlns:xml='http://e/'>1</ex:a>"), kXMPErr_BadXML, "XML error"},
        {"prefix undeclared", rdf("<ex:a xmlns:ex=''>1</ex:a>"), kXMPErr_BadXML, "XML error"},
        {"property without namespace", rdf("<a xmlns=''>1</a>"), kXMPErr_BadRDF, "has no namespace"},
        {"top-level typed node", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                                 "xmlns:ex='http://example.com/ns/ex/'><ex:Thing/></rdf:RDF>",
         kXMPErr_BadRDF, "typed nodes"},
        {"mixed content", rdf("<ex:a>text<ex:b>1</ex:b></ex:a>"), kXMPErr_BadRDF, "mixes text and elements"},
        {"two nodes in a property", rdf("<ex:a><rdf:Bag/><rdf:Bag/></ex:a>"), kXMPErr_BadRDF, "more than one node"},
        {"parseType Literal", rdf("<ex:a rdf:parseType='Literal'><b/></ex:a>"), kXMPErr_BadRDF, "Literal"},
        {"numbered members", rdf("<ex:a><rdf:Seq><rdf:_1>x</rdf:_1></rdf:Seq></ex:a>"), kXMPErr_BadRDF, "rdf:li"},
        {"bagID", rdf("<ex:a rdf:bagID='b'>1</ex:a>"), kXMPErr_BadRDF, "rdf:bagID"},
        {"resource with content", rdf("<ex:a rdf:resource='http://e/'>x</ex:a>"), kXMPErr_BadRDF, "rdf:resource"},
        {"duplicate property", rdf("<ex:a>1</ex:a><ex:a>2</ex:a>"), kXMPErr_BadXMP, "repeats"},
        {"duplicate attribute and element", rdf("<ex:a>2</ex:a>", " ex:a='1'"), kXMPErr_BadXMP, "repeats"},
        {"duplicate field", rdf("<ex:s rdf:parseType='Resource'><ex:f>1</ex:f><ex:f>2</ex:f></ex:s>"), kXMPErr_BadXMP, "repeats"},
        {"duplicate language", rdf("<dc:title><rdf:Alt><rdf:li xml:lang='en'>a</rdf:li><rdf:li xml:lang='EN'>b</rdf:li></rdf:Alt></dc:title>"),
         kXMPErr_BadXMP, "repeats the language"},
        {"about mismatch", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                           "<rdf:Description rdf:about='a'/><rdf:Description rdf:about='b'/></rdf:RDF>",
         kXMPErr_BadXMP, "rdf:about"},
        {"text beside rdf:RDF", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>junk</rdf:RDF>",
         kXMPErr_BadRDF, "holds text"},
        {"two roots", ok + ok, kXMPErr_BadXML, "junk after document element"},
    };
    for (const auto& c : cases) {
        SXMPMeta meta;
        // Content that must survive. Clearing the object too early, or storing a half-read packet,
        // would change the dump checked at the end.
        meta.WriteText(xmp_ns::kDC, "dc:format", "kept");
        try {
            meta.ParsePacket(c.packet.data(), static_cast<XMP_StringLen>(c.packet.size()));
            // Reached only when nothing was thrown. It records a failure without ending the test,
            // so the remaining cases still run.
            ADD_FAILURE() << c.name << ": parsed without error";
        } catch (const XMP_Error& e) {
            EXPECT_EQ(e.GetID(), c.code) << c.name << ": " << e.GetErrMsg();
            // Looks for a fragment only, so the message may carry further detail around it.
            EXPECT_NE(std::string(e.GetErrMsg()).find(c.says), std::string::npos) << c.name << ": " << e.GetErrMsg();
        }
        EXPECT_EQ(flatten(meta), "dc:format=kept\n") << c.name << ": a failed parse must leave the object alone";
    }
}

} // namespace
