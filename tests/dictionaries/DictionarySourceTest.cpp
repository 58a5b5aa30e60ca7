// The readable dictionary source: what it builds, and that each mistake is reported
// with the line it is on.

#include "dictionaries/DictionarySource.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <gtest/gtest.h>

namespace mm = MXF::SDK::MetaMetadata;
using mxfxmp::dictionaries::parseDictionarySource;

namespace {
const char* kPrelude = "type UUID UUID\n"
                       "type Refs Array StrongRef\n"
                       "set Base 06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.01.00 abstract\n"
                       "  item InstanceUID 06.0e.2b.34.01.01.01.01.01.01.15.02.00.00.00.00 3c0a UUID req\n";
}

TEST(DictionarySource, BuildsSetsItemsAndForwardReferenceTargets) {
    mm::Dictionary d;
    // Parts points at Part, which is defined one line later, so targets can't be resolved until
    // later sets are known. A parent gets no such freedom and must be defined above its child.
    parseDictionarySource(std::string(kPrelude) +
                              "# a comment line\n"
                              "set Holder 06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.0f.00 parent Base  # trailing comment\n"
                              "  item Parts 06.0e.2b.34.01.01.01.02.06.01.01.04.06.09.00.00 dyn Refs opt -> Part\n"
                              "set Part 06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.09.00 parent Base\n",
                          "test.dict", d);
    const mm::SetDefinition* holder = d.findSetByName("Holder");
    ASSERT_NE(holder, nullptr);
    // A set is concrete unless its line says abstract.
    EXPECT_TRUE(holder->concrete);
    EXPECT_FALSE(d.findSetByName("Base")->concrete);
    const auto items = d.properties(*holder);
    ASSERT_EQ(items.size(), 2u);
    // The inherited InstanceUID comes first, so index 1 is Holder's own item; "dyn" is stored as
    // tag 0.
    EXPECT_EQ(items[1]->localTag, 0);
    EXPECT_FALSE(items[1]->required);
    EXPECT_EQ(items[1]->referenceTarget, d.findSetByName("Part")->key);
    EXPECT_EQ(items[0]->localTag, 0x3c0a);
}

TEST(DictionarySource, ReportsEachMistakeWithItsLine) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"frobnicate x", "unknown statement"},
        {"type Bad Nonsense", "unknown kind"},
        {"type Bad UInt8 UInt8", "only Batch and Array"},
        {"type Bad Batch", "only Batch and Array"},
        {"type UUID UUID", "defined twice"},
        {"set X 06.0e.2b.34", "malformed set key"},
        {"set X 06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.0f.00 parent Nowhere", "not defined above"},
        {"set X 06.0e.2b.34.02.53.01.01.0d.01.01.01.01.01.0f.00 concrete", "unexpected 'concrete'"},
        {"  item Y 06.0e.2b.34.01.01.01.01.0e.01.01.01.01.01.01.01 zz UUID req", "malformed local tag"},
        {"  item Y 06.0e.2b.34.01.01.01.01.0e.01.01.01.01.01.01.01 dyn Missing req", "unknown type"},
        {"  item Y 06.0e.2b.34.01.01.01.01.0e.01.01.01.01.01.01.01 dyn UUID maybe", "req or opt"},
        {"  item Y 06.0e.2b.34.01.01.01.01.0e.01.01.01.01.01.01.01 dyn Refs opt -> Nowhere", "not defined"},
        {"  item Y 06.0e.2b.34.01.01.01.01.0e.01.01.01.01.01.01.01 3c0a UUID opt", "already used"},
        {"  item Y 06.0e.2b.34.01.01.01.01.0e.01.01.01.01.01.01.01 dyn UUID", "expected: item"},
    };
    for (const auto& c : cases) {
        // New for each case, since parsing the prelude twice into one dictionary would clash with
        // itself.
        mm::Dictionary d;
        try {
            parseDictionarySource(std::string(kPrelude) + c.line + "\n", "t.dict", d);
            ADD_FAILURE() << c.line << ": accepted";
        } catch (const MXF::SDK::Exceptions::BaseException& e) {
            const std::string what = e.what();
            // Searching backwards from position 0 can match at the very start alone, so the
            // message has to begin with file name and line.
            EXPECT_EQ(what.rfind("t.dict:5: ", 0), 0u) << c.line << " -> " << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << c.line << " -> " << what;
        }
    }
    mm::Dictionary d;
    // Parsed without the prelude, so no set is open when the item line arrives.
    EXPECT_THROW(parseDictionarySource("  item Y 06.0e.2b.34.01.01.01.01.0e.01.01.01.01.01.01.01 dyn UUID req\n", "t", d),
                 MXF::SDK::Exceptions::BaseException)
        << "an item outside a set";
}
