// `mxfxmp read`, `read --json` and `info` run as a user runs them: through the host, the
// plug-in's C API table and the handler, on the interop files and on fixtures.

#include "tests/read/InteropChecks.hpp"
#include "tests/read/InteropExpectations.hpp"
#include "tests/read/ReadSupport.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;
using mxfxmp::test::ScratchDir;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

// Runs build/bin/mxfxmp with the plug-in and dictionaries beside it; as user 65534 when asked
// (root passes every permission check).
// The host, the plug-in and the dictionaries copied where another user can reach them: the
// build tree may lie below a folder only its owner may enter (a fresh clone in mktemp -d).
fs::path HostForOtherUsers()
{
    static const ScratchDir copies;
    static const fs::path host = [] {
        const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
        fs::permissions(copies.path(), fs::perms(0755));
        for (const char* name : {"mxfxmp", "libmxfxmp.so"})
            fs::copy_file(bin / name, copies / name, fs::copy_options::overwrite_existing);
        fs::copy(bin / "Dictionaries", copies / "Dictionaries", fs::copy_options::recursive);
        fs::permissions(copies / "Dictionaries", fs::perms(0755));
        return copies / "mxfxmp";
    }();
    return host;
}

Outcome Host(const std::string& arguments, bool asNobody = false)
{
    ScratchDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const bool otherUser = asNobody && ::geteuid() == 0;
    const fs::path host =
        otherUser ? HostForOtherUsers() : fs::read_symlink("/proc/self/exe").parent_path() / "mxfxmp";
    std::string command = "env -u MXFXMP_PLUGIN -u MXFXMP_DICTIONARIES ";
    if (otherUser)
        command += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    command += Quote(host.string()) + " " + arguments + " >" + Quote((dir / "out").string()) + " 2>" +
               Quote((dir / "err").string()) + " </dev/null";
    const int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = mxfxmp::test::readFile(dir / "out");
    o.err = mxfxmp::test::readFile(dir / "err");
    return o;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(HostRead, InteropFilesGiveTheirREADMEValues)
{
    MXFXMP_REQUIRE_INTEROP();
    for (const auto& file : mxfxmp::test::InteropFiles()) {
        SCOPED_TRACE(file.name);
        const Outcome o = Host("read " + Quote((mxfxmp::test::interopDir() / file.name).string()));
        ASSERT_EQ(o.status, 0) << o.err;
        SXMPMeta meta;
        meta.ParsePacket(o.out);
        mxfxmp::test::ExpectInteropPacket(meta, file);
    }
}

// rapper, an independent RDF/XML parser, reads what the host prints: one triple per simple
// value, and the AS-11 texts arrive intact.
TEST(HostRead, PacketIsRDFThatAPeerParserReads)
{
    MXFXMP_REQUIRE_INTEROP();
    ScratchDir dir;
    const Outcome o = Host("read " + Quote((mxfxmp::test::interopDir() / "a_ukdpp_full_3parts_1080i50.mxf").string()));
    ASSERT_EQ(o.status, 0) << o.err;
    mxfxmp::test::writeFile(dir / "a.xmp", o.out);
    const std::string command = "rapper -q -i rdfxml -o ntriples " + Quote((dir / "a.xmp").string()) +
                                " http://example.org/clip >" + Quote((dir / "nt").string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string triples = mxfxmp::test::readFile(dir / "nt");
    EXPECT_TRUE(Contains(triples, "<http://www.amwa.tv/mxf/as/11/core/shimName> \"UK DPP HD\""));
    EXPECT_TRUE(Contains(triples, "<http://www.amwa.tv/mxf/as/11/ukdpp/pictureRatio> \"14:9\""));
    EXPECT_TRUE(Contains(triples, "<http://purl.org/dc/elements/1.1/identifier> "
                                  "\"060A2B340101010501010F20130000000D1D3913B86E454BAD6F9231DDEED6EA\""));
    // 47 simple values (48 properties less three lists), each list a node, its type and items.
    EXPECT_GT(std::count(triples.begin(), triples.end(), '\n'), 50);
}

TEST(HostRead, JsonListsPropertiesWithArraysAsArrays)
{
    MXFXMP_REQUIRE_INTEROP();
    const Outcome full = Host("read --json " + Quote((mxfxmp::test::interopDir() / "a_ukdpp_full_3parts_1080i50.mxf").string()));
    ASSERT_EQ(full.status, 0) << full.err;
    for (const char* part : {
             "\"as11c:seriesTitle\": \"Ærøskøbing Chronicles — Série 2 «Øst»\"",
             "\"as11c:episodeTitleNumber\": \"Episode 7: Naïve Ünïcode & <Markup> \\\"Quotes\\\" 'Apos'\"",
             "\"as11u:synopsis\": \"Line one of the synopsis.\\nLine two: Ærø & <Tōkyō> \\\"quoted\\\".\"",
             "\"as11u:distributor\": [\n    \"Ærø Distribution GmbH\"\n  ]",
             "\"as11u:programmeDuration\": \"42762\"",
             "\"as11s:afd\": \"10\"",
         })
        EXPECT_TRUE(Contains(full.out, part)) << part << "\n" << full.out;
    EXPECT_EQ(full.out.front(), '{');

    const Outcome plain = Host("read --json " + Quote((mxfxmp::test::interopDir() / "d_plain_op1a_1080i50.mxf").string()));
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "{\n  \"dc:identifier\": \"060A2B340101010501010F20130000009FCD72C153204D8A976E516BE5697554\"\n}\n");
}

TEST(HostRead, SidecarThatDoesNotParseIsAClearError)
{
    ScratchDir dir;
    const fs::path media = dir / "clip.mxf";
    fx::writeFixture(fx::FixtureOptions{}, media);
    mxfxmp::test::writeFile(dir / "clip.mxf.xmp", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><oops");
    for (const char* command : {"read ", "read --json "}) {
        const Outcome o = Host(command + Quote(media.string()));
        EXPECT_EQ(o.status, 1) << command;
        EXPECT_TRUE(o.out.empty()) << command << o.out;
        EXPECT_TRUE(Contains(o.err, "mxfxmp: " + media.string() + ": the XMP packet does not parse")) << o.err;
    }
}

TEST(HostRead, FixtureWithSidecarThroughTheHost)
{
    ScratchDir dir;
    const fs::path media = dir / "clip.mxf";
    fx::FixtureOptions options;
    options.as11.ukdpp->synopsis.reset();
    fx::writeFixture(options, media);
    mxfxmp::test::writeFile(dir / "clip.mxf.xmp",
                            "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                            "<rdf:Description rdf:about='' xmlns:as11u='http://www.amwa.tv/mxf/as/11/ukdpp/'"
                            " xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                            "<as11u:synopsis>Kept from the sidecar</as11u:synopsis>"
                            "<as11u:genre>Overwritten</as11u:genre><dc:format>application/mxf</dc:format>"
                            "</rdf:Description></rdf:RDF>");
    const Outcome o = Host("read --json " + Quote(media.string()));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(Contains(o.out, "\"as11u:synopsis\": \"Kept from the sidecar\"")) << o.out;
    EXPECT_TRUE(Contains(o.out, "\"as11u:genre\": \"Documentary\"")) << o.out;
    EXPECT_TRUE(Contains(o.out, "\"dc:format\": \"application/mxf\"")) << o.out;
}

TEST(HostInfo, FilesDateAndWritability)
{
    ScratchDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    const fs::path media = dir / "clip.mxf";
    fx::writeFixture(fx::FixtureOptions{}, media);
    fs::permissions(media, fs::perms(0644));

    const Outcome fresh = Host("info " + Quote(media.string()));
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_TRUE(Contains(fresh.out, "format answer: accepted")) << fresh.out;
    EXPECT_TRUE(Contains(fresh.out, "metadata files:\n  " + media.string() + ".xmp\n")) << fresh.out;
    EXPECT_TRUE(Contains(fresh.out, "associated resources:\n  " + media.string() + ".xmp\n  " + media.string() + "\n"))
        << fresh.out;
    EXPECT_TRUE(Contains(fresh.out, "modification date: (unknown)")) << fresh.out; // no sidecar yet
    EXPECT_TRUE(Contains(fresh.out, "writable: yes")) << fresh.out;
    EXPECT_FALSE(fs::exists(media.string() + ".xmp")); // the probe leaves nothing behind

    // A sidecar the user may read but not write.
    mxfxmp::test::writeFile(media.string() + ".xmp", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/>");
    fs::permissions(media.string() + ".xmp", fs::perms(0444));
    const Outcome readOnly = Host("info " + Quote(media.string()), true);
    ASSERT_EQ(readOnly.status, 0) << readOnly.err;
    EXPECT_TRUE(Contains(readOnly.out, "writable: no")) << readOnly.out;
    EXPECT_FALSE(Contains(readOnly.out, "modification date: (unknown)")) << readOnly.out;
}

} // namespace
