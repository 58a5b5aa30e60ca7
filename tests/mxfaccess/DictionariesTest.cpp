// The shared dictionary and the dictionary cache: where the files are found, what a
// failed load leaves behind, and that every reader shares one loaded dictionary.

#include "mxfaccess/Dictionaries.hpp"
#include "mxfaccess/ExecutablePath.hpp"
#include "sdk/foundation/DirectoryRegistry.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

using namespace XMP_PLUGIN;
namespace fs = std::filesystem;
namespace mm = MXF::SDK::MetaMetadata;

namespace {

const mm::UL kPrefaceKey = *mm::parseUL("06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.2f.00");
const mm::UL kUKDPPKey = *mm::parseUL("06.0e.2b.34.02.53.01.01.0d.0c.01.01.01.01.00.00");

fs::path builtDictionary(const char* name) { return mxfxmp::test::binaryDir() / "bin" / "Dictionaries" / name; }

std::u16string u16(const fs::path& p) { return p.u16string(); }

// The executable path the shared dictionary is looked for beside, set per test.
std::optional<std::u16string> gFakeExecutable;
std::optional<std::u16string> fakeExecutable() { return gFakeExecutable; }

class DictionariesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_hooks::SetExecutablePathQuery(nullptr);
        test_hooks::ResetDictionaryCache();
        ReleaseSharedDictionary();
    }
    void TearDown() override { SetUp(); }

    // A fake executable in a scratch folder; with `withDictionary` a copy of the built
    // shared dictionary beside it.
    void fakeExecutableIn(const fs::path& folder, bool withDictionary) {
        if (withDictionary) {
            fs::create_directories(folder / "Dictionaries");
            fs::copy_file(builtDictionary("mxf_file.bin"), folder / "Dictionaries" / "mxf_file.bin");
        }
        gFakeExecutable = u16(folder / "host");
        test_hooks::SetExecutablePathQuery(&fakeExecutable);
    }

    mxfxmp::test::ScratchDir scratch;
};

} // namespace

TEST(DictionaryPath, FollowsTheBufferLimitsOfTheSystemCall) {
    const std::u16string sep(1, kPathSeparator);
    auto folderOf = [&](std::size_t units) { return std::u16string(units - 1, u'd') + sep; };
    const std::size_t suffix = kSharedDictionaryRelativePath.size();
    ASSERT_EQ(suffix, 25u);
    const struct {
        const char* what;
        std::optional<std::u16string> exe;
        bool found;
    } cases[] = {
        {"no executable path", std::nullopt, false},
        {"a path without a separator", u"host.exe", false},
        {"a folder of 998 units still fits", folderOf(998) + u"host", true},
        {"a folder of 999 units leaves no room for the terminator", folderOf(999) + u"h", false},
        {"a path of 1023 units with a short folder", folderOf(10) + std::u16string(1013, u'x'), true},
        {"a path of 1024 units was cut short", folderOf(10) + std::u16string(1014, u'x'), false},
    };
    for (const auto& c : cases) {
        const std::u16string path = DictionaryPathBesideExecutable(c.exe);
        EXPECT_EQ(!path.empty(), c.found) << c.what;
        if (c.found) {
            const std::size_t folder = c.exe->rfind(kPathSeparator) + 1;
            EXPECT_EQ(path, c.exe->substr(0, folder) + std::u16string(kSharedDictionaryRelativePath)) << c.what;
            EXPECT_LT(path.size(), kExecutablePathUnits) << c.what;
        }
    }
}

TEST(DictionaryPath, TheTestExecutableFindsTheBuiltDictionary) {
    // Test programs are built into bin/, beside the compiled dictionaries.
    const std::u16string path = GetExecutableDictionaryPath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(fs::equivalent(fs::path(path), builtDictionary("mxf_file.bin")));
}

TEST_F(DictionariesTest, SharedDictionaryOutlivesItsReleaseWhileAReaderHoldsACopy) {
    ASSERT_TRUE(LoadSharedDictionary());
    ASSERT_TRUE(SharedDictionary());
    EXPECT_NE(SharedDictionary()->findSet(kPrefaceKey), nullptr);
    EXPECT_EQ(SharedDictionary()->findSet(kUKDPPKey), nullptr) << "the shared file has no AS-11 sets";

    DictionaryHandle reader = SharedDictionary();
    EXPECT_EQ(reader.useCount(), 2);
    ReleaseSharedDictionary();
    EXPECT_FALSE(SharedDictionary());
    EXPECT_FALSE(SharedDictionary().owns());
    EXPECT_EQ(reader.useCount(), 1);
    EXPECT_NE(reader->findSet(kPrefaceKey), nullptr) << "the reader still decodes with its copy";

    // A later load makes a new dictionary; the reader's stays its own.
    ASSERT_TRUE(LoadSharedDictionary());
    EXPECT_NE(SharedDictionary().get(), reader.get());
}

