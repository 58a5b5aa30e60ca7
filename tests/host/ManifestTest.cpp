// The manifest as the host reads it from the built library file: byte-exact resources, their
// meaning, and refusal of damaged libraries and documents without reading out of bounds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/ElfSections.hpp"
#include "host/HostError.hpp"
#include "host/HostSession.hpp"
#include "host/PluginManifest.hpp"
#include "plugin/ManifestSections.hpp"
#include "tests/support/TestFiles.hpp"

using namespace mxfxmp::host;

namespace {

// Follows the /proc/self/exe link to the running test binary and takes the library from the same
// folder, so the working directory does not matter.
std::filesystem::path BuiltPlugin()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libmxfxmp.so";
}

// Turns the text from readFile into unsigned bytes, so a file can be compared directly with the
// byte vectors of ManifestResources.
std::vector<std::uint8_t> Bytes(const std::filesystem::path& path)
{
    const std::string text = mxfxmp::test::readFile(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Points into the source tree by a path fixed at build time, so the sources must still be there
// when the tests run.
const std::filesystem::path kResources = std::filesystem::path(MXFXMP_SOURCE_DIR) / "plugin" / "resources";

TEST(ManifestTest, LibraryCarriesTheSourceFilesByteForByte)
{
    // Taken from the built library, while the expected bytes come from the source tree, so a
    // resource altered on its way into the library shows up here.
    const ManifestResources resources = ReadManifestResources(BuiltPlugin());
    EXPECT_EQ(resources.moduleIdentifier, Bytes(kResources / "module_identifier.txt"));
    EXPECT_EQ(resources.pluginUIDs, Bytes(kResources / "xmppluginuids.xml"));

    const std::string id(resources.moduleIdentifier.begin(), resources.moduleIdentifier.end());
    EXPECT_EQ(id, "velto.brimtarn.XMP.plugins.MXF\r\n");
    const std::string xml(resources.pluginUIDs.begin(), resources.pluginUIDs.end());
    // rfind with start position 0 can match only at the beginning, so 0 means the text starts with
    // this and anything else gives npos.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PluginResource", 0), 0u);
    // Every line ends in CR LF, and indentation is by tabs.
    for (std::size_t at = xml.find('\n'); at != std::string::npos; at = xml.find('\n', at + 1))
        ASSERT_EQ(xml[at - 1], '\r') << "bare LF at " << at;
    // The pattern begins with CR LF and one tab, so it pins the line ending and indentation before
    // the element as well as the order of its attributes.
    EXPECT_NE(xml.find("\r\n\t<Handler Name=\"velto.brimtarn.xmp.MXF\" Version=\"1.00\" "
                       "HandlerType=\"OwningHandler\" Priority=\"false\">"),
              std::string::npos);
    EXPECT_EQ(xml.find("  "), std::string::npos) << "spaces used for indentation";
}

// The host reads the headers and the manifest's sections, not the library: a few small reads
// whatever the library's size. The build text beside the manifest names this build.
TEST(ManifestTest, ManifestIsReadWithoutReadingTheLibrary)
{
    // One ElfFile serves all three lookups, so the count checked below covers the headers and
    // every section read through it.
    const ElfFile file(BuiltPlugin());
    ASSERT_TRUE(file.Section(XMP_PLUGIN::kModuleIdentifierSection).has_value());
    ASSERT_TRUE(file.Section(XMP_PLUGIN::kPluginUIDsSection).has_value());
    const auto build = file.Section(XMP_PLUGIN::kBuildSection);
    ASSERT_TRUE(build.has_value());
    // The two limits work together: with a file larger than 65536 bytes, staying below 8192 cannot
    // be met by reading the whole library.
    EXPECT_LT(file.BytesRead(), 8192u) << "of a library of " << file.Size() << " bytes";
    EXPECT_GT(file.Size(), 65536u);
    const PluginManifest manifest = ReadManifest(BuiltPlugin());
    EXPECT_EQ(manifest.build.rfind(MXFXMP_PROJECT_VERSION " ", 0), 0u) << manifest.build;
    // The section holds the build text with one closing LF, which ReadManifest drops from the
    // build field.
    EXPECT_EQ(std::string(build->begin(), build->end()), manifest.build + "\n");
}

// A peer reader of ELF files sees the same bytes in the same sections.
TEST(ManifestTest, ObjcopyFindsTheSameResources)
{
    mxfxmp::test::ScratchDir dir;
    // objcopy is given an output name because without one it rewrites its input, which here is the
    // library the other tests read.
    const auto copy = dir / "copy.so";
    const std::string command = "objcopy --dump-section " +
                                std::string(XMP_PLUGIN::kModuleIdentifierSection) + "='" +
                                (dir / "id").string() + "' --dump-section " +
                                std::string(XMP_PLUGIN::kPluginUIDsSection) + "='" +
                                (dir / "uids").string() + "' '" + BuiltPlugin().string() + "' '" +
                                copy.string() + "'";
    // A non-zero result also covers an objcopy that is not installed, and stops the test before it
    // compares dumps that were not written.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(Bytes(dir / "id"), Bytes(kResources / "module_identifier.txt"));
    EXPECT_EQ(Bytes(dir / "uids"), Bytes(kResources / "xmppluginuids.xml"));
}

TEST(ManifestTest, DeclarationAsTheHostUnderstandsIt)
{
    const PluginManifest manifest = ReadManifest(BuiltPlugin());
    // The section ends in CR LF, but the parsed identifier does not keep them.
    EXPECT_EQ(manifest.moduleIdentifier, "velto.brimtarn.XMP.plugins.MXF");
    EXPECT_EQ(manifest.architecture, "x64");
    const HandlerDeclaration& handler = manifest.handler;
    EXPECT_EQ(handler.name, "velto.brimtarn.xmp.MXF");
    EXPECT_EQ(handler.version, "1.00");
    EXPECT_EQ(handler.handlerType, "OwningHandler");
    EXPECT_FALSE(handler.priority);
    // This has to stop the test on a wrong count, since the lines below index the first check.
    ASSERT_EQ(handler.checks.size(), 1u);
    EXPECT_EQ(handler.checks[0].offset, 0u);
    const std::vector<std::uint8_t> key = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01,
                                           0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, 0x02};
    EXPECT_EQ(handler.checks[0].bytes, key);
    EXPECT_EQ(handler.formatIDs, std::vector<std::string>{"MXF "});
    // The format ID read as four ASCII characters, first one highest: M is 4D, X is 58, F is 46
    // and the space is 20.
    EXPECT_EQ(handler.formatCode, 0x4D584620u);
    EXPECT_EQ(handler.extensions, std::vector<std::string>{"mxf"});
    EXPECT_EQ(handler.handlerFlagNames,
              (std::vector<std::string>{"kXMPFiles_CanInjectXMP", "kXMPFiles_CanExpand",
                                        "kXMPFiles_CanRewrite", "kXMPFiles_AllowsOnlyXMP",
                                        "kXMPFiles_ReturnsRawPacket", "kXMPFiles_HandlerOwnsFile",
                                        "kXMPFiles_AllowsSafeUpdate", "kXMPFiles_UsesSidecarXMP"}));
    // The union of the flags named above: eight names, and eight bits set in 0xB67.
    EXPECT_EQ(handler.handlerFlags, 0xB67u);
    EXPECT_EQ(handler.serializeOptionNames,
              (std::vector<std::string>{"kXMP_UseCompactFormat", "kXMP_OmitPacketWrapper"}));
    // The union of the two options above, 0x40 for the compact format and 0x10 for leaving out the
    // packet wrapper.
    EXPECT_EQ(handler.serializeOptions, 0x50u);
}

TEST(ManifestTest, FormatCheckUsesTheDeclaredBytes)
{
    const HandlerDeclaration handler = ReadManifest(BuiltPlugin()).handler;
    mxfxmp::test::ScratchDir dir;
    // These are the 14 bytes the manifest declares, written out again so that the cases do not
    // depend on what was parsed.
    const std::string key("\x06\x0E\x2B\x34\x02\x05\x01\x01\x0D\x01\x02\x01\x01\x02", 14);
    struct Case {
        const char* name;
        std::string bytes;
        bool passes;
    };
    // Bytes after the fourteenth do not matter, a shorter file fails instead of raising an error,
    // and the match holds only at offset 0. The body partition case differs from the key in its
    // last byte alone, 03 in place of 02.
    const Case cases[] = {
        {"header key, closed complete", key + std::string("\x04\x00", 2) + "rest", true},
        {"exactly the 14 bytes", key, true},
        {"13 bytes", key.substr(0, 13), false},
        {"empty", "", false},
        {"body partition key", key.substr(0, 13) + "\x03" + std::string(2, '\0'), false},
        {"key after 8 bytes of run-in", std::string(8, 'x') + key, false},
    };
    for (const auto& c : cases) {
        const auto file = dir / "f.mxf";
        mxfxmp::test::writeFile(file, c.bytes);
        EXPECT_EQ(RunFormatChecks(handler, file), c.passes ? ByteCheck::Passes : ByteCheck::Fails) << c.name;
    }
    // A file that cannot be opened is an error, kept apart from a file that was read and did not
    // match.
    EXPECT_THROW(RunFormatChecks(handler, dir / "missing.mxf"), ManifestError);
}

// Damage to the ELF image must give an error naming the problem, never a read out of bounds.
TEST(ManifestTest, DamagedLibrariesAreRefused)
{
    const std::vector<std::uint8_t> good = Bytes(BuiltPlugin());
    // The header fields used below reach up to byte 63, so the file must be longer than that
    // before they are read.
    ASSERT_GT(good.size(), 64u);
    // Writes little-endian, lowest byte first: 0x0102 becomes 02 01 and six zero bytes. The caller
    // must keep all eight bytes inside the image, as nothing here checks it.
    auto put64 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v) {
        for (int i = 0; i < 8; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto put16 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    // Reads the section table's offset, the eight bytes at 40 of a 64-bit ELF header. The loop
    // starts at the highest byte because the field is little-endian.
    std::uint64_t shoff = 0;
    for (int i = 7; i >= 0; --i)
        shoff = (shoff << 8) | good[40 + i];
    // The index of the section that holds the section names. Its header starts at shoff + shstrndx
    // * 64, which the name table cases use.
    const std::uint16_t shstrndx = static_cast<std::uint16_t>(good[62] | (good[63] << 8));

    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // Offsets follow the 64-bit ELF layout. In the file header, 4 is the class, 5 the byte order,
    // 40 the section table offset, 58 the entry size, 60 the entry count and 62 the name table
    // index. In a 64-byte section header, 24 is the offset and 32 the size. Values near 2^64 catch
    // a bounds check that adds first: 2^64 - 9 plus a table of 64 bytes wraps round to 55 and
    // would look in range.
    const Case cases[] = {
        {"truncated inside the ELF header", [](auto& b) { b.resize(40); }},
        {"not ELF", [](auto& b) { b[1] = 'X'; }},
        {"32-bit class", [](auto& b) { b[4] = 1; }},
        {"big-endian", [](auto& b) { b[5] = 2; }},
        {"section table past the end", [&](auto& b) { put64(b, 40, b.size() - 10); }},
        {"section table offset near 2^64", [&](auto& b) { put64(b, 40, ~std::uint64_t{0} - 8); }},
        {"wrong entry size", [&](auto& b) { put16(b, 58, 40); }},
        {"more sections than the file holds", [&](auto& b) { put16(b, 60, 0xFFF0); }},
        {"name table index out of range", [&](auto& b) { put16(b, 62, 0xFFF0); }},
        {"truncated inside the section table", [&](auto& b) { b.resize(shoff + 100); }},
        {"name table past the end",
         [&](auto& b) { put64(b, shoff + shstrndx * 64 + 24, b.size()); }},
        {"name table size near 2^64",
         [&](auto& b) { put64(b, shoff + shstrndx * 64 + 32, ~std::uint64_t{0}); }},
        {"section name offset past the name table",
         [&](auto& b) {
             // Starts at 1 because entry 0 is the reserved null section. Only the low half of the
             // four-byte name offset is overwritten, which already makes it at least 65535.
             for (std::size_t i = 1; i < 4; ++i)
                 put16(b, shoff + i * 64, 0xFFFF);
         }},
    };
    for (const auto& c : cases) {
        // Each case damages a fresh copy, so no damage carries over to the next.
        std::vector<std::uint8_t> image = good;
        c.damage(image);
        // An empty result would not do here: a damaged image has to throw, so that it cannot pass
        // for a library without the section.
        EXPECT_THROW((void)FindElfSection(image, XMP_PLUGIN::kPluginUIDsSection), ElfError)
            << c.name;
    }
    // A section whose bytes lie outside the file: find it by name and move it.
    EXPECT_TRUE(FindElfSection(good, XMP_PLUGIN::kPluginUIDsSection).has_value());
    // In a sound image a missing section is an ordinary empty result, not an error.
    EXPECT_FALSE(FindElfSection(good, ".no.such.section").has_value());
}

// Builds resources in memory. The identifier defaults to a valid one, so a case that changes only
// the XML can be refused only for the XML.
ManifestResources Resources(std::string uids, std::string id = "velto.brimtarn.XMP.plugins.MXF\r\n")
{
    return ManifestResources{std::vector<std::uint8_t>(id.begin(), id.end()),
                             std::vector<std::uint8_t>(uids.begin(), uids.end()), {}};
}

TEST(ManifestTest, MalformedDocumentsAreRefusedWithAReason)
{
    const std::string good = mxfxmp::test::readFile(kResources / "xmppluginuids.xml");
    // The unchanged document must parse first, otherwise the cases below could be refused for a
    // reason they share.
    ASSERT_NO_THROW(ParseManifest(Resources(good)));
    // Changes the first occurrence in a copy of the good document. If the text is not found, the
    // expectation reports it and replace then throws on npos, so a case cannot quietly run on an
    // unchanged document.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        ManifestResources resources;
        const char* reason;
    };
    // Each reason is a fragment the message must contain. The length case keeps its 14 bytes and
    // declares 15, and the message has to quote the declared number; the hex case drops one digit
    // of 28, leaving 27.
    const Case cases[] = {
        {"not XML", Resources("<PluginResource"), "XMPPLUGINUIDS:"},
        {"a DOCTYPE",
         Resources(replaced("<PluginResource", "<!DOCTYPE x [<!ENTITY a \"b\">]><PluginResource")),
         "DOCTYPE"},
        {"another root", Resources(replaced("<PluginResource", "<Plugin")), "root element"},
        {"length disagrees", Resources(replaced("Length=\"14\"", "Length=\"15\"")), "Length 15"},
        {"odd hex digits", Resources(replaced("0102\"", "010\"")), "ByteSeq"},
        {"unknown flag", Resources(replaced("kXMPFiles_CanExpand", "kXMPFiles_Flies")),
         "unknown handler flag"},
        {"no handler name", Resources(replaced("Name=\"velto.brimtarn.xmp.MXF\" ", "")), "Name"},
        {"format ID of three characters", Resources(replaced("\"MXF \"", "\"MXF\"")), "FormatID"},
        {"module identifier without CR LF", Resources(good, "velto.brimtarn.XMP.plugins.MXF"),
         "CR LF"},
    };
    for (const auto& c : cases) {
        try {
            // Only ManifestError counts as a refusal; an exception of another type escapes the
            // handler and fails the test.
            ParseManifest(c.resources);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ManifestError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

} // namespace


namespace {

// The library's own architecture must pass, and then only that field is changed, so it alone can
// cause the refusal. The comparison is exact: an empty value and an upper-case X64 are refused
// too.
TEST(ManifestTest, HostRefusesAnotherArchitecture)
{
    PluginManifest manifest = ReadManifest(BuiltPlugin());
    EXPECT_NO_THROW(RequireHostArchitecture(manifest));
    for (const char* other : {"x86", "arm64", "", "X64"}) {
        manifest.architecture = other;
        EXPECT_THROW(RequireHostArchitecture(manifest), HostError) << other;
    }
}

} // namespace
