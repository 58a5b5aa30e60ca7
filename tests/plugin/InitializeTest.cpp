// Initialisation as a host drives it: module check, host table validation, table filling by the
// declared size, and the failure rows of each.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin/CreatorRegistry.hpp"
#include "plugin/HostServices.hpp"
#include "plugin/ModuleIdentifier.hpp"
#include "plugin/PluginInitialize.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "tests/plugin/FakeHost.hpp"

using namespace frametest;
using XMP_PLUGIN::InitializePlugin2Entry;
using XMP_PLUGIN::InitializePluginEntry;
using XMP_PLUGIN::kModuleIdentifier;

namespace {

// Runs the two initialisation entries against a fake host and checks the result code, the error
// record and the bytes of the plug-in's table after the call. TableBytes supplies a table
// pre-filled with a marker byte, so a slot that was written can be told from one that was not. The
// InitializeTest fixture shuts the registry down and resets the shared script after a test,
// because both outlive the call that changed them. The last tests bypass the entries and drive
// HostServices objects directly, where a refused table gives false and an error from the host
// arrives as an XMP_Error.
constexpr unsigned char kUntouched = 0xAB;

// Raw storage in place of a PluginAPI, so that its contents can be compared byte by byte. The 16
// spare bytes past the structure catch writes beyond its end, and the alignment allows the bytes
// to be addressed as the structure.
struct TableBytes {
    alignas(8) unsigned char bytes[sizeof(PluginAPI) + 16];
    explicit TableBytes(std::uint32_t size)
    {
        std::memset(bytes, kUntouched, sizeof bytes);
        // The size goes in last, over the marker, because initialisation reads it to decide how
        // much of the table it may fill.
        std::memcpy(bytes, &size, 4);
    }
    PluginAPI* api() { return reinterpret_cast<PluginAPI*>(bytes); }
    // The version sits in bytes 4 to 7, directly after the size. If nothing wrote it, the result
    // is 0xABABABAB.
    std::uint32_t version() const
    {
        std::uint32_t v;
        std::memcpy(&v, bytes + 4, 4);
        return v;
    }
    // One changed byte is enough for false. The offset must leave eight bytes within the storage,
    // so the last usable one is sizeof(PluginAPI) + 8.
    bool slotUntouched(std::size_t offset) const
    {
        for (std::size_t i = offset; i < offset + 8; ++i)
            if (bytes[i] != kUntouched)
                return false;
        return true;
    }
};

class InitializeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Leave no registry behind for the next test, whatever this one did.
        XMP_PLUGIN::CreatorRegistry::Shutdown();
        // Failure switches set in this shared object would otherwise still be on in the next test.
        script = HandlerScript{};
    }
    FakeHost host;
};

// An entry takes eight bytes, so the last slot written starts no later than size - 8. For size 104
// that is 96; for 105 it is still 96, because the next entry would end at 112.
struct SizeCase {
    std::uint32_t size;
    std::uint32_t version;
    std::size_t lastWrittenSlot; // offset of the last entry written
};

class TableSizeTest : public InitializeTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TableSizeTest, WritesVersionAndExactlyTheEntriesTheSizeCovers)
{
    const SizeCase c = GetParam();
    TableBytes table(c.size);
    ErrorRecord record{0, 0, nullptr};
    // Success is -1, not 0. The test stops on a refusal, since the slot checks below would then
    // mean nothing.
    ASSERT_EQ(InitializePlugin2Entry(kModuleIdentifier, &host.table, table.api(), &record), -1);
    EXPECT_EQ(table.version(), c.version);
    // Slots start at 8, after size and version. Comparing both ways catches an entry missing below
    // the limit as well as one written above it: with size 135, slot 120 must be filled, while
    // slot 128 would end at 136 and must still hold the marker.
    for (std::size_t offset = 8; offset < sizeof(PluginAPI) + 16; offset += 8) {
        EXPECT_EQ(table.slotUntouched(offset), offset > c.lastWrittenSlot) << "slot " << offset;
    }
}

// The sizes of the table's versions get exactly their groups of entries. Between them, an entry
// is written only when it fits wholly inside the declared size.
INSTANTIATE_TEST_SUITE_P(DeclaredSizes, TableSizeTest,
                         ::testing::Values(SizeCase{104, 1, 96}, SizeCase{136, 4, 128},
                                           SizeCase{144, 4, 136}, SizeCase{176, 4, 168},
                                           SizeCase{200, 4, 168}, SizeCase{105, 4, 96},
                                           SizeCase{112, 4, 104}, SizeCase{135, 4, 120},
                                           SizeCase{137, 4, 128}, SizeCase{145, 4, 136},
                                           SizeCase{160, 4, 152}, SizeCase{48, 1, 40}));

