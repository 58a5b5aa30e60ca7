/*
 * Plays the host's side of the plug-in interface, with callbacks that record what the plug-in asks
 * for and answer from fields a test sets. The callbacks get no context argument, so they find
 * their host through FakeHost::current; a host must therefore be alive whenever the plug-in calls
 * back, and only the latest one constructed is reachable. The test handler works likewise through
 * the global script. InitializeFrame passes the table to the plug-in and receives its API, which
 * ShutdownFrame later uses to end the session.
 */
#include "tests/plugin/FakeHost.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "plugin/CreatorRegistry.hpp"
#include "plugin/HandlerRegistration.hpp"
#include "plugin/ModuleIdentifier.hpp"
#include "plugin/PluginCreator.hpp"
#include "plugin/PluginInitialize.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"

namespace XMP_PLUGIN {
// The frame tests serve their own handlers instead of the MXF handler.
void RegisterHandlerCreators()
{
    CreatorRegistry::Register(
        std::make_unique<PluginCreator<frametest::TestHandler>>(frametest::kTestHandlerName));
    CreatorRegistry::Register(
        std::make_unique<PluginCreator<frametest::BaseOnlyHandler>>(frametest::kBaseHandlerName));
}
} // namespace XMP_PLUGIN

namespace frametest {

FakeHost* FakeHost::current = nullptr;
HandlerScript script;

namespace {

void Allocate(void** buffer, std::uint32_t size, ErrorRecord* record)
{
    FakeHost& host = *FakeHost::current;
    // Recorded before the failure check, so a refused request shows up in allocations but not in
    // buffers.
    host.allocations.push_back(size);
    if (host.allocatorFailure != -1) {
        record->code = host.allocatorFailure;
        record->message = "host is out of buffers";
        return;
    }
    *buffer = std::malloc(size);
    // The host keeps ownership: the buffer stays valid until ~FakeHost frees it.
    host.buffers.push_back(*buffer);
}

void RequestSuite(const char* name, std::uint32_t version, void** suite, ErrorRecord* record)
{
    FakeHost& host = *FakeHost::current;
    ++host.suiteRequests;
    if (host.suiteFailure != -1) {
        record->code = host.suiteFailure;
        record->message = "no such suite here";
        return;
    }
    // On any other name or version, or with suiteAnswersNull, neither suite nor record is written,
    // so the caller's pointer keeps its earlier value and no error is reported.
    if (std::string(name) == "StandardHandler" && version == 3 && !host.suiteAnswersNull)
        *suite = &host.dummySuites[0];
}

} // namespace

FakeHost::FakeHost()
{
    textSuite.allocateBuffer = &Allocate;
    table.size = sizeof(HostAPI);
    table.version = 4;
    // The dummy suites only supply distinct non-null addresses; they are plain ints, so nothing
    // may be called through them.
    table.fileIOSuite = &dummySuites[0];
    table.textBufferSuite = &textSuite;
    table.errorSuite = &dummySuites[1];
    table.progressSuite = &dummySuites[2];
    table.requestAPISuite = &RequestSuite;
    current = this;
}

FakeHost::~FakeHost()
{
    for (void* buffer : buffers)
        std::free(buffer);
    current = nullptr;
}

void SetHostList(XMP_ListRef list, const char* const* items, std::uint32_t count)
{
    auto& hostList = *static_cast<HostList*>(list);
    hostList.calls.push_back(count);
    // Items are replaced while calls accumulate: counts of 2 and then 0 leave calls as {2, 0} and
    // items empty.
    hostList.items.clear();
    for (std::uint32_t i = 0; i < count; ++i)
        hostList.items.emplace_back(items[i]);
}

void TestHandler::StorePacket(XMP_FileRef*, bool safeUpdate, std::string_view packet)
{
    // Stored before any throw, so a test can check the arguments of a failing call too.
    script.storedPacket = packet;
    script.storedSafe = safeUpdate;
    switch (script.storeThrows) {
    case HandlerScript::Throw::Nothing:
        return;
    case HandlerScript::Throw::XMPError:
        throw XMP_Error(123, "stored " + std::string(packet));
    case HandlerScript::Throw::Standard:
        throw std::runtime_error("cannot store " + std::string(packet));
    case HandlerScript::Throw::Other:
        // An int does not derive from std::exception, so only a catch-all or an int handler stops
        // it.
        throw 42;
    }
}

bool TestHandler::InitializeHandlerType()
{
    ++script.initCalls;
    if (script.initThrows)
        throw std::runtime_error("dictionary file is damaged");
    return script.initResult;
}

void TestHandler::ImportNativeToMeta(SXMPMeta& meta)
{
    // Written before the throw, so a failing import leaves a change behind in the object it was
    // given.
    meta.WriteText(xmp_ns::kDC, "dc:source", "imported by the test handler");
    if (script.importThrows)
        throw XMP_Error(321, "import failed after a change");
}

void TestHandler::ExportMetaToNative(SXMPMeta& meta)
{
    script.exportedTitle.clear();
    meta.ReadText(xmp_ns::kDC, "dc:title", &script.exportedTitle);
}

void InitializeFrame(FakeHost& host, PluginAPI& api)
{
    api = PluginAPI{};
    api.size = sizeof(PluginAPI);
    ErrorRecord record{0, 0, nullptr};
    // ASSERT_EQ needs a void function and returns from this one only; the calling test runs on
    // unless it checks for the failure.
    ASSERT_EQ(XMP_PLUGIN::InitializePlugin2Entry(XMP_PLUGIN::kModuleIdentifier, &host.table, &api,
                                                 &record),
              -1)
        << (record.message ? record.message : "");
}

void ShutdownFrame(PluginAPI& api)
{
    ErrorRecord record{0, 0, nullptr};
    // Null when initialization ended before filling the slot, since InitializeFrame clears api
    // first.
    if (api.shutdownPlugin != nullptr) {
        EXPECT_EQ(api.shutdownPlugin(&record), -1);
    }
}

} // namespace frametest
