// The entries of the API table as a host calls them: preset codes, null checks, forwarding to
// the creator or the handler slot, and conversion of every exception into the record.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "plugin/ErrorConversion.hpp"
#include "plugin/PluginCreator.hpp"
#include "tests/plugin/FakeHost.hpp"

using namespace frametest;

namespace {

// Gives every test an initialised API table and a fake host. The global script steers the test
// handler and records what reached it, so it is shared by all tests and has to be reset around
// each one.
class EntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset before initialising, because the handler's initialisation is itself counted in
        // script.
        script = HandlerScript{};
        InitializeFrame(host, api);
    }
    void TearDown() override
    {
        // Tests may already have shut the frame down themselves; a second shutdown does nothing.
        // The script is cleared last so that counts from the termination do not leak into the next
        // test.
        ShutdownFrame(api);
        script = HandlerScript{};
    }

    // Creates an instance with format code 7 and open flags 2. The entries return -1 for success.
    // A failure is reported but does not stop the test, and the caller then gets a null handle.
    XMP_PluginHandle Create(const char* uid = kTestHandlerName, const char* path = "/media/clip.mxf",
                            std::uint32_t handlerFlags = 0)
    {
        XMP_PluginHandle handle = nullptr;
        ErrorRecord record{0, 0, nullptr};
        EXPECT_EQ(api.createHandlerInstance(uid, path, 7, handlerFlags, 2, &handle, &record), -1);
        return handle;
    }
    // Every handle from Create has to come back here before TearDown, since the instance belongs
    // to the caller until it is deleted.
    void Delete(XMP_PluginHandle handle)
    {
        ErrorRecord record{0, 0, nullptr};
        EXPECT_EQ(api.deleteHandlerInstance(handle, &record), -1);
    }

    FakeHost host;
    PluginAPI api{};
};

// The error record is the only way to report details, so an entry called without one refuses with
// 4 before doing anything else. All other arguments here are valid, which leaves the null record
// as the sole reason, and the checks at the end look for side effects.
TEST_F(EntryTest, EveryEntryGivenNoRecordReturns4)
{
    XMP_PluginHandle handle = Create();
    XMP_Bool flag = 0;
    const char* text = nullptr;
    HostList list;
    ErrorNotifierRecord notifier{};
    // Stands for the metadata object. The entries must return before they use it, so its real type
    // does not matter.
    std::int32_t cell = 0;
    const std::vector<std::pair<const char*, std::function<std::int32_t()>>> calls = {
        {"ShutdownPlugin", [&] { return api.shutdownPlugin(nullptr); }},
        {"SetHostAPI", [&] { return api.setHostAPI(&host.table, nullptr); }},
        {"CreateHandlerInstance",
         [&] {
             XMP_PluginHandle h = nullptr;
             return api.createHandlerInstance(kTestHandlerName, "p", 0, 0, 0, &h, nullptr);
         }},
        {"DeleteHandlerInstance", [&] { return api.deleteHandlerInstance(handle, nullptr); }},
        {"MatchFileFormat",
         [&] { return api.matchFileFormat(kTestHandlerName, "p", nullptr, &flag, nullptr); }},
        {"MatchFolderFormat",
         [&] { return api.matchFolderFormat(kTestHandlerName, "a", "b", "c", "d", &flag, nullptr); }},
        {"QueryFileModDate",
         [&] {
             // Raw aligned storage is enough for the date, since the call has to return before it
             // writes there.
             alignas(8) unsigned char date[64] = {};
             return api.queryFileModDate(handle, &flag, reinterpret_cast<XMPDateValue*>(date),
                                         nullptr);
         }},
        {"ReadPacket", [&] { return api.readPacket(handle, nullptr, &text, nullptr); }},
        {"StorePacket", [&] { return api.storePacket(handle, nullptr, 0, "x", nullptr); }},
        {"StorePacketCopy",
         [&] { return api.storePacketCopy(handle, nullptr, nullptr, "x", nullptr); }},
        {"ImportNativeToMeta", [&] { return api.importNativeToMeta(handle, &cell, nullptr); }},
        {"ExportMetaToNative", [&] { return api.exportMetaToNative(handle, &cell, nullptr); }},
        {"FillMetadataFiles",
         [&] { return api.fillMetadataFiles(handle, &list, &SetHostList, nullptr); }},
        {"ImportNativeToText",
         [&] { return api.importNativeToText(handle, &text, nullptr, nullptr); }},
        {"ExportTextToNative",
         [&] { return api.exportTextToNative(handle, "x", nullptr, nullptr); }},
        {"GetAssociatedResources",
         [&] { return api.getAssociatedResources(handle, &list, &SetHostList, nullptr); }},
        {"IsMetadataWritable", [&] { return api.isMetadataWritable(handle, &flag, nullptr); }},
        {"ImportNativeToTextEx",
         [&] { return api.importNativeToTextEx(handle, &text, nullptr, nullptr, nullptr); }},
        {"SetErrorNotifier", [&] { return api.setErrorNotifier(handle, &notifier, nullptr); }},
        {"CreateHandlerInstance2",
         [&] {
             XMP_PluginHandle h = nullptr;
             return api.createHandlerInstance2(kTestHandlerName, "p", 0, 0, 0, &h, nullptr,
                                               nullptr, nullptr);
         }},
        {"SetProgressNotifier",
         [&] { return api.setProgressNotifier(handle, nullptr, nullptr, nullptr); }},
    };
    // The table must list each entry once; an entry added to the API needs a row here and a higher
    // count.
    ASSERT_EQ(calls.size(), 21u);
    for (const auto& [name, call] : calls)
        EXPECT_EQ(call(), 4) << name;
    // The list above includes a delete call without a record. It must leave the instance alive,
    // otherwise the Delete at the end would free it twice.
    EXPECT_EQ(script.destroyed, 0) << "an entry without a record deleted the instance";
    EXPECT_TRUE(list.calls.empty());
    // ReadPacket was among the calls, so this shows that no host buffer was requested.
    EXPECT_TRUE(host.allocations.empty());
    EXPECT_EQ(script.storedPacket, "");
    Delete(handle);
}

