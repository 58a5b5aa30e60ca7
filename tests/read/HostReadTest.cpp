// `mxfxmp read`, `read --json` and `info` run as a user runs them: through the host, the
// plug-in's C API table and the handler, on the interop files and on fixtures.

#include "tests/read/InteropChecks.hpp"
#include "tests/read/InteropExpectations.hpp"
#include "tests/read/ReadSupport.hpp"
#include "tests/support/TestFiles.hpp"
#include "mapping/AS11ItemRules.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;
using mxfxmp::test::ScratchDir;
using Json = nlohmann::ordered_json;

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

// An independent AS-11 parser's typed values (the .as11.json beside each interop file, its last
// closed complete copy) are what `read --json` gives, item by item, number for number; the files
// come back in the order given, whatever the workers' order.
TEST(HostRead, JsonAgreesWithAnIndependentParserItemByItem)
{
    MXFXMP_REQUIRE_INTEROP();
    std::string arguments = "read --json -j 3";
    std::vector<std::string> names;
    for (const auto& file : mxfxmp::test::InteropFiles()) {
        names.push_back(file.name);
        arguments += " " + Quote((mxfxmp::test::interopDir() / file.name).string());
    }
    const Outcome o = Host(arguments);
    ASSERT_EQ(o.status, 0) << o.err;
    const Json all = Json::parse(o.out);
    ASSERT_TRUE(all.is_array());
    ASSERT_EQ(all.size(), names.size());
    // The independent parser's spelling of two item names.
    const std::map<std::string, std::string> peerNames = {{"ThreeD", "3D"}, {"ThreeDType", "3DType"}};
    std::size_t compared = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const Json& ours = all[i];
        EXPECT_EQ(ours["SourceFile"], (mxfxmp::test::interopDir() / names[i]).string());
        EXPECT_EQ(ours["JSONShape"], 1);
        EXPECT_EQ(ours["CreatingLibrary"]["name"], "mxfxmp");
        const fs::path peerFile = mxfxmp::test::interopDir() / (fs::path(names[i]).stem().string() + ".as11.json");
        const Json copies = Json::parse(mxfxmp::test::readFile(peerFile));
        const Json& final = copies.back();
        if (!ours.contains("as11c:shimName")) {
            // Not a file whose AS-11 metadata the plug-in maintains: nothing but the identifier.
            const Json& core = final["core"];
            EXPECT_FALSE(core.is_object() && core.value("ShimName", "").rfind("UK DPP", 0) == 0);
            continue;
        }
        for (const auto& [framework, section] : {std::pair{XMP_PLUGIN::AS11Framework::Core, "core"},
                                                 std::pair{XMP_PLUGIN::AS11Framework::UKDPP, "ukdpp"}}) {
            for (const auto& [item, value] : final[section].items()) {
                const auto alias = peerNames.find(item);
                const auto* rule = XMP_PLUGIN::FindAS11ItemRule(framework, alias != peerNames.end() ? alias->second : item);
                ASSERT_NE(rule, nullptr) << item;
                const std::string property(rule->propertyPath);
                ASSERT_TRUE(ours.contains(property)) << property;
                const Json& mine = ours[property];
                if (mine.is_array()) { // a list: the file holds its items joined by "; "
                    std::string joined;
                    for (const auto& part : mine) joined += (joined.empty() ? "" : "; ") + part.get<std::string>();
                    EXPECT_EQ(joined, value) << property;
                } else if (rule->type == XMP_PLUGIN::AS11ItemType::Timestamp) {
                    EXPECT_EQ(value.get<std::string>().rfind(mine.get<std::string>() + "T", 0), 0u) << property;
                } else {
                    EXPECT_EQ(mine, value) << property;
                    EXPECT_EQ(mine.type_name(), std::string(value.type_name())) << property;
                }
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 80u);
    EXPECT_EQ(all[0]["as11s:afd"], 10);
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
        EXPECT_EQ(o.out, std::string(command) == "read " ? "" : "[]\n") << command << o.out;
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
    const Json json = Json::parse(o.out).at(0);
    EXPECT_EQ(json["as11u:synopsis"], "Kept from the sidecar") << o.out;
    EXPECT_EQ(json["as11u:genre"], "Documentary") << o.out;
    EXPECT_EQ(json["dc:format"], "application/mxf") << o.out;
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
    EXPECT_TRUE(Contains(fresh.out, "  MXF file: writable\n  sidecar " + media.string() + ".xmp: not there; can be created\n"))
        << fresh.out;
    EXPECT_FALSE(fs::exists(media.string() + ".xmp")); // the probe leaves nothing behind

    // A sidecar the user may read but not write.
    mxfxmp::test::writeFile(media.string() + ".xmp", "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/>");
    fs::permissions(media.string() + ".xmp", fs::perms(0444));
    const Outcome readOnly = Host("info " + Quote(media.string()), true);
    ASSERT_EQ(readOnly.status, 0) << readOnly.err;
    EXPECT_TRUE(Contains(readOnly.out, "writable: no")) << readOnly.out;
    EXPECT_TRUE(Contains(readOnly.out, "  sidecar " + media.string() + ".xmp: read-only for this user\n")) << readOnly.out;
    EXPECT_FALSE(Contains(readOnly.out, "modification date: (unknown)")) << readOnly.out;
}

} // namespace
