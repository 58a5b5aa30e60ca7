// Serialising: the compact unwrapped form the plug-in hands over, the default wrapped form,
// escaping, and the round trip parse(serialise(x)) == x in every form.

#include "XMPTestSupport.hpp"

#include "sdk/xmp/XMP_Namespaces.hpp"

#include <gtest/gtest.h>

namespace {

using xmptest::rdf;

// With both bits set the output is the bare rdf:RDF element, and short simple values become
// attributes of their rdf:Description. No packet header, trailer or padding is written, so a whole
// result can be compared as one string.
constexpr XMP_OptionBits kCompactUnwrapped = kXMP_OmitPacketWrapper | kXMP_UseCompactFormat;

// The length goes in beside the pointer, so parsing does not rely on a terminating NUL. The cast
// means a packet has to fit XMP_StringLen; the largest one used here is a little over 3 MiB.
SXMPMeta parsed(const std::string& packet)
{
    SXMPMeta meta;
    meta.ParsePacket(packet.data(), static_cast<XMP_StringLen>(packet.size()));
    return meta;
}

// A model that uses every kind of node, qualifier and awkward text.
SXMPMeta richModel()
{
    // The escaped value mixes both quote characters, "]]>", a tab, a line feed and a carriage
    // return. The carriage return is written as &#xD; because an XML parser turns a raw one into a
    // line feed, so a serialiser that emitted it raw would fail the round trip. The second
    // argument puts an attribute from a foreign namespace on the description.
    return parsed(rdf(
        "<dc:identifier>urn:x</dc:identifier>"
        "<rdf:type rdf:resource='http://example.com/ns/ex/Clip'/>"
        "<ex:typed rdf:parseType='Resource'><rdf:type>Reel</rdf:type><ex:n>1</ex:n></ex:typed>"
        "<ex:esc>a&lt;b&amp;c&gt;d \"q\" 'a' ]]&gt; tab\tlf\ncr&#xD;end</ex:esc>"
        "<ex:space>  lead and trail  </ex:space>"
        "<ex:empty/>"
        "<ex:home rdf:resource='http://e/?a=1&amp;b=\"2\"'/>"
        "<ex:lang xml:lang='de'>Baum</ex:lang>"
        "<dc:title><rdf:Alt><rdf:li xml:lang='fr'>Salut</rdf:li><rdf:li xml:lang='x-default'>Hi</rdf:li></rdf:Alt></dc:title>"
        "<dc:creator><rdf:Seq><rdf:li rdf:parseType='Resource'><rdf:value>Ann</rdf:value><ex:role>ed</ex:role></rdf:li>"
        "<rdf:li>Bob</rdf:li></rdf:Seq></dc:creator>"
        "<ex:bag><rdf:Bag/></ex:bag>"
        "<ex:size rdf:parseType='Resource'><ex:w>8</ex:w><ex:in rdf:parseType='Resource'/>"
        "<ex:deep><rdf:Seq><rdf:li><rdf:Bag><rdf:li rdf:resource='urn:a'/></rdf:Bag></rdf:li></rdf:Seq></ex:deep></ex:size>"
        "<ex:qs rdf:parseType='Resource'><rdf:value rdf:parseType='Resource'><ex:w>1</ex:w></rdf:value><ex:q xml:lang='en'>z</ex:q></ex:qs>"
        "<ex:qlang rdf:parseType='Resource'><rdf:value xml:lang='en'>Hi</rdf:value><ex:src>me</ex:src></ex:qlang>",
        " xmlns:o='http://other.example/o#' o:attr='on the description'"));
}

TEST(XMPSerialize, CompactUnwrappedFormIsExact)
{
    SXMPMeta meta;
    meta.WriteText(xmp_ns::kDC, "dc:identifier", "urn:smpte:umid:060a2b34");
    meta.WriteText(xmp_ns::kAS11Core, "as11c:seriesTitle", "A \"B\" & <C>");
    // The property does not exist yet, so the option bit decides which array is created: an
    // ordered one, which comes out as rdf:Seq. An array cannot be an attribute, so this property
    // stays an element in the compact form.
    meta.AppendItem(xmp_ns::kAS11UKDPP, "as11u:distributor", kXMP_PropArrayIsOrdered, "BBC");
    std::string out;
    meta.SerializePacket(&out, kCompactUnwrapped);
    // Comparing the complete text fixes indentation, the separate rdf:Description for each
    // namespace, and the escaping. The double quotes in the title must become &quot; because the
    // value sits inside a double-quoted attribute.
    EXPECT_EQ(out,
              "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
              "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
              "dc:identifier=\"urn:smpte:umid:060a2b34\"/>\n"
              "  <rdf:Description rdf:about=\"\" xmlns:as11c=\"http://www.amwa.tv/mxf/as/11/core/\" "
              "as11c:seriesTitle=\"A &quot;B&quot; &amp; &lt;C&gt;\"/>\n"
              "  <rdf:Description rdf:about=\"\" xmlns:as11u=\"http://www.amwa.tv/mxf/as/11/ukdpp/\">\n"
              "    <as11u:distributor>\n"
              "      <rdf:Seq>\n"
              "        <rdf:li>BBC</rdf:li>\n"
              "      </rdf:Seq>\n"
              "    </as11u:distributor>\n"
              "  </rdf:Description>\n"
              "</rdf:RDF>\n");
    std::string empty;
    // A model without properties still yields the rdf:RDF element, with no rdf:Description inside.
    SXMPMeta().SerializePacket(&empty, kCompactUnwrapped);
    EXPECT_EQ(empty, "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n</rdf:RDF>\n");
}

// A value longer than 4 KiB is an element even in the compact form, and every length parses back
// whole; a failed serialisation leaves the output string as it was.
TEST(XMPSerialize, LongValuesAreElementsAndRoundTrip)
{
    // 4096 is the last length written as an attribute and 4097 the first written as an element.
    // The third length, 3145728 bytes, checks that a multi-megabyte value is not cut short.
    for (const std::size_t length : {std::size_t{4096}, std::size_t{4097}, std::size_t{3u << 20}}) {
        SCOPED_TRACE(length);
        SXMPMeta meta;
        // The closing ampersand keeps the total at exactly the chosen length while forcing an
        // escape at the very end. It also shows that the limit counts unescaped bytes: at 4096 the
        // escaped text is 4095 + 5 = 4100 bytes long, yet the value must still be an attribute.
        const std::string value = std::string(length - 1, 'v') + "&";
        meta.WriteText(xmp_ns::kDC, "dc:description", value);
        std::string out;
        meta.SerializePacket(&out, kCompactUnwrapped);
        const bool element = out.find("<dc:description>") != std::string::npos;
        EXPECT_EQ(element, length > 4096);
        std::string back;
        ASSERT_TRUE(parsed(out).ReadText(xmp_ns::kDC, "dc:description", &back));
        EXPECT_EQ(back, value);
    }
    std::string kept = "as it was";
    // The two options contradict each other: read-only is recorded in the packet trailer, which
    // the other option leaves out.
    EXPECT_THROW(SXMPMeta().SerializePacket(&kept, kXMP_OmitPacketWrapper | kXMP_ReadOnlyPacket), XMP_Error);
    EXPECT_EQ(kept, "as it was");
}

TEST(XMPSerialize, DefaultFormHasWrapperPaddingAndElements)
{
    SXMPMeta meta;
    meta.WriteText(xmp_ns::kDC, "dc:format", "video/mxf");
    std::string out;
    meta.SerializePacket(&out);
    // The three bytes in the begin attribute are the UTF-8 byte order mark. Ending the expected
    // text with "<rdf:RDF" proves that nothing stands between the header line and the RDF.
    const std::string header = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<rdf:RDF";
    EXPECT_EQ(out.substr(0, header.size()), header);
    EXPECT_NE(out.find("\n    <dc:format>video/mxf</dc:format>\n"), std::string::npos) << out;
    const std::string trailer = "<?xpacket end=\"w\"?>";
    ASSERT_GE(out.size(), trailer.size());
    EXPECT_EQ(out.substr(out.size() - trailer.size()), trailer);
    // "</rdf:RDF>" plus its newline is 11 characters, so rdfEnd is the first byte of the padding,
    // which then runs up to the trailer.
    const auto rdfEnd = out.find("</rdf:RDF>\n") + 11;
    const std::string padding = out.substr(rdfEnd, out.size() - trailer.size() - rdfEnd);
    EXPECT_EQ(padding.size(), 2048u);
    EXPECT_EQ(padding.find_first_not_of(" \n"), std::string::npos);

    std::string custom;
    // The last four arguments are padding, newline, indent and base indent. The description is one
    // level inside rdf:RDF, and the base indent of 1 adds another, hence the two tabs expected
    // below.
    meta.SerializePacket(&custom, kXMP_ReadOnlyPacket, 100, "\r\n", "\t", 1);
    EXPECT_NE(custom.find("\r\n\t\t<rdf:Description"), std::string::npos) << custom;
    EXPECT_NE(custom.find("<?xpacket end=\"r\"?>"), std::string::npos);

    std::string exact;
    // With this option the number is the size of the whole packet, not of the padding. A length of
    // 100 must therefore fail below, since the header and the opening RDF tag alone need more than
    // that.
    meta.SerializePacket(&exact, kXMP_ExactPacketLength, 4000);
    EXPECT_EQ(exact.size(), 4000u);
    EXPECT_THROW(meta.SerializePacket(&exact, kXMP_ExactPacketLength, 100), XMP_Error);
    EXPECT_THROW(meta.SerializePacket(&exact, 0, 0, "<x/>"), XMP_Error) << "newline text must be a newline";
    EXPECT_THROW(meta.SerializePacket(&exact, 0x8000), XMP_Error) << "unknown option bits";
}

TEST(XMPSerialize, RoundTripKeepsTheDataModelInEveryForm)
{
    // The second model says nothing about a named subject: the subject must survive too.
    const SXMPMeta models[] = {richModel(), parsed("<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                                                   "<rdf:Description rdf:about='uuid:7'/></rdf:RDF>")};
    // A zero means the default form: wrapped, writable, with values as elements.
    const XMP_OptionBits forms[] = {0, kXMP_UseCompactFormat, kXMP_OmitPacketWrapper, kCompactUnwrapped,
                                    kXMP_ReadOnlyPacket};
    for (const auto& original : models) {
        for (const auto options : forms) {
            std::string out;
            original.SerializePacket(&out, options);
            const SXMPMeta back = parsed(out);
            // The models are compared, not their text, so a form may lay values out differently as
            // long as nothing is lost. The flattened dumps serve only as the failure message.
            EXPECT_TRUE(back.SameDataModel(original)) << "options " << options << "\n" << out << "\n"
                                                      << xmptest::flatten(back) << "---\n"
                                                      << xmptest::flatten(original);
            // Writing the reparsed model must give the same bytes as writing the original, so the
            // output cannot depend on how a model was built.
            std::string again;
            back.SerializePacket(&again, options);
            EXPECT_EQ(again, out) << "serialising is deterministic";
        }
    }
}

TEST(XMPSerialize, TheDeepestModelsRoundTrip)
{
    // 128 levels of qualified arrays: the form that takes the most XML elements per level.
    std::string open, close;
    // Each pass opens three nested elements: the property or item, its rdf:value and the rdf:Seq.
    // The 127 passes plus the leaf item make 128 levels, with 381 elements open around the leaf.
    for (int i = 0; i < 127; ++i) {
        open += (i == 0 ? "<ex:p" : "<rdf:li");
        open += " rdf:parseType='Resource'><ex:q>z</ex:q><rdf:value><rdf:Seq>";
        // Closing tags are prepended, so the innermost level closes first.
        close = std::string("</rdf:Seq></rdf:value>") + (i == 0 ? "</ex:p>" : "</rdf:li>") + close;
    }
    const SXMPMeta arrays = parsed(rdf(open + "<rdf:li>leaf</rdf:li>" + close));

    SXMPMeta structs;
    std::string path = "dc:s0";
    // The path ends with 128 steps, dc:s0 to dc:s127. One more step must be refused at write time,
    // which shows that 128 is the limit and not just a depth that happens to work.
    for (int i = 1; i < 128; ++i)
        path += "/dc:s" + std::to_string(i);
    structs.WriteText(xmp_ns::kDC, path.c_str(), "leaf");
    EXPECT_THROW(structs.WriteText(xmp_ns::kDC, (path + "/dc:more").c_str(), "x"), XMP_Error);

    // The cast gives both list entries the same pointer type; without it the type of the braced
    // list could not be deduced.
    for (const SXMPMeta* model : {&arrays, static_cast<const SXMPMeta*>(&structs)}) {
        for (const auto options : {XMP_OptionBits{0}, kCompactUnwrapped}) {
            std::string out;
            model->SerializePacket(&out, options);
            EXPECT_TRUE(parsed(out).SameDataModel(*model));
        }
    }
}

TEST(XMPSerialize, PrefixClashesAndUnknownNamespacesGetDistinctPrefixes)
{
    // A packet that binds "dc" to some other URI and uses a default-namespace element.
    const std::string packet =
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:dc='http://not-dublin-core.example/' xmlns:real='http://purl.org/dc/elements/1.1/'>"
        "<dc:a>fake</dc:a><real:format>x</real:format><b xmlns='http://default.example/'>d</b>"
        "<xmlish:c xmlns:xmlish='http://reserved-prefix.example/'>r</xmlish:c>"
        "</rdf:Description></rdf:RDF>";
    const SXMPMeta meta = parsed(packet);
    std::string out;
    meta.SerializePacket(&out, kCompactUnwrapped);
    // The registered prefix goes to the Dublin Core URI although the packet called it "real", and
    // the other URI has to take a different prefix. Swapping them or binding dc twice would put
    // values into the wrong namespace.
    EXPECT_NE(out.find("xmlns:dc=\"http://purl.org/dc/elements/1.1/\""), std::string::npos) << out;
    EXPECT_EQ(out.find("xmlns:dc=\"http://not-dublin-core.example/\""), std::string::npos) << out;
    EXPECT_EQ(out.find("xmlns:xml"), std::string::npos) << "prefixes starting with xml are reserved";
    // The model must compare equal even though several prefixes in the output differ from those in
    // the packet.
    EXPECT_TRUE(parsed(out).SameDataModel(meta)) << out;
}

} // namespace