// A null handle gives the code that belongs to the entry, such as 505 for ReadPacket and 506 for
// StorePacket, in the return value and the record alike. The message stays null. Some entries
// share a code: 508 serves the native imports and both notifier setters.
TEST_F(EntryTest, NullInstanceKeepsTheEntrysCodeWithoutMessage)
{
    XMP_Bool flag = 0;
    const char* text = nullptr;
    HostList list;
    ErrorNotifierRecord notifier{};
    int meta = 0;
    alignas(8) unsigned char date[64] = {};
    auto* modDate = reinterpret_cast<XMPDateValue*>(date);
    // Each row holds the entry's name, its expected code and a call that takes the record, so the
    // loop below can give every call a fresh one.
    const std::vector<std::tuple<const char*, std::int32_t,
                                 std::function<std::int32_t(ErrorRecord*)>>>
        calls = {
            {"QueryFileModDate", 513,
             [&](ErrorRecord* r) { return api.queryFileModDate(nullptr, &flag, modDate, r); }},
            {"ReadPacket", 505, [&](ErrorRecord* r) { return api.readPacket(nullptr, nullptr, &text, r); }},
            {"StorePacket", 506,
             [&](ErrorRecord* r) { return api.storePacket(nullptr, nullptr, 1, "x", r); }},
            {"StorePacketCopy", 507,
             [&](ErrorRecord* r) { return api.storePacketCopy(nullptr, nullptr, nullptr, "x", r); }},
            {"ImportNativeToMeta", 508,
             [&](ErrorRecord* r) { return api.importNativeToMeta(nullptr, &meta, r); }},
            {"ExportMetaToNative", 509,
             [&](ErrorRecord* r) { return api.exportMetaToNative(nullptr, &meta, r); }},
            {"FillMetadataFiles", 514,
             [&](ErrorRecord* r) { return api.fillMetadataFiles(nullptr, &list, &SetHostList, r); }},
            {"ImportNativeToText", 508,
             [&](ErrorRecord* r) { return api.importNativeToText(nullptr, &text, r, nullptr); }},
            {"ExportTextToNative", 509,
             [&](ErrorRecord* r) { return api.exportTextToNative(nullptr, "x", r, nullptr); }},
            {"GetAssociatedResources", 515,
             [&](ErrorRecord* r) {
                 return api.getAssociatedResources(nullptr, &list, &SetHostList, r);
             }},
            {"IsMetadataWritable", 516,
             [&](ErrorRecord* r) { return api.isMetadataWritable(nullptr, &flag, r); }},
            {"ImportNativeToTextEx", 508,
             [&](ErrorRecord* r) {
                 return api.importNativeToTextEx(nullptr, &text, r, nullptr, nullptr);
             }},
            {"SetErrorNotifier", 508,
             [&](ErrorRecord* r) { return api.setErrorNotifier(nullptr, &notifier, r); }},
            {"SetProgressNotifier", 508,
             [&](ErrorRecord* r) { return api.setProgressNotifier(nullptr, nullptr, r, nullptr); }},
        };
    for (const auto& [name, code, call] : calls) {
        // Starts with code 0 and no message, so a code found afterwards was written by this call.
        ErrorRecord record{0, 0, nullptr};
        EXPECT_EQ(call(&record), code) << name;
        EXPECT_EQ(record.code, code) << name;
        EXPECT_EQ(record.message, nullptr) << name;
    }
    // Neither the list callback ran nor was a text pointer stored, so the refusal came ahead of
    // any output.
    EXPECT_TRUE(list.calls.empty());
    EXPECT_EQ(text, nullptr);

    ErrorRecord record{0, 0, nullptr};
    // Deleting a null handle counts as success, as with delete on a null pointer, so a host need
    // not test its handle first.
    EXPECT_EQ(api.deleteHandlerInstance(nullptr, &record), -1);
}

