// The built plug-in library as a host meets it: what it exports, and a real initialisation
// through dlopen with the module identifier.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "plugin/ModuleIdentifier.hpp"
#include "plugin/PluginAPI.hpp"
#include "tests/plugin/FakeHost.hpp"
#include <filesystem>

namespace {

// The build puts the plug-in beside every test executable.
std::filesystem::path PluginLibrary()
{
    // On Linux this link names the running executable, so the library is found whatever the
    // working directory is.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libmxfxmp.so";
}

std::string CommandOutput(const std::string& command)
{
    // A stream from popen must be closed with pclose. The deleter is not called on null, so a
    // failed popen simply yields an empty string.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string out;
    if (!pipe)
        return out;
    std::array<char, 4096> chunk{};
    // A return of 0 ends the loop. Appending by count keeps a short last chunk from bringing in
    // leftovers of the one before.
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe.get()))
        out.append(chunk.data(), n);
    return out;
}

TEST(PluginLibraryTest, ExportsExactlyTheTwoEntryPoints)
{
    ASSERT_TRUE(std::filesystem::exists(PluginLibrary())) << PluginLibrary();
    // Defined dynamic symbols, function or object, whatever their binding.
    const std::string listing =
        CommandOutput("nm -D --defined-only --format=posix '" + PluginLibrary().string() + "'");
    std::set<std::string> names;
    std::istringstream lines(listing);
    std::string name, type;
    // In the posix format a line begins with name and type; getline drops the rest, so the next
    // read starts on a name.
    while (lines >> name >> type) {
        std::string rest;
        std::getline(lines, rest);
        names.insert(name);
    }
    // Comparing whole sets fails for a missing entry point as well as for an extra symbol that
    // leaks out.
    EXPECT_EQ(names, (std::set<std::string>{"InitializePlugin", "InitializePlugin2"})) << listing;
}

TEST(PluginLibraryTest, InitializesThroughDlopen)
{
    // RTLD_NOW resolves functions at load time, so an undefined one fails here and not in a later
    // call.
    void* library = dlopen(PluginLibrary().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto init2 = reinterpret_cast<InitializePlugin2Proc>(dlsym(library, "InitializePlugin2"));
    ASSERT_NE(init2, nullptr);

    frametest::FakeHost host;
    PluginAPI api{};
    // Must be set before the call, as it decides which entries are filled.
    api.size = sizeof api;
    ErrorRecord record{0, 0, nullptr};
    EXPECT_EQ(init2(XMP_PLUGIN::kModuleIdentifier, &host.table, &api, &record), -1)
        << (record.message ? record.message : "");
    EXPECT_EQ(api.version, 4u);
    EXPECT_NE(api.setProgressNotifier, nullptr);
    EXPECT_EQ(host.suiteRequests, 1);

    ErrorRecord wrong{0, 0, nullptr};
    PluginAPI other{};
    other.size = sizeof other;
    EXPECT_EQ(init2("someone.else.XMP.plugins.MXF", &host.table, &other, &wrong), 501);
    EXPECT_STREQ(wrong.message, "Module identifier doesn't match");

    ErrorRecord shutdown{0, 0, nullptr};
    ASSERT_NE(api.shutdownPlugin, nullptr);
    // Must come before dlclose, after which the table's pointers would refer to unloaded code.
    EXPECT_EQ(api.shutdownPlugin(&shutdown), -1);
    dlclose(library);
}

} // namespace
