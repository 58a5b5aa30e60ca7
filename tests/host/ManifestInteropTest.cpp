// The manifest's format check against files of an independent MXF writer.

#include <gtest/gtest.h>

#include <filesystem>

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
        EXPECT_TRUE(PassesFormatChecks(handler, entry.path())) << entry.path();
        // The JSON and text reports beside them are not MXF.
        auto report = entry.path();
        report.replace_extension(".info.txt");
        if (std::filesystem::exists(report)) {
            EXPECT_FALSE(PassesFormatChecks(handler, report)) << report;
        }
    }
    EXPECT_GT(files, 0);
}

} // namespace