TEST_F(InitializeTest, NullRecordDoesNothing)
{
    TableBytes table(176);
    // Without a record there is nowhere to report an error, so both entries give up with 4 and
    // leave no trace: no creator registered, no slot filled, no handler initialisation called.
    EXPECT_EQ(InitializePluginEntry(kModuleIdentifier, table.api(), nullptr), 4);
    EXPECT_EQ(InitializePlugin2Entry(kModuleIdentifier, &host.table, table.api(), nullptr), 4);
    EXPECT_EQ(XMP_PLUGIN::CreatorRegistry::Creators(), nullptr);
    EXPECT_TRUE(table.slotUntouched(8));
    EXPECT_EQ(script.initCalls, 0);
}

TEST_F(InitializeTest, RefusesMissingArguments)
{
    TableBytes table(176);
    struct Case {
        const char* what;
        std::int32_t result;
        const char* message;
    };
    // One record per call, because the three calls are made while the vector is being built and
    // are checked afterwards. A shared record would hold just the last outcome.
    ErrorRecord r1{0, 0, nullptr}, r2{0, 0, nullptr}, r3{0, 0, nullptr};
    const std::vector<std::pair<Case, ErrorRecord*>> cases = {
        {{"null table", InitializePluginEntry(kModuleIdentifier, nullptr, &r1),
          "pluginAPI or moduleID is NULL"},
         &r1},
        {{"null module", InitializePluginEntry(nullptr, table.api(), &r2),
          "pluginAPI or moduleID is NULL"},
         &r2},
        {{"null host", InitializePlugin2Entry(kModuleIdentifier, nullptr, table.api(), &r3),
          "hostAPI is NULL"},
         &r3},
    };
    for (const auto& [c, record] : cases) {
        EXPECT_EQ(c.result, 4) << c.what;
        EXPECT_EQ(record->code, 4) << c.what;
        ASSERT_NE(record->message, nullptr) << c.what;
        EXPECT_STREQ(record->message, c.message) << c.what;
    }
    EXPECT_EQ(XMP_PLUGIN::CreatorRegistry::Creators(), nullptr);
    EXPECT_TRUE(table.slotUntouched(8));
}

// A prefix passes, and so does an appended line ending or suffix. The empty identifier passes
// because zero characters are compared. A difference within the common length gives 501.
TEST_F(InitializeTest, ModuleIdentifierComparedUpToTheShorterText)
{
    const std::string full = kModuleIdentifier;
    struct Case {
        std::string moduleID;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {full, true},
        {full.substr(0, 10), true},
        {"", true},
        {full + "\r\n", true},
        {full + ".Extra", true},
        {"velto.brimtarn.XMP.plugins.MXG", false},
        {"other.maker", false},
    };
    for (const auto& c : cases) {
        TableBytes table(176);
        ErrorRecord record{0, 0, nullptr};
        const std::int32_t result =
            InitializePlugin2Entry(c.moduleID.c_str(), &host.table, table.api(), &record);
        if (c.accepted) {
            EXPECT_EQ(result, -1) << c.moduleID;
        } else {
            EXPECT_EQ(result, 501) << c.moduleID;
            ASSERT_NE(record.message, nullptr);
            EXPECT_STREQ(record.message, "Module identifier doesn't match");
            EXPECT_TRUE(table.slotUntouched(8)) << "table filled after a mismatch";
            // The version bytes still hold the marker, so a mismatch leaves the head of the table
            // unwritten too.
            EXPECT_EQ(table.version(), 0xABABABABu);
        }
        // An accepted round leaves a creator registered, and the next round must start without
        // one.
        XMP_PLUGIN::CreatorRegistry::Shutdown();
    }
}

// Each case breaks one field of a fresh host, so the refusal can be put down to that field. A
// wrong module identifier also gives 501, which leaves the message to tell the two apart. A
// refused host must leave no creator registered.
TEST_F(InitializeTest, RefusedHostTables)
{
    struct Case {
        const char* what;
        void (*spoil)(FakeHost&);
    };
    const Case cases[] = {
        {"version 0", [](FakeHost& h) { h.table.version = 0; }},
        {"no file suite", [](FakeHost& h) { h.table.fileIOSuite = nullptr; }},
        {"no text suite", [](FakeHost& h) { h.table.textBufferSuite = nullptr; }},
        {"no error suite", [](FakeHost& h) { h.table.errorSuite = nullptr; }},
        {"no progress suite", [](FakeHost& h) { h.table.progressSuite = nullptr; }},
        {"version 4 without RequestAPISuite", [](FakeHost& h) { h.table.requestAPISuite = nullptr; }},
    };
    for (const auto& c : cases) {
        FakeHost spoilt;
        c.spoil(spoilt);
        TableBytes table(176);
        ErrorRecord record{0, 0, nullptr};
        EXPECT_EQ(InitializePlugin2Entry(kModuleIdentifier, &spoilt.table, table.api(), &record), 501)
            << c.what;
        ASSERT_NE(record.message, nullptr) << c.what;
        EXPECT_STREQ(record.message, "SetHostAPI failed") << c.what;
        EXPECT_TRUE(table.slotUntouched(8)) << c.what;
        EXPECT_EQ(XMP_PLUGIN::CreatorRegistry::Creators(), nullptr) << c.what;
    }
}