// Hosts are trusted to pass these, but a null one must not crash the process: the entry keeps
// its code and touches nothing.
TEST_F(EntryTest, NullTextsAndOutPointersKeepTheEntrysCode)
{
    XMP_PluginHandle handle = Create();
    // Used by the failing create calls only. It must still be null at the end, as no instance may
    // be handed out.
    XMP_PluginHandle created = nullptr;
    XMP_Bool flag = 0;
    // Each row leaves out one argument and passes the others properly. The codes are the entry's
    // own: 503 for creating, 510 and 511 for matching, 505, 506 and 508 for the instance calls.
    const std::vector<std::tuple<const char*, std::int32_t,
                                 std::function<std::int32_t(ErrorRecord*)>>>
        calls = {
            {"Create, no uid", 503,
             [&](ErrorRecord* r) {
                 return api.createHandlerInstance(nullptr, "p", 0, 0, 0, &created, r);
             }},
            {"Create, no path", 503,
             [&](ErrorRecord* r) {
                 return api.createHandlerInstance(kTestHandlerName, nullptr, 0, 0, 0, &created, r);
             }},
            {"Create, no out handle", 503,
             [&](ErrorRecord* r) {
                 return api.createHandlerInstance(kTestHandlerName, "p", 0, 0, 0, nullptr, r);
             }},
            {"Match, no path", 510,
             [&](ErrorRecord* r) {
                 return api.matchFileFormat(kTestHandlerName, nullptr, nullptr, &flag, r);
             }},
            {"Match, no answer", 510,
             [&](ErrorRecord* r) {
                 return api.matchFileFormat(kTestHandlerName, "p", nullptr, nullptr, r);
             }},
            {"Folder, no leaf", 511,
             [&](ErrorRecord* r) {
                 return api.matchFolderFormat(kTestHandlerName, "a", "b", "c", nullptr, &flag, r);
             }},
            {"Read, no out text", 505,
             [&](ErrorRecord* r) { return api.readPacket(handle, nullptr, nullptr, r); }},
            {"Store, no packet", 506,
             [&](ErrorRecord* r) { return api.storePacket(handle, nullptr, 0, nullptr, r); }},
            {"Notifier, no record", 508,
             [&](ErrorRecord* r) { return api.setErrorNotifier(handle, nullptr, r); }},
        };
    for (const auto& [name, code, call] : calls) {
        ErrorRecord record{0, 0, nullptr};
        EXPECT_EQ(call(&record), code) << name;
        EXPECT_EQ(record.message, nullptr) << name;
    }
    EXPECT_EQ(created, nullptr);
    // An empty path shows that the creator was not asked, even in the call that had a path but
    // nowhere to put the answer.
    EXPECT_TRUE(script.lastMatchPath.empty());
    EXPECT_TRUE(script.storedPacket.empty());
    Delete(handle);
}

// The three numbers differ so that swapped arguments show up. The entry takes format code, handler
// flags and open flags in this order, and each must arrive at its own getter.
TEST_F(EntryTest, CreateForwardsArgumentsInTheCreatorsOrder)
{
    XMP_PluginHandle handle = nullptr;
    ErrorRecord record{0, 0, nullptr};
    // format code 11, handler flags 22, open flags 33
    ASSERT_EQ(api.createHandlerInstance(kTestHandlerName, "/x/clip.mxf", 11, 22, 33, &handle,
                                        &record),
              -1);
    // The handle is a void pointer. Casting it back to PluginBase is valid only because the entry
    // stores a PluginBase pointer in it; a pointer to a derived class stored directly could need
    // an adjustment that this cast does not make.
    auto* instance = static_cast<XMP_PLUGIN::PluginBase*>(handle);
    EXPECT_EQ(instance->FilePath(), "/x/clip.mxf");
    EXPECT_EQ(instance->FormatCode(), 11u);
    EXPECT_EQ(instance->HandlerFlags(), 22u);
    EXPECT_EQ(instance->OpenFlags(), 33u);
    // Without a notifier from the host, the instance starts with a limit of 1 and no wrapper
    // procedure.
    EXPECT_EQ(instance->ErrorNotifier().limit, 1u);
    EXPECT_EQ(instance->ErrorNotifier().wrapperProc, nullptr);
    Delete(handle);
    EXPECT_EQ(script.destroyed, 1);
}

