#pragma once
// What every command does before it asks the handler anything: read the manifest from the
// library file, check the file against it, register the directories, load the plug-in, and ask
// the handler's own format check.

#include <filesystem>
#include <memory>
#include <string>

#include "host/HostOptions.hpp"
#include "host/PluginHost.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace mxfxmp::host {

// Text of a byte sequence as the manifest writes it: "0x060E2B34...".
std::string HexBytes(const std::vector<std::uint8_t>& bytes);

class HostSession {
public:
    // Reads the manifest and loads the plug-in; raises HostError.
    explicit HostSession(const GlobalOptions& options);

    PluginHost& Host() { return *host_; }
    const PluginManifest& Manifest() const { return host_->Manifest(); }
    const std::filesystem::path& PluginFile() const { return pluginFile_; }

    // The manifest's byte check, then the handler's; raises HostError naming the file when
    // either refuses it.
    void RequireAcceptedFile(const std::filesystem::path& file);

    // An instance for the file; raises HostError ("not supported yet" when the plug-in has no
    // handler of the manifest's name).
    std::unique_ptr<HandlerInstance> Open(const std::filesystem::path& file,
                                          std::uint32_t openFlags);

    // RequireAcceptedFile, then Open. Safe to call from several threads at once.
    std::unique_ptr<HandlerInstance> OpenAccepted(const std::filesystem::path& file,
                                                  std::uint32_t openFlags);

    // The manifest's byte check alone, for picking MXF files out of a folder; false for a file
    // that cannot be opened, true for one a store under way holds (its open says so). Bytes that
    // cannot be read raise HostError. A remote file is looked at by the handler's check instead
    // (the request is the reader's first, kept for it).
    bool PassesManifestCheck(const std::filesystem::path& file) const;

private:
    std::filesystem::path pluginFile_;
    std::unique_ptr<PluginHost> host_;
};

// The packet the plug-in reads of a file, opened for reading only; raises HostError (a packet
// that does not parse included).
SXMPMeta ReadFilePacket(HostSession& session, const std::filesystem::path& file);

// Refuses a plug-in whose manifest declares another architecture than this host's.
void RequireHostArchitecture(const PluginManifest& manifest);

// Reads the manifest only, without loading the plug-in.
PluginManifest ReadPluginManifest(const std::filesystem::path& pluginFile);

} // namespace mxfxmp::host
