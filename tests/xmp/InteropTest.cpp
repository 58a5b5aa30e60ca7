// Interoperability both ways: packets we write are valid RDF/XML for rapper and exiftool reads
// their values; sidecars exiftool writes parse into the values it was given.

#include "XMPTestSupport.hpp"

#include "sdk/xmp/XMP_Namespaces.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace {

using mxfxmp::test::ScratchDir;

// Exchanges packets with the rapper and exiftool command line programs and compares what each side
// reads. Two tests serialize sampleModel in each form of kForms, write it to a scratch file, and
// check the exit status and captured output of a tool run on that file. The third goes the other
// way: exiftool makes a sidecar, SXMPMeta parses it, and the result is serialized again for
// exiftool to read. Both programs must be found by the shell, or the status checks fail.
struct CommandResult {
    int status;
    std::string out;
};

// Runs a shell command; stdout is captured, stderr passes through to the test log.
CommandResult run(const std::string& command)
{
    // The status starts at -1, which no exit code can equal, so a pipe that fails to open is never
    // taken for success.
    CommandResult r{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return r;
    std::array<char, 4096> buf;
    std::size_t n;
    // Reads until the child closes its output. Appending by count keeps the bytes as they came,
    // with no terminator needed.
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
        r.out.append(buf.data(), n);
    // pclose waits for the child and returns a wait status, not an exit code, so the code must be
    // unpacked; an abnormal end gives -1.
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string quoted(const std::filesystem::path& p)
{
    // Inside single quotes the shell expands nothing and does not split at spaces, so the path
    // stays one argument.
    std::string q = "'";
    q += p.string();
    q += '\'';
    return q;
}

// Everything the interop checks look at: simple values with awkward text, an ordered array,
// a language alternative, a struct, a qualified item and a URI.
SXMPMeta sampleModel()
{
    SXMPMeta meta;
    meta.WriteText(xmp_ns::kDC, "dc:format", "video/mxf");
    // Holds characters that XML must escape, and é as the two UTF-8 bytes C3 A9.
    meta.WriteText(xmp_ns::kAS11Core, "as11c:seriesTitle", "Fish & \"Chips\" <ltd> \xC3\xA9t\xC3\xA9");
    meta.WriteText(xmp_ns::kAS11UKDPP, "as11u:synopsis", "line one\nline two");
    meta.AppendItem(xmp_ns::kAS11UKDPP, "as11u:distributor", kXMP_PropArrayIsOrdered, "BBC");
    meta.AppendItem(xmp_ns::kAS11UKDPP, "as11u:distributor", kXMP_PropArrayIsOrdered, "ITV");
    // Creates the empty language alternative first; the two writes below then add items to it,
    // selected by language.
    meta.WriteText(xmp_ns::kDC, "dc:title", "", kXMP_PropArrayIsAltText);
    meta.WriteText(xmp_ns::kDC, "dc:title[?xml:lang='x-default']", "Hello");
    meta.WriteText(xmp_ns::kDC, "dc:title[?xml:lang='fr']", "Bonjour");
    // The struct box is never written itself; writing a field by its path brings it into being.
    meta.WriteText(xmp_ns::kAS11Structural, "as11s:box/as11s:width", "1920");
    meta.WriteText(xmp_ns::kAS11Structural, "as11s:box/as11s:height", "1080");
    meta.AppendItem(xmp_ns::kDC, "dc:creator", kXMP_PropArrayIsOrdered, "Ann");
    // A qualifier on the item makes RDF carry the name in rdf:value, which is why rapper is
    // expected to report a value triple for Ann.
    meta.WriteText(xmp_ns::kDC, "dc:creator[1]/?as11s:role", "editor");
    // The URI flag makes the value a resource rather than a literal, so rapper shows it in angle
    // brackets, not quotes.
    meta.WriteText(xmp_ns::kDC, "dc:source", "http://example.com/tape?a=1&b=2", kXMP_PropValueIsURI);
    return meta;
}

// The first form is compact without the packet wrapper, the second has neither option set. Both
// must give the same values.
constexpr XMP_OptionBits kForms[] = {kXMP_OmitPacketWrapper | kXMP_UseCompactFormat, 0};

TEST(XMPInterop, RapperAcceptsOurPacketsAndSeesTheTriples)
{
    ScratchDir dir;
    for (const auto options : kForms) {
        std::string packet;
        sampleModel().SerializePacket(&packet, options);
        const auto file = dir / "packet.xmp";
        mxfxmp::test::writeFile(file, packet);
        // The last argument is the base URI, which shows up as the subject of the top-level
        // properties.
        const CommandResult r = run("rapper -q -i rdfxml -o ntriples " + quoted(file) + " http://base/");
        // Stops the test here, as missing triples would say nothing new once the packet is
        // refused.
        ASSERT_EQ(r.status, 0) << "rapper refused:\n" << packet;
        const char* expected[] = {
            "<http://base/> <http://purl.org/dc/elements/1.1/format> \"video/mxf\" .",
            "<http://base/> <http://www.amwa.tv/mxf/as/11/core/seriesTitle> \"Fish & \\\"Chips\\\" <ltd> \\u00E9t\\u00E9\" .",
            "<http://www.amwa.tv/mxf/as/11/ukdpp/synopsis> \"line one\\nline two\" .",
            "<http://www.w3.org/1999/02/22-rdf-syntax-ns#_2> \"ITV\" .",
            "\"Bonjour\"@fr .",
            "<http://ns.brimtarn.velto/mxf/as/11/structural/width> \"1920\" .",
            "<http://www.w3.org/1999/02/22-rdf-syntax-ns#value> \"Ann\" .",
            "<http://ns.brimtarn.velto/mxf/as/11/structural/role> \"editor\" .",
            "<http://base/> <http://purl.org/dc/elements/1.1/source> <http://example.com/tape?a=1&b=2> .",
        };
        for (const char* triple : expected)
            EXPECT_NE(r.out.find(triple), std::string::npos) << "options " << options << ": missing " << triple
                                                             << "\n" << r.out;
    }
}

TEST(XMPInterop, ExiftoolReadsOurValues)
{
    ScratchDir dir;
    for (const auto options : kForms) {
        std::string packet;
        sampleModel().SerializePacket(&packet, options);
        const auto file = dir / "packet.xmp";
        mxfxmp::test::writeFile(file, packet);
        // The s3 option prints bare values, one line per tag in the order asked, and sep joins
        // list items with a bar. Struct fields have flattened names, so box/width is BoxWidth.
        const CommandResult r = run("exiftool -f -s3 -sep '|' -XMP-dc:Format -XMP-as11c:SeriesTitle -XMP-as11u:Synopsis "
                          "-XMP-as11u:Distributor -XMP-dc:Title -XMP-dc:Title-fr -XMP-as11s:BoxWidth "
                          "-XMP-as11s:BoxHeight -XMP-dc:Creator " + quoted(file));
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "video/mxf\n"
                         "Fish & \"Chips\" <ltd> \xC3\xA9t\xC3\xA9\n"
                         "line one.line two\n" // exiftool prints a newline as '.' here; rapper checks it exactly
                         "BBC|ITV\n"
                         "Hello\n"
                         "Bonjour\n"
                         "1920\n"
                         "1080\n"
                         "Ann\n")
            << "options " << options << "\n" << packet;
    }
}

TEST(XMPInterop, ExiftoolSidecarsParseIntoTheirValues)
{
    ScratchDir dir;
    const auto file = dir / "made.xmp";
    // A repeated tag adds a list item, braces give a struct, and a title without a language suffix
    // is the x-default one.
    const CommandResult made = run("exiftool -q -o " + quoted(file) +
                         " '-XMP-dc:Title=Caf\xC3\xA9 & <co>' -XMP-dc:Title-fr=Bonjour -XMP-dc:Creator=Ann"
                         " -XMP-dc:Creator=Bob -XMP-dc:Subject=news -XMP-dc:Subject=sport -XMP-dc:Format=video/mxf"
                         " '-XMP-iptcCore:CreatorContactInfo={CiAdrCity=Paris,CiEmailWork=a@b.c}'"
                         " '-XMP-dc:Date=2024:05:17 09:30:15+02:00'");
    ASSERT_EQ(made.status, 0);
    const std::string packet = mxfxmp::test::readFile(file);
    SXMPMeta meta;
    ASSERT_NO_THROW(meta.ParsePacket(packet)) << packet;
    const std::string iptc = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
    // The path below needs this prefix. The call comes after the parse, so the parse cannot depend
    // on it.
    SXMPMeta::RegisterNamespace(iptc.c_str(), "Iptc4xmpCore");

    std::string v;
    EXPECT_TRUE(meta.ReadText(xmp_ns::kDC, "dc:title[?xml:lang='x-default']", &v));
    EXPECT_EQ(v, "Caf\xC3\xA9 & <co>");
    EXPECT_TRUE(meta.ReadText(xmp_ns::kDC, "dc:title[?xml:lang='fr']", &v));
    EXPECT_EQ(v, "Bonjour");
    ASSERT_EQ(meta.ArrayItemCount(xmp_ns::kDC, "dc:creator"), 2);
    // Items count from 1, so index 2 is Bob.
    EXPECT_TRUE(meta.ReadArrayItem(xmp_ns::kDC, "dc:creator", 2, &v));
    EXPECT_EQ(v, "Bob");
    XMP_OptionBits opts = 0;
    EXPECT_TRUE(meta.ReadText(xmp_ns::kDC, "dc:subject", &v, &opts));
    // Masking both flags and expecting only the array one proves the list is unordered; a Seq
    // would have both set.
    EXPECT_EQ(opts & (kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered), kXMP_PropValueIsArray) << "a Bag";
    EXPECT_TRUE(meta.ReadText(xmp_ns::kDC, "dc:format", &v));
    EXPECT_EQ(v, "video/mxf");
    EXPECT_TRUE(meta.ReadText(iptc.c_str(), "Iptc4xmpCore:CreatorContactInfo/Iptc4xmpCore:CiAdrCity", &v));
    EXPECT_EQ(v, "Paris");
    XMPDateValue date;
    // Here dc:date is an array, so the date is read from its first item.
    ASSERT_TRUE(meta.ReadDate(xmp_ns::kDC, "dc:date[1]", &date));
    EXPECT_EQ(date.year, 2024);
    EXPECT_EQ(date.hour, 9);
    EXPECT_EQ(date.tzHour, 2);

    // And what we write back from it is still what exiftool reads.
    std::string ours;
    // The packet is rebuilt from the parsed model, so a value lost in parsing or writing shows up
    // in the comparison.
    meta.SerializePacket(&ours, kXMP_OmitPacketWrapper | kXMP_UseCompactFormat);
    const auto back = dir / "back.xmp";
    mxfxmp::test::writeFile(back, ours);
    const CommandResult r = run("exiftool -f -s3 -sep '|' -XMP-dc:Title -XMP-dc:Creator -XMP-dc:Subject "
                      "-XMP-iptcCore:CreatorCity " + quoted(back));
    EXPECT_EQ(r.out, "Caf\xC3\xA9 & <co>\nAnn|Bob\nnews|sport\nParis\n") << ours;
}

} // namespace
