#pragma once
// The host side of the plug-in boundary: loads the library named by its manifest, offers the
// host table, and drives every request through the plug-in's API table.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/HostDate.hpp"
#include "host/PluginManifest.hpp"
#include "host/SharedLibrary.hpp"
#include "plugin/PluginAPI.hpp"

namespace mxfxmp::host {

// Open flags the host passes with an instance.
inline constexpr std::uint32_t kOpenForRead = kMXFXMP_OpenForRead;
inline constexpr std::uint32_t kOpenForUpdate = kMXFXMP_OpenForUpdate;
inline constexpr std::uint32_t kOpenPlanOnly = kMXFXMP_OpenPlanOnly;
inline constexpr std::uint32_t kOpenKeepBackup = kMXFXMP_OpenKeepBackup;
inline constexpr std::uint32_t kOpenRestoreBackup = kMXFXMP_OpenRestoreBackup;
inline constexpr std::uint32_t kOpenNoSidecar = kMXFXMP_OpenNoSidecar;

// One call of the host's error notifier by an instance.
struct PluginNotice {
    std::uint8_t severity = 0;
    std::int32_t code = 0;
    std::string path;
    std::string message;
};

class HandlerInstance;

class PluginHost {
public:
    // Loads and initialises the plug-in; raises HostError.
    PluginHost(const std::filesystem::path& library, PluginManifest manifest);
    ~PluginHost(); // shuts the plug-in down, then unloads it
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    const PluginManifest& Manifest() const noexcept { return manifest_; }
    const PluginAPI& API() const noexcept { return api_; }

    // The handler's own format check.
    bool MatchFileFormat(const std::filesystem::path& file);

    // Null when the plug-in has no handler of the manifest's name; raises HostError otherwise.
    // The instance gets the host's error notifier, whose calls it collects (Notices()). Safe to
    // call from several threads at once.
    std::unique_ptr<HandlerInstance> OpenInstance(const std::filesystem::path& file,
                                                  std::uint32_t openFlags);

private:
    PluginManifest manifest_;
    std::filesystem::path library_;
    std::unique_ptr<SharedLibrary> shared_;
    PluginAPI api_{};
};

// One handler instance, used by one thread at a time. Its failures are HostError("<what>",
// "<the plug-in's message> (code N)"), where <what> does not name the file.
class HandlerInstance {
public:
    explicit HandlerInstance(const PluginAPI& api);
    ~HandlerInstance();
    HandlerInstance(const HandlerInstance&) = delete;
    HandlerInstance& operator=(const HandlerInstance&) = delete;

    std::string ReadPacket();
    void StorePacket(const std::string& packet, bool safeUpdate);
    std::vector<std::string> MetadataFiles();
    std::vector<std::string> AssociatedResources();
    std::optional<HostDateValue> ModificationDate();
    bool IsMetadataWritable();

    // What the instance told the host through the notifier so far, in order.
    const std::vector<PluginNotice>& Notices() const noexcept { return notices_; }

private:
    friend class PluginHost;
    static XMP_Bool CollectNotice(void* clientProc, void* clientContext, const char* path,
                                  std::uint8_t severity, std::int32_t code, const char* message);

    const PluginAPI& api_;
    XMP_PluginHandle handle_ = nullptr;
    ErrorNotifierRecord notifier_{};
    std::vector<PluginNotice> notices_;
};

// Turns a failed record into HostError("<what>", "<message> (code N)").
void RequireSuccess(std::int32_t result, const ErrorRecord& record, const std::string& what);

} // namespace mxfxmp::host
