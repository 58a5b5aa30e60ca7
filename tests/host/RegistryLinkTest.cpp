// A directory the host program registers is what a plug-in, with its own copy of the
// foundation library, finds.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "sdk/foundation/DirectoryRegistry.hpp"

namespace {

using ProbeProc = const char* (*)();

TEST(RegistryLinkTest, PluginCopiesSeeTheProgramsRegistry)
{
    const auto probePath =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libregistry_probe.so";
    void* probe = dlopen(probePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    auto find = reinterpret_cast<ProbeProc>(dlsym(probe, "ProbeDictionariesDirectory"));
    ASSERT_NE(find, nullptr);

    EXPECT_EQ(std::string(find()).rfind("error: ", 0), 0u) << "found before registration";

    Tarn::DirectoryRegistry::RegisterDirectory(u"dictionaries", u"/opt/mxfxmp/dict");
    EXPECT_EQ(std::string(find()), "/opt/mxfxmp/dict/");

    // Longer than any first guess of the buffer size.
    const std::u16string longPath = u"/" + std::u16string(600, u'd');
    Tarn::DirectoryRegistry::RegisterDirectory(u"dictionaries", longPath);
    EXPECT_EQ(std::string(find()), "/" + std::string(600, 'd') + "/");
    dlclose(probe);
}

} // namespace