// The entries treat an unknown name in two ways. Creating fails with 503 and a null handle, while
// matching succeeds with the answer no, because a handler that does not exist simply does not
// match.
TEST_F(EntryTest, UnknownHandlerNames)
{
    XMP_PluginHandle handle = &host; // must be overwritten
    ErrorRecord record{0, 0, nullptr};
    // The registered name with one more character; a comparison by prefix would wrongly accept it.
    EXPECT_EQ(api.createHandlerInstance("velto.brimtarn.xmp.MXF2", "p", 0, 0, 0, &handle, &record),
              503);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(record.message, nullptr);

    handle = &host;
    ErrorRecord record2{0, 0, nullptr};
    EXPECT_EQ(api.createHandlerInstance2("nope", "p", 0, 0, 0, &handle, &record2, nullptr, nullptr),
              503);
    EXPECT_EQ(handle, nullptr);

    // Set to 1 beforehand, so that the 0 afterwards must have been written by the entry.
    XMP_Bool matches = 1;
    ErrorRecord record3{0, 0, nullptr};
    EXPECT_EQ(api.matchFileFormat("nope", "p", nullptr, &matches, &record3), -1);
    EXPECT_EQ(matches, 0);
    // No creator was asked on the way to that answer.
    EXPECT_TRUE(script.lastMatchPath.empty());

    matches = 1;
    ErrorRecord record4{0, 0, nullptr};
    EXPECT_EQ(api.matchFolderFormat("nope", "a", "b", "c", "d", &matches, &record4), -1);
    EXPECT_EQ(matches, 0);
}

TEST_F(EntryTest, MatchFileFormatAsksTheNamedCreator)
{
    for (bool answer : {true, false}) {
        script.matchAnswer = answer;
        // Starts as the opposite of the expected answer, so an entry that forgets to write it
        // fails in both rounds.
        XMP_Bool matches = answer ? 0 : 1;
        ErrorRecord record{0, 0, nullptr};
        EXPECT_EQ(api.matchFileFormat(kTestHandlerName, "/m/a.mxf", nullptr, &matches, &record), -1);
        EXPECT_EQ(matches != 0, answer);
        // The path must reach the creator unchanged whether or not it matches.
        EXPECT_EQ(script.lastMatchPath, "/m/a.mxf");
    }
}

// The packet belongs to the handler, so the host gets a copy in memory that it allocated itself
// and can release on its own terms.
TEST_F(EntryTest, ReadPacketCopiesIntoAHostBuffer)
{
    XMP_PluginHandle handle = Create();
    script.packet = "0123456789";
    const char* text = nullptr;
    ErrorRecord record{0, 0, nullptr};
    ASSERT_EQ(api.readPacket(handle, nullptr, &text, &record), -1);
    // Ten characters and the terminator, in a single request.
    EXPECT_EQ(host.allocations, std::vector<std::uint32_t>{11});
    ASSERT_NE(text, nullptr);
    // Comparing 11 bytes includes the terminator, which the host needs as it receives no length.
    EXPECT_EQ(std::memcmp(text, "0123456789", 11), 0);
    // The returned pointer is the host's buffer itself, not an address inside it or a second copy.
    EXPECT_EQ(static_cast<const void*>(text), host.buffers.at(0));

    // An empty packet allocates nothing and leaves the host's pointer alone.
    script.packet.clear();
    const char* untouched = "host's own";
    // Holds a message before the call, to show that a successful call does not clear or replace
    // it.
    ErrorRecord record2{0, 0, "host message"};
    EXPECT_EQ(api.readPacket(handle, nullptr, &untouched, &record2), -1);
    EXPECT_STREQ(untouched, "host's own");
    EXPECT_STREQ(record2.message, "host message");
    EXPECT_EQ(host.allocations.size(), 1u);
    Delete(handle);
}

