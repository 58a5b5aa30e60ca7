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
inline constexpr std::uint32_t kOpenForRead = 0x1;
inline constexpr std::uint32_t kOpenForUpdate = 0x2;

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
    std::unique_ptr<HandlerInstance> OpenInstance(const std::filesystem::path& file,
                                                  std::uint32_t openFlags);

private:
    PluginManifest manifest_;
    std::filesystem::path library_;
    std::unique_ptr<SharedLibrary> shared_;
    PluginAPI api_{};
};

class HandlerInstance {
public:
    HandlerInstance(const PluginAPI& api, XMP_PluginHandle handle, std::string file);
    ~HandlerInstance();
    HandlerInstance(const HandlerInstance&) = delete;
    HandlerInstance& operator=(const HandlerInstance&) = delete;

    std::string ReadPacket();
    void StorePacket(const std::string& packet, bool safeUpdate);
    std::vector<std::string> MetadataFiles();
    std::vector<std::string> AssociatedResources();
    std::optional<HostDateValue> ModificationDate();
    bool IsMetadataWritable();

private:
    const PluginAPI& api_;
    XMP_PluginHandle handle_;
    std::string file_;
};

// Turns a failed record into HostError("<what>", "<message> (code N)").
void RequireSuccess(std::int32_t result, const ErrorRecord& record, const std::string& what);

} // namespace mxfxmp::host
