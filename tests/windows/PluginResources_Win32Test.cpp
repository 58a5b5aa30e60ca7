// The DLL's manifest resources, read the way a Windows host reads them: the library mapped as
// data (none of its code runs), the resources found by type "TXT" and name.

#include "host/PluginManifest.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Gives the full path of a file in the test program's own folder, so the result does not depend on
// the current directory. It is empty if Windows cannot name the executable.
std::wstring BesideThisExecutable(const wchar_t* name)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        // On success the count leaves out the terminator and is below the buffer size. A path that
        // was cut short returns the full size instead, so the buffer doubles, from 260 to 520 and
        // so on, and the call is repeated.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    // The + 1 keeps the backslash: C:\t\a.exe with x.dll gives C:\t\x.dll.
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

// Owns the module handle for one scope. Copying is deleted because two owners would each free the
// same handle. A failed load leaves it null, which the destructor skips and the caller has to
// check.
class DataLibrary {
public:
    explicit DataLibrary(const std::wstring& path)
        : module_(LoadLibraryExW(path.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    ~DataLibrary()
    {
        if (module_)
            FreeLibrary(module_);
    }
    DataLibrary(const DataLibrary&) = delete;
    DataLibrary& operator=(const DataLibrary&) = delete;
    HMODULE get() const { return module_; }

private:
    HMODULE module_;
};

// Called once per language of a resource. The LONG_PTR carries the address of the caller's vector,
// which must outlive the enumeration, and returning TRUE asks for the next language.
BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR out)
{
    reinterpret_cast<std::vector<WORD>*>(out)->push_back(language);
    return TRUE;
}

// Copies the resource into a string, since the locked bytes belong to the module and are valid
// only while it stays loaded. The length comes from SizeofResource because resource data has no
// terminator. A failure returns a marker text, which then shows up in the caller's comparison.
std::string ResourceBytes(HMODULE module, const wchar_t* name)
{
    const HRSRC info = FindResourceW(module, name, L"TXT");
    if (!info)
        return "<missing>";
    const HGLOBAL loaded = LoadResource(module, info);
    const DWORD size = SizeofResource(module, info);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return "<unreadable>";
    return std::string(static_cast<const char*>(bytes), size);
}

TEST(PluginResources, ManifestIsTwoNeutralTxtResourcesEqualToTheSourceFiles)
{
    const DataLibrary dll(BesideThisExecutable(L"mxfxmp.dll"));
    ASSERT_NE(dll.get(), nullptr) << "GetLastError " << GetLastError();

    const struct {
        const wchar_t* name;
        const char* source;
    } resources[] = {
        {L"MODULE_IDENTIFIER", MXFXMP_MODULE_IDENTIFIER_FILE},
        {L"XMPPLUGINUIDS", MXFXMP_PLUGIN_UIDS_FILE},
    };
    for (const auto& r : resources) {
        SCOPED_TRACE(r.source);
        const std::string expected = mxfxmp::test::readFile(r.source);
        // Comparing the DLL with its source cannot notice line endings that were converted before
        // the build, as both sides would have changed alike. This checks the source itself.
        ASSERT_NE(expected.find("\r\n"), std::string::npos) << "source lost its CR LF";
        EXPECT_EQ(ResourceBytes(dll.get(), r.name), expected);

        std::vector<WORD> languages;
        EnumResourceLanguagesW(dll.get(), L"TXT", r.name, CollectLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        // The whole list is compared, so a second language fails the test just as a wrong one
        // does. A resource that is not found leaves the list empty and fails too.
        EXPECT_EQ(languages, std::vector<WORD>{MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)});
    }
}

// The host's reader gives the same bytes, and refuses files that are no plug-in.
TEST(PluginResources, HostReadsTheManifestWithoutRunningThePlugin)
{
    using mxfxmp::host::ManifestError;
    using mxfxmp::host::ReadManifestResources;
    const auto resources = ReadManifestResources(BesideThisExecutable(L"mxfxmp.dll"));
    const std::string id(resources.moduleIdentifier.begin(), resources.moduleIdentifier.end());
    const std::string uids(resources.pluginUIDs.begin(), resources.pluginUIDs.end());
    EXPECT_EQ(id, mxfxmp::test::readFile(MXFXMP_MODULE_IDENTIFIER_FILE));
    EXPECT_EQ(uids, mxfxmp::test::readFile(MXFXMP_PLUGIN_UIDS_FILE));

    // A Windows executable without the resources, and a file that is not one at all.
    EXPECT_THROW(ReadManifestResources(BesideThisExecutable(L"hostio_probe.exe")), ManifestError);
    mxfxmp::test::ScratchDir dir;
    // The file begins with the two letters of an executable's header but has nothing valid after
    // them, so a check of those letters alone would not refuse it.
    mxfxmp::test::writeFile(dir / "fake.dll", "MZ not really");
    EXPECT_THROW(ReadManifestResources(dir / "fake.dll"), ManifestError);
    EXPECT_THROW(ReadManifestResources(dir / "missing.dll"), ManifestError);
}

} // namespace