// When the host's allocator fails, its own code and message are passed on in place of the entry's
// usual 505, and the text pointer is not set.
TEST_F(EntryTest, ReadPacketReportsTheAllocatorsFailure)
{
    XMP_PluginHandle handle = Create();
    script.packet = "abc";
    host.allocatorFailure = 42;
    const char* text = nullptr;
    ErrorRecord record{0, 0, nullptr};
    EXPECT_EQ(api.readPacket(handle, nullptr, &text, &record), 42);
    EXPECT_STREQ(record.message, "host is out of buffers");
    EXPECT_EQ(text, nullptr);
    Delete(handle);
}

// Three kinds of exception and what each turns into: an XMP error keeps its own code, here 123; a
// standard exception gets the entry's code 506 with its what() text; anything else gets 506 and a
// fixed text. None may escape, because the caller is on the other side of a C interface.
TEST_F(EntryTest, ExceptionsBecomeRecordsUnderStorePacket)
{
    struct Case {
        HandlerScript::Throw kind;
        std::int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {HandlerScript::Throw::XMPError, 123, "stored <p/>"},
        {HandlerScript::Throw::Standard, 506, "cannot store <p/>"},
        {HandlerScript::Throw::Other, 506, "Caught unknown exception"},
    };
    XMP_PluginHandle handle = Create();
    for (const auto& c : cases) {
        script.storeThrows = c.kind;
        ErrorRecord record{0, 0, nullptr};
        // The third argument is a flag byte. Any value other than 0 counts as true, which the 9
        // checks, and it reaches the handler even in calls that end in an exception.
        EXPECT_EQ(api.storePacket(handle, nullptr, 9, "<p/>", &record), c.code);
        EXPECT_EQ(record.code, c.code);
        // The exception and any text it owned are gone now; the record's text must not be.
        ASSERT_NE(record.message, nullptr);
        std::string churn(4096, 'x'); // reuse freed memory if the text was left dangling
        EXPECT_STREQ(record.message, c.message);
        EXPECT_TRUE(script.storedSafe);
    }
    script.storeThrows = HandlerScript::Throw::Nothing;
    ErrorRecord record{0, 0, nullptr};
    // The same instance works again after three failures, so a caught exception leaves it usable.
    EXPECT_EQ(api.storePacket(handle, nullptr, 0, "<q/>", &record), -1);
    EXPECT_EQ(script.storedPacket, "<q/>");
    EXPECT_FALSE(script.storedSafe);
    Delete(handle);
}

// A host may hold a record (or an error built on its pointer) across later calls on any thread
// and past the instance that failed: the text stays, and one text is kept once.
TEST_F(EntryTest, KeptMessagesOutliveLaterFailuresThreadsAndTheInstance)
{
    XMP_PluginHandle handle = Create();
    script.storeThrows = HandlerScript::Throw::Standard;
    // Its message pointer is held through everything that follows and read only at the end, after
    // the instance is gone.
    ErrorRecord first{0, 0, nullptr};
    api.storePacket(handle, nullptr, 0, "one", &first);
    // A hundred different texts make the store of messages grow. Growth must not move or drop a
    // text that was handed out earlier.
    for (int i = 0; i < 100; ++i) {
        ErrorRecord later{0, 0, nullptr};
        api.storePacket(handle, nullptr, 0, ("later " + std::to_string(i)).c_str(), &later);
    }
    // The second thread uses an instance of its own and has ended before the first message is
    // read. Texts kept per thread would be lost here. The main thread waits in join, so script is
    // not used by two threads at once.
    std::thread other([&] {
        XMP_PluginHandle mine = Create();
        ErrorRecord record{0, 0, nullptr};
        api.storePacket(mine, nullptr, 0, "on another thread", &record);
        Delete(mine);
    });
    other.join();
    ErrorRecord again{0, 0, nullptr};
    api.storePacket(handle, nullptr, 0, "one", &again);
    Delete(handle);
    EXPECT_STREQ(first.message, "cannot store one");
    // Compares addresses, not characters: the same text must give the same pointer, so a failure
    // that repeats does not use more memory each time.
    EXPECT_EQ(again.message, first.message);
}

TEST_F(EntryTest, QueryFileModDateNeedsItsOutArguments)
{
    XMP_PluginHandle handle = Create();
    XMP_Bool ok = 1;
    ErrorRecord record{0, 0, nullptr};
    // With an instance but nowhere to put the date, the entry answers with the same code as for a
    // null handle, again without a message.
    EXPECT_EQ(api.queryFileModDate(handle, &ok, nullptr, &record), 513);
    EXPECT_EQ(record.message, nullptr);
    Delete(handle);
}

