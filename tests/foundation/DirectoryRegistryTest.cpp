/*
 * Registers directories under names and checks what a lookup returns or throws. The registry is
 * reached through static functions and keeps its entries from one call to the next, so the tests
 * share it. Apart from "dictionaries", each test uses names of its own beginning with "test." and
 * so does not depend on the order in which they run. Refused registrations and failed lookups
 * raise the same exception type.
 */
#include "sdk/foundation/DirectoryRegistry.hpp"

#include <gtest/gtest.h>

#include <string>

using Tarn::DirectoryRegistry;
using Tarn::DirectoryRegistryError;

namespace {

#ifdef _WIN32
const std::u16string kSep = u"\\";
#else
const std::u16string kSep = u"/";
#endif

// Callers append file names directly, so what comes back always ends in a separator.
TEST(DirectoryRegistry, FindsWhatWasRegisteredEndingInASeparator)
{
    DirectoryRegistry::RegisterDirectory(u"dictionaries", u"/opt/mxfxmp/dictionaries/");
    EXPECT_EQ(DirectoryRegistry::FindDirectory(u"dictionaries"), u"/opt/mxfxmp/dictionaries/");

    DirectoryRegistry::RegisterDirectory(u"test.noSeparator", u"/srv/media");
    // Only the missing separator is added, in the platform's form; the path above that already had
    // one came back unchanged.
    EXPECT_EQ(DirectoryRegistry::FindDirectory(u"test.noSeparator"), u"/srv/media" + kSep);

    // Registering again replaces the old path.
    DirectoryRegistry::RegisterDirectory(u"test.noSeparator", u"/srv/other/");
    EXPECT_EQ(DirectoryRegistry::FindDirectory(u"test.noSeparator"), u"/srv/other/");
}

TEST(DirectoryRegistry, NamesAreExactAndCaseSensitive)
{
    DirectoryRegistry::RegisterDirectory(u"test.exact", u"/a/");
    // Wrong case, one letter short, a trailing space and the empty name: a near miss must fail
    // like any unknown name.
    for (const std::u16string name : {u"Test.exact", u"test.exac", u"test.exact ", u""}) {
        try {
            (void)DirectoryRegistry::FindDirectory(name);
            ADD_FAILURE() << "found a directory for a name that was never registered";
        } catch (const DirectoryRegistryError& e) {
            EXPECT_NE(std::string(e.what()).find("no directory registered"), std::string::npos);
        }
    }
}

TEST(DirectoryRegistry, UnknownNameMessageNamesIt)
{
    try {
        (void)DirectoryRegistry::FindDirectory(u"test.nowhere");
        FAIL() << "no exception";
    } catch (const DirectoryRegistryError& e) {
        EXPECT_STREQ(e.what(), "DirectoryRegistry: no directory registered as \"test.nowhere\"");
    }
}

TEST(DirectoryRegistry, RefusesEmptyNameOrPath)
{
    EXPECT_THROW(DirectoryRegistry::RegisterDirectory(u"", u"/a/"), DirectoryRegistryError);
    EXPECT_THROW(DirectoryRegistry::RegisterDirectory(u"test.emptyPath", u""), DirectoryRegistryError);
    // A refused registration leaves no entry behind, not even one with an empty path.
    EXPECT_THROW((void)DirectoryRegistry::FindDirectory(u"test.emptyPath"), DirectoryRegistryError);
}

} // namespace
