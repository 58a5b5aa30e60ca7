// The manifest's format check against files of an independent MXF writer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

#include "host/PluginManifest.hpp"
#include "tests/support/TestFiles.hpp"

using namespace mxfxmp::host;

namespace {
std::filesystem::path BuiltPlugin()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libmxfxmp.so";
}
} // namespace

namespace {

// Files of an independent MXF writer all start with a header partition pack key.
TEST(ManifestInteropTest, EveryInteropMXFFilePassesTheManifestCheck)
{
    MXFXMP_REQUIRE_INTEROP();
    const HandlerDeclaration handler = ReadManifest(BuiltPlugin()).handler;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mxfxmp::test::interopDir())) {
        if (entry.path().extension() != ".mxf")
            continue;
        ++files;
        EXPECT_EQ(RunFormatChecks(handler, entry.path()), ByteCheck::Passes) << entry.path();
        // The JSON and text reports beside them are not MXF.
        auto report = entry.path();
        report.replace_extension(".info.txt");
        if (std::filesystem::exists(report)) {
            EXPECT_EQ(RunFormatChecks(handler, report), ByteCheck::Fails) << report;
        }
    }
    EXPECT_GT(files, 0);
}

} // namespace

namespace {

// The host's stdout, or "(failed)" when it exits with another status than `status`.
std::string HostOutput(const std::string& arguments, int status = 0)
{
    mxfxmp::test::ScratchDir dir;
    const auto host = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "mxfxmp";
    const std::string command = "env -u MXFXMP_PLUGIN -u MXFXMP_DICTIONARIES '" + host.string() +
                                "' " + arguments + " >'" + (dir / "out").string() +
                                "' 2>/dev/null </dev/null";
    const int result = std::system(command.c_str());
    if (!WIFEXITED(result) || WEXITSTATUS(result) != status)
        return "(failed)";
    return mxfxmp::test::readFile(dir / "out");
}

// The folder the host registers is the one the plug-in's AS-11 reading uses: from the default
// folder the values arrive, from an empty one the packet keeps only its identifier (and the read
// ends with status 1: the file's AS-11 metadata could not be decoded).
TEST(HostInteropTest, DictionariesFolderReachesThePlugin)
{
    MXFXMP_REQUIRE_INTEROP();
    mxfxmp::test::ScratchDir dir;
    const auto media = dir / "a.mxf";
    std::filesystem::copy_file(mxfxmp::test::interopDir() / "a_ukdpp_full_3parts_1080i50.mxf", media);
    std::filesystem::create_directory(dir / "empty");

    const std::string usual = HostOutput("read '" + media.string() + "'");
    EXPECT_NE(usual.find("as11c:programmeTitle="), std::string::npos) << usual;
    const std::string without =
        HostOutput("--dictionaries '" + (dir / "empty").string() + "' read '" + media.string() + "'", 1);
    EXPECT_NE(without.find("dc:identifier="), std::string::npos) << without;
    EXPECT_EQ(without.find("as11c:"), std::string::npos) << without;
}

} // namespace