// Both list entries need a list and first call the setter with a count of 0, which clears it. The
// result then arrives in a second call, and only if there is something to report.
TEST_F(EntryTest, FileListsNeedAListAndEmptyItFirst)
{
    XMP_PluginHandle handle = Create();
    ErrorRecord record{0, 0, nullptr};
    // A list that is null gives 4 with a message, unlike a null instance, which gives the entry's
    // own code without one.
    EXPECT_EQ(api.fillMetadataFiles(handle, nullptr, &SetHostList, &record), 4);
    EXPECT_STREQ(record.message, "A result file list vector must be provided");
    ErrorRecord record2{0, 0, nullptr};
    EXPECT_EQ(api.getAssociatedResources(handle, nullptr, &SetHostList, &record2), 4);
    EXPECT_STREQ(record2.message, "A result file list vector must be provided");

    HostList list;
    // Left from an earlier use. It must vanish even though the handler has nothing to add.
    list.items = {"stale"};
    script.resources = {};
    ErrorRecord record3{0, 0, nullptr};
    EXPECT_EQ(api.getAssociatedResources(handle, &list, &SetHostList, &record3), -1);
    // One call with count 0: the clearing. No second call follows for an empty result.
    EXPECT_EQ(list.calls, std::vector<std::uint32_t>{0});
    EXPECT_TRUE(list.items.empty());

    script.resources = {"/media/clip.mxf.xmp", "/media/clip.mxf"};
    ErrorRecord record4{0, 0, nullptr};
    EXPECT_EQ(api.getAssociatedResources(handle, &list, &SetHostList, &record4), -1);
    EXPECT_EQ(list.items, script.resources);
    // The calls add up over both requests: 0 from the first, then 0 to clear and 2 to fill from
    // the second.
    EXPECT_EQ(list.calls, (std::vector<std::uint32_t>{0, 0, 2}));

    // The base FillMetadataFiles of an embedding handler lists the media file.
    HostList files;
    ErrorRecord record5{0, 0, nullptr};
    EXPECT_EQ(api.fillMetadataFiles(handle, &files, &SetHostList, &record5), -1);
    // No list was scripted for this call, so the single path is the one given to Create by
    // default.
    EXPECT_EQ(files.items, std::vector<std::string>{"/media/clip.mxf"});
    Delete(handle);
}

TEST_F(EntryTest, IsMetadataWritableNeedsItsOutBoolean)
{
    // The handler flag marks the instance as one that uses sidecar files, which is what makes the
    // base class refuse below.
    XMP_PluginHandle handle = Create(kTestHandlerName, "/m/a.mxf", XMP_PLUGIN::kXMPFiles_UsesSidecarXMP);
    // The odd start value shows whether the entry writes the code. When the out pointer is null it
    // returns 4 and leaves the record at 99.
    ErrorRecord record{99, 0, nullptr};
    EXPECT_EQ(api.isMetadataWritable(handle, nullptr, &record), 4);
    EXPECT_EQ(record.code, 99);

    // The base refuses sidecar handlers: the answer is false, the record carries the refusal.
    XMP_Bool writable = 1;
    // Here the handler's refusal is an exception, so the record is filled with code 516 and a
    // text. The answer is set to 0 first, so a host that looks only at the flag does not take the
    // file for writable.
    EXPECT_EQ(api.isMetadataWritable(handle, &writable, &record), 516);
    EXPECT_EQ(writable, 0);
    EXPECT_STREQ(record.message, "IsMetadataWritable is not implemented for this file format");
    Delete(handle);
}

// This entry takes a plain integer where the others take a record. The result is written to it as
// well as returned, and -1 again means success.
TEST_F(EntryTest, SetHostAPIEntryUsesACodeCell)
{
    std::int32_t cell = 0;
    EXPECT_EQ(api.setHostAPI(&host.table, &cell), -1);
    EXPECT_EQ(cell, -1);
    FakeHost broken;
    // A table with version 0 is refused with 512, as is a null table in the call after the next.
    broken.table.version = 0;
    EXPECT_EQ(api.setHostAPI(&broken.table, &cell), 512);
    EXPECT_EQ(cell, 512);
    EXPECT_EQ(api.setHostAPI(nullptr, &cell), 512);
    // The failed calls left the earlier table recorded: allocation still reaches this host.
    FakeHost::current = &host;
    XMP_PluginHandle handle = Create();
    script.packet = "p";
    const char* text = nullptr;
    ErrorRecord record{0, 0, nullptr};
    EXPECT_EQ(api.readPacket(handle, nullptr, &text, &record), -1);
    // The buffer came through the table from the first, successful call, so a refused table does
    // not replace the one in use.
    EXPECT_EQ(host.allocations.size(), 1u);
    Delete(handle);
}

