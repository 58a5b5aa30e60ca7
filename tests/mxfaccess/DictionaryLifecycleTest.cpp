// The shared dictionary under the handler type's initialisation count, as the MXF handler
// pairs them: its type initialisation loads the shared dictionary, its termination
// releases it.

#include "mxfaccess/Dictionaries.hpp"
#include "plugin/PluginCreator.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace XMP_PLUGIN;
namespace fs = std::filesystem;

namespace {

std::optional<std::u16string> gExecutable;
std::optional<std::u16string> executable() { return gExecutable; }
int gLoads = 0;

// A handler type whose type operations are those of the MXF handler.
class DictionaryHandler final : public PluginBase {
public:
    using PluginBase::PluginBase;
    void ReadPacket(XMP_FileRef*, std::string&) override {}
    void StorePacket(XMP_FileRef*, bool, std::string_view) override {}
    static bool MatchFileFormat(const char*) { return false; }
    static bool MatchFolderFormat(const char*, const char*, const char*, const char*) { return false; }
    static bool InitializeHandlerType() {
        ++gLoads;
        return LoadSharedDictionary();
    }
    static void TerminateHandlerType() { ReleaseSharedDictionary(); }
};

class DictionaryLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        gLoads = 0;
        test_hooks::SetExecutablePathQuery(&executable);
        gExecutable = (scratch.path() / "host").u16string();
    }
    void TearDown() override {
        test_hooks::SetExecutablePathQuery(nullptr);
        ReleaseSharedDictionary();
    }
    void installDictionary() {
        fs::create_directories(scratch / "Dictionaries");
        fs::copy_file(mxfxmp::test::binaryDir() / "bin" / "Dictionaries" / "mxf_file.bin",
                      scratch / "Dictionaries" / "mxf_file.bin", fs::copy_options::overwrite_existing);
    }
    mxfxmp::test::ScratchDir scratch;
    PluginCreator<DictionaryHandler> creator{"test.dictionary"};
};

} // namespace

TEST_F(DictionaryLifecycle, TheSecondInitialisationNeitherLoadsAgainNorChangesTheAnswer) {
    installDictionary();
    ASSERT_TRUE(creator.InitializeHandlerType());
    const auto* first = SharedDictionary().get();
    EXPECT_TRUE(creator.InitializeHandlerType());
    EXPECT_EQ(gLoads, 1);
    EXPECT_EQ(SharedDictionary().get(), first);

    // Two terminations: the first leaves the dictionary loaded, the second empties the handle.
    creator.TerminateHandlerType();
    EXPECT_EQ(SharedDictionary().get(), first);
    creator.TerminateHandlerType();
    EXPECT_FALSE(SharedDictionary());

    // Back at 0, the next initialisation loads again.
    EXPECT_TRUE(creator.InitializeHandlerType());
    EXPECT_EQ(gLoads, 2);
    EXPECT_TRUE(SharedDictionary());
    creator.TerminateHandlerType();
}

TEST_F(DictionaryLifecycle, AFailedFirstInitialisationStandsUntilTermination) {
    EXPECT_FALSE(creator.InitializeHandlerType()) << "no dictionary beside the executable";
    installDictionary();
    EXPECT_FALSE(creator.InitializeHandlerType()) << "the remembered answer, without loading";
    EXPECT_EQ(gLoads, 1);
    creator.TerminateHandlerType();
    creator.TerminateHandlerType();
    EXPECT_TRUE(creator.InitializeHandlerType()) << "a fresh initialisation finds the file now";
    creator.TerminateHandlerType();
}
