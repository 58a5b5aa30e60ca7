#pragma once
// A host as the plug-in sees one: a service table whose calls are counted and whose answers a
// test chooses, plus a handler the frame tests register instead of the MXF handler.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/PluginAPI.hpp"
#include "plugin/PluginBase.hpp"

namespace frametest {

struct FakeHost {
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    HostAPI table{};
    TextBufferSuite textSuite{};
    int dummySuites[3] = {};

    // What the host's services do and how often they were called.
    std::vector<std::uint32_t> allocations;
    std::int32_t allocatorFailure = -1;
    int suiteRequests = 0;
    std::int32_t suiteFailure = -1;
    bool suiteAnswersNull = false;
    std::vector<void*> buffers;

    static FakeHost* current;
};

// The list the list-setting procedure fills, with every call it received.
struct HostList {
    std::vector<std::string> items;
    std::vector<std::uint32_t> calls; // the count of each call
};
void SetHostList(XMP_ListRef list, const char* const* items, std::uint32_t count);

// How the test handler behaves; reset by each test.
struct HandlerScript {
    std::string packet;                 // what ReadPacket produces
    enum class Throw { Nothing, XMPError, Standard, Other } storeThrows = Throw::Nothing;
    std::string storedPacket;
    bool storedSafe = false;
    bool initResult = true;
    bool initThrows = false;
    int initCalls = 0;
    int termCalls = 0;
    std::vector<std::string> resources;  // what GetAssociatedResources appends
    bool matchAnswer = true;
    std::string lastMatchPath;
    int destroyed = 0;
    std::string exportedTitle;   // dc:title the last ExportMetaToNative saw
    bool importThrows = false;
};
extern HandlerScript script;

class TestHandler : public XMP_PLUGIN::PluginBase {
public:
    using PluginBase::PluginBase;
    ~TestHandler() override { ++script.destroyed; }

    void ReadPacket(XMP_FileRef*, std::string& packet) override { packet = script.packet; }
    void StorePacket(XMP_FileRef*, bool safeUpdate, std::string_view packet) override;
    void GetAssociatedResources(std::vector<std::string>& resources) override
    {
        resources = script.resources;
    }
    // Marks the metadata it is given, so a test sees whose object the slot changed.
    void ImportNativeToMeta(SXMPMeta& meta) override;
    void ExportMetaToNative(SXMPMeta& meta) override;

    static bool MatchFileFormat(const char* path)
    {
        script.lastMatchPath = path;
        return script.matchAnswer;
    }
    static bool MatchFolderFormat(const char*, const char*, const char*, const char*)
    {
        return false;
    }
    static bool InitializeHandlerType();
    static void TerminateHandlerType() { ++script.termCalls; }
};

// A handler that keeps the base behaviour of every optional slot.
class BaseOnlyHandler : public XMP_PLUGIN::PluginBase {
public:
    using PluginBase::PluginBase;
    void ReadPacket(XMP_FileRef*, std::string&) override {}
    void StorePacket(XMP_FileRef*, bool, std::string_view) override {}
    static bool MatchFileFormat(const char*) { return false; }
    static bool MatchFolderFormat(const char*, const char*, const char*, const char*)
    {
        return false;
    }
    static bool InitializeHandlerType() { return true; }
    static void TerminateHandlerType() {}
};

inline constexpr const char* kTestHandlerName = "test.handler";
inline constexpr const char* kBaseHandlerName = "test.base";

// Initialises the frame as a host does, with a complete table; fails the test otherwise.
void InitializeFrame(FakeHost& host, PluginAPI& api);
void ShutdownFrame(PluginAPI& api);

} // namespace frametest