TEST_F(EntryTest, NotifierRecordsReachTheInstance)
{
    // Captures nothing, so it converts to the plain function pointer the record needs. It returns
    // 1, which ForwardToClient must pass on as true.
    auto wrapper = [](void*, void*, const char*, std::uint8_t, std::int32_t, const char*) -> XMP_Bool {
        return 1;
    };
    // Only the addresses of these two matter; they are compared further down to see that the
    // client's pointers arrive untouched and unswapped.
    int client = 0;
    int context = 0;
    ErrorNotifierRecord notifier{wrapper, &client, &context, 5};

    XMP_PluginHandle handle = nullptr;
    ErrorRecord record{0, 0, nullptr};
    ASSERT_EQ(api.createHandlerInstance2(kTestHandlerName, "/m/a.mxf", 0, 0, 0, &handle, &record,
                                         &notifier, nullptr),
              -1);
    // A reference into the instance, valid only until the Delete below.
    const auto& info = static_cast<XMP_PLUGIN::PluginBase*>(handle)->ErrorNotifier();
    EXPECT_EQ(info.limit, 5u);
    EXPECT_EQ(info.clientProc, &client);
    EXPECT_EQ(info.clientContext, &context);
    // The path is not part of the record: the instance fills it in from the file it was created
    // for.
    EXPECT_EQ(info.reportPath, "/m/a.mxf");
    EXPECT_TRUE(info.CanReport());
    EXPECT_TRUE(info.ForwardToClient(nullptr, 1, 2, "m"));
    Delete(handle);

    // A record without a wrapper leaves the default notifier.
    ErrorNotifierRecord empty{nullptr, &client, &context, 9};
    ASSERT_EQ(api.createHandlerInstance2(kTestHandlerName, "/m/a.mxf", 0, 0, 0, &handle, &record,
                                         &empty, nullptr),
              -1);
    const auto& defaults = static_cast<XMP_PLUGIN::PluginBase*>(handle)->ErrorNotifier();
    EXPECT_EQ(defaults.limit, 1u);
    EXPECT_EQ(defaults.clientProc, nullptr);
    EXPECT_FALSE(defaults.CanReport());

    ErrorRecord record2{0, 0, nullptr};
    EXPECT_EQ(api.setErrorNotifier(handle, &notifier, &record2), -1);
    // defaults refers to the live notifier inside the instance, so the new limit shows without
    // fetching it again: setErrorNotifier replaces the contents on an existing instance.
    EXPECT_EQ(defaults.limit, 5u);
    Delete(handle);
}

// A report reaches the host's wrapper with the client's procedure and context, the instance's path,
// severity 0; without a client procedure nothing is called.
TEST_F(EntryTest, ReportsGoThroughTheHostsNotifier)
{
    // What the wrapper last received. Severity starts at 9 so that the expected 0 has to come from
    // a call.
    struct Seen {
        int calls = 0;
        std::string path, message;
        std::uint8_t severity = 9;
        std::int32_t code = 0;
    };
    // Static, because a lambda that is to become a function pointer cannot capture a local. It is
    // cleared right after, since a static keeps its contents when the test is repeated in one
    // process.
    static Seen seen;
    seen = Seen{};
    auto wrapper = [](void* client, void* context, const char* path, std::uint8_t severity, std::int32_t code,
                      const char* message) -> XMP_Bool {
        // Both were given the address of seen, so they must be equal here.
        EXPECT_EQ(client, context);
        // The count is raised first and then carried into the new object, because the next line
        // replaces the whole struct, the counter included.
        ++seen.calls;
        seen = Seen{seen.calls, path, message, severity, code};
        return 0;
    };
    // The limit is 1, yet both reports below must arrive.
    ErrorNotifierRecord notifier{wrapper, &seen, &seen, 1};
    XMP_PluginHandle handle = nullptr;
    ErrorRecord record{0, 0, nullptr};
    ASSERT_EQ(api.createHandlerInstance2(kTestHandlerName, "/m/a.mxf", 0, 0, 2, &handle, &record, &notifier, nullptr),
              -1);
    auto* instance = static_cast<XMP_PLUGIN::PluginBase*>(handle);
    instance->NotifyHost(kPluginReport_Update, "mxfxmp-report 1\nresult: in-place\n");
    instance->NotifyHost(kPluginReport_ReadWarning, "second"); // reports do not count against the limit
    EXPECT_EQ(seen.calls, 2);
    // The wrapper keeps only the last call, so path, severity, code and message all describe the
    // second report.
    EXPECT_EQ(seen.path, "/m/a.mxf");
    EXPECT_EQ(seen.severity, 0);
    EXPECT_EQ(seen.code, 902);
    EXPECT_EQ(seen.message, "second");
    Delete(handle);

    // Created without a notifier: the report has nowhere to go, NotifyHost returns quietly and the
    // count stays at 2.
    ASSERT_EQ(api.createHandlerInstance2(kTestHandlerName, "/m/a.mxf", 0, 0, 2, &handle, &record, nullptr, nullptr), -1);
    static_cast<XMP_PLUGIN::PluginBase*>(handle)->NotifyHost(kPluginReport_Update, "unheard");
    EXPECT_EQ(seen.calls, 2);
    Delete(handle);
}