// Initialisation that returns false is reported by the code alone and the message stays null,
// whereas the thrown error in the next test brings its text along.
TEST_F(InitializeTest, HandlerTypeFailureLeavesTableUnfilledWithoutMessage)
{
    script.initResult = false;
    TableBytes table(176);
    ErrorRecord record{0, 0, nullptr};
    EXPECT_EQ(InitializePluginEntry(kModuleIdentifier, table.api(), &record), 501);
    EXPECT_EQ(record.message, nullptr);
    EXPECT_TRUE(table.slotUntouched(8));
    // The creator stays registered.
    EXPECT_NE(XMP_PLUGIN::CreatorRegistry::Find(kTestHandlerName), nullptr);
}

TEST_F(InitializeTest, HandlerTypeExceptionBecomesTheRecord)
{
    // The exception must not cross the entry into the host, so the call returns normally with 501
    // and the error's text in the record.
    script.initThrows = true;
    TableBytes table(176);
    ErrorRecord record{0, 0, nullptr};
    EXPECT_EQ(InitializePlugin2Entry(kModuleIdentifier, &host.table, table.api(), &record), 501);
    EXPECT_STREQ(record.message, "dictionary file is damaged");
    EXPECT_TRUE(table.slotUntouched(8));
}

// The recording itself, on fresh objects: the process-wide one keeps its suite for good.
TEST(HostServicesTest, SuiteRequestedOnceAndOnlyFromVersion4)
{
    FakeHost host;
    XMP_PLUGIN::HostServices services;

    // A version 3 table is accepted without the suite request function, although the same gap in a
    // version 4 table is a refusal.
    host.table.version = 3;
    host.table.requestAPISuite = nullptr;
    EXPECT_TRUE(services.SetHostAPI(&host.table));
    EXPECT_EQ(host.suiteRequests, 0);
    EXPECT_EQ(services.StandardHandlerSuite(), nullptr);

    // These hosts come with version 4 tables, so the suite is now due. The requests to both add up
    // to 1: the later host is not asked again, even though its table replaces the recorded one.
    FakeHost second;
    EXPECT_TRUE(services.SetHostAPI(&second.table));
    FakeHost third;
    EXPECT_TRUE(services.SetHostAPI(&third.table));
    EXPECT_EQ(second.suiteRequests + third.suiteRequests, 1);
    EXPECT_EQ(services.Table(), &third.table);
    EXPECT_EQ(services.Version(), 4u);

    // A refused table keeps the earlier recording.
    EXPECT_FALSE(services.SetHostAPI(nullptr));
    FakeHost broken;
    broken.table.version = 0;
    EXPECT_FALSE(services.SetHostAPI(&broken.table));
    EXPECT_EQ(services.Table(), &third.table);
}

TEST(HostServicesTest, SuiteRequestFailures)
{
    {
        FakeHost host;
        // A failure reported by the host raises an XMP_Error with the host's own code and text. An
        // answer without a suite, in the block below, is a plain false.
        host.suiteFailure = 77;
        XMP_PLUGIN::HostServices services;
        try {
            services.SetHostAPI(&host.table);
            // Without this line the test would pass if the call returned normally.
            ADD_FAILURE() << "no error raised";
        } catch (const XMP_Error& e) {
            EXPECT_EQ(e.GetID(), 77);
            EXPECT_STREQ(e.GetErrMsg(), "no such suite here");
        }
    }
    {
        FakeHost host;
        host.suiteAnswersNull = true;
        XMP_PLUGIN::HostServices services;
        EXPECT_FALSE(services.SetHostAPI(&host.table));
    }
}

TEST(HostServicesTest, AllocatorFailureRaisesTheHostsError)
{
    FakeHost host;
    host.allocatorFailure = 88;
    XMP_PLUGIN::HostServices services;
    ASSERT_TRUE(services.SetHostAPI(&host.table));
    try {
        services.AllocateText(5);
        ADD_FAILURE() << "no error raised";
    } catch (const XMP_Error& e) {
        EXPECT_EQ(e.GetID(), 88);
        EXPECT_STREQ(e.GetErrMsg(), "host is out of buffers");
    }
    // The size reaches the host unchanged, and the failure is not followed by a second attempt.
    EXPECT_EQ(host.allocations, std::vector<std::uint32_t>{5});
}

// A host that reports success without a buffer must not have the text copied to address 0.
TEST(HostServicesTest, AllocatorSuccessWithoutABufferIsAnError)
{
    FakeHost host;
    // Clears the buffer and leaves the error record alone, so the null pointer is the sole sign of
    // failure.
    host.textSuite.allocateBuffer = [](void** buffer, std::uint32_t, ErrorRecord*) {
        *buffer = nullptr;
    };
    XMP_PLUGIN::HostServices services;
    ASSERT_TRUE(services.SetHostAPI(&host.table));
    EXPECT_THROW(services.AllocateText(5), XMP_Error);
}

} // namespace