TEST_F(DictionariesTest, SharedDictionaryFailures) {
    fakeExecutableIn(scratch.path(), false);
    // Missing file: false, and the handle holds a fresh, empty dictionary.
    EXPECT_FALSE(LoadSharedDictionary());
    ASSERT_TRUE(SharedDictionary());
    EXPECT_TRUE(SharedDictionary()->empty());

    // A damaged file: false as well, and nothing of it is in the dictionary.
    fs::create_directories(scratch / "Dictionaries");
    std::string bytes = mxfxmp::test::readFile(builtDictionary("mxf_file.bin"));
    bytes[bytes.size() / 2] ^= 0x01;
    mxfxmp::test::writeFile(scratch / "Dictionaries" / "mxf_file.bin", bytes);
    EXPECT_FALSE(LoadSharedDictionary());
    EXPECT_TRUE(SharedDictionary()->empty());

    // No usable path: false, and the handle is left as it was.
    fs::remove(scratch / "Dictionaries" / "mxf_file.bin");
    fakeExecutableIn(scratch.path(), true);
    ASSERT_TRUE(LoadSharedDictionary());
    const mm::Dictionary* loaded = SharedDictionary().get();
    for (const std::optional<std::u16string>& exe :
         {std::optional<std::u16string>(), std::optional<std::u16string>(u"no-separator"),
          std::optional<std::u16string>(std::u16string(1030, u'x'))}) {
        gFakeExecutable = exe;
        EXPECT_FALSE(LoadSharedDictionary());
        EXPECT_EQ(SharedDictionary().get(), loaded);
    }
}

TEST_F(DictionariesTest, CacheReadsEachFileOnceAndSharesIt) {
    fs::copy_file(builtDictionary("mxf_file_as11.bin"), scratch / "mxf_file_as11.bin");
    Tarn::DirectoryRegistry::RegisterDirectory(u"dictionaries", u16(scratch.path()));

    DictionaryHandle first = GetDictionary(kDictionaryAS11);
    ASSERT_TRUE(first);
    EXPECT_NE(first->findSet(kUKDPPKey), nullptr);
    EXPECT_NE(first->findSet(kPrefaceKey), nullptr) << "the AS-11 file is complete";

    // Once loaded, the file is not read again: removing it changes nothing.
    fs::remove(scratch / "mxf_file_as11.bin");
    DictionaryHandle second = GetDictionary(kDictionaryAS11);
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(first.useCount(), 3) << "cache slot and two readers";

    // The other kind is a slot of its own.
    EXPECT_THROW(GetDictionary(kDictionaryMXF), MXF::SDK::Exceptions::BaseException);
}

TEST_F(DictionariesTest, AFailedRequestCachesNothingAndTheNextOneRetries) {
    Tarn::DirectoryRegistry::RegisterDirectory(u"dictionaries", u16(scratch.path()));
    const fs::path file = scratch / "mxf_file_as11.bin";
    // Missing, then damaged: each request tries the file again and fails cleanly.
    EXPECT_THROW(GetDictionary(kDictionaryAS11), MXF::SDK::Exceptions::BaseException);
    std::string bytes = mxfxmp::test::readFile(builtDictionary("mxf_file_as11.bin"));
    mxfxmp::test::writeFile(file, bytes.substr(0, bytes.size() - 100));
    EXPECT_THROW(GetDictionary(kDictionaryAS11), MXF::SDK::Exceptions::BaseException);
    // Repaired: the next request loads it whole.
    mxfxmp::test::writeFile(file, bytes);
    DictionaryHandle d = GetDictionary(kDictionaryAS11);
    ASSERT_TRUE(d);
    EXPECT_NE(d->findSet(kUKDPPKey), nullptr);
    EXPECT_EQ(d.useCount(), 2);
}

TEST_F(DictionariesTest, RefusesKindsOtherThanTheTwo) {
    for (int kind : {-1, 2, 1000}) {
        EXPECT_THROW(GetDictionary(static_cast<DictionaryKind>(kind)), XMP_Error) << kind;
    }
}

TEST_F(DictionariesTest, ConcurrentFirstRequestsShareOneDictionary) {
    fs::copy_file(builtDictionary("mxf_file_as11.bin"), scratch / "mxf_file_as11.bin");
    Tarn::DirectoryRegistry::RegisterDirectory(u"dictionaries", u16(scratch.path()));
    std::vector<const mm::Dictionary*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = GetDictionary(kDictionaryAS11).get(); });
    for (std::thread& t : threads) t.join();
    for (const mm::Dictionary* d : seen) EXPECT_EQ(d, seen[0]);
    EXPECT_NE(seen[0], nullptr);
}