// An instance asked for one of the plug-in's own open flags that its handler does not honour is
// refused, so that no host takes a plan-only store for one that wrote nothing.
TEST_F(EntryTest, OwnOpenFlagsTheHandlerDoesNotHonourRefuseTheInstance)
{
    // Each flag is tried by itself, together with the ordinary open flags 2 that Create also
    // passes.
    for (const std::uint32_t flag : {kOpenFlag_PlanOnly, kOpenFlag_KeepBackup, kOpenFlag_RestoreBackup}) {
        // Starts as a pointer that is not null, so the refusal must clear it; a host that ignores
        // the code then holds no bogus handle.
        XMP_PluginHandle handle = &host;
        ErrorRecord record{0, 0, nullptr};
        EXPECT_EQ(api.createHandlerInstance2(kTestHandlerName, "/m/a.mxf", 0, 0, 2 | flag, &handle, &record, nullptr,
                                             nullptr),
                  kXMPErr_BadParam);
        EXPECT_EQ(handle, nullptr);
        // Room enough: the text before the digits has 46 characters, then come 8 hex digits and
        // the terminator, 55 in all.
        char expected[80];
        std::snprintf(expected, sizeof expected, "this plug-in does not support the open flag 0x%08X", flag);
        EXPECT_STREQ(record.message, expected);
    }
    // No handler was built and then torn down again on the way to the refusal.
    EXPECT_EQ(script.destroyed, 0);
    // Bits outside the plug-in's own are the host's business and pass.
    XMP_PluginHandle plain = Create(kTestHandlerName, "/m/a.mxf", 0);
    EXPECT_NE(plain, nullptr);
    Delete(plain);
}

// Declares no honoured flags, which has to count as none rather than fail to compile.
struct PlainHandler {};
// Announces its flags through the static constant that HonouredOpenFlags looks for.
struct PlansOnlyHandler {
    static constexpr std::uint32_t kHonouredOpenFlags = kOpenFlag_PlanOnly;
};

TEST(HonouredOpenFlags, ComeFromTheHandlerClass)
{
    using Plain = PlainHandler;
    using PlansOnly = PlansOnlyHandler;
    EXPECT_EQ(XMP_PLUGIN::HonouredOpenFlags<Plain>(), 0u);
    EXPECT_EQ(XMP_PLUGIN::HonouredOpenFlags<PlansOnly>(), kOpenFlag_PlanOnly);
    // The low bits 0x3 are not among the plug-in's own flags, so they pass although the handler
    // does not list them.
    EXPECT_NO_THROW(XMP_PLUGIN::RequireHonouredOpenFlags(kOpenFlag_PlanOnly | 0x3, kOpenFlag_PlanOnly));
    // One flag that is not honoured is enough to throw, even next to one that is.
    EXPECT_THROW(XMP_PLUGIN::RequireHonouredOpenFlags(kOpenFlag_PlanOnly | kOpenFlag_KeepBackup, kOpenFlag_PlanOnly),
                 XMP_Error);
}

TEST_F(EntryTest, ShutdownTerminatesHandlerTypesAndFreesTheRegistry)
{
    // SetUp has already initialised the frame, and each handler type is initialised once per
    // frame, not once per instance.
    EXPECT_EQ(script.initCalls, 1);
    ShutdownFrame(api);
    EXPECT_EQ(script.termCalls, 1);
    // Absent registry: nothing to create, nothing to shut down.
    XMP_PluginHandle handle = nullptr;
    ErrorRecord record{0, 0, nullptr};
    // With the registry gone, creating fails with the same 503 as for an unknown name instead of
    // reaching into freed data.
    EXPECT_EQ(api.createHandlerInstance(kTestHandlerName, "p", 0, 0, 0, &handle, &record), 503);
    ShutdownFrame(api);
    // Still 1 after the second shutdown, so terminating is done once per initialisation. TearDown
    // relies on this, as it shuts the frame down yet again.
    EXPECT_EQ(script.termCalls, 1);
}

} // namespace
