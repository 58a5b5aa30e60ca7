#pragma once
// The plug-in's manifest as the host understands it: the module identifier, and the handler's
// declaration (name, format check, format code, flags) from the XMPPLUGINUIDS document.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace mxfxmp::host {

class ManifestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FormatCheck {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes; // as many as the declared length
};

struct HandlerDeclaration {
    std::string name;
    std::string version;
    std::string handlerType;
    bool priority = false;
    std::vector<FormatCheck> checks;
    std::vector<std::string> formatIDs;
    std::vector<std::string> extensions;
    std::vector<std::string> handlerFlagNames;
    std::vector<std::string> serializeOptionNames;
    std::uint32_t formatCode = 0;      // the first format ID as four big-endian characters
    std::uint32_t handlerFlags = 0;    // the flag names as bits
    std::uint32_t serializeOptions = 0;
};

struct PluginManifest {
    std::string moduleIdentifier; // without its line end
    std::string architecture;
    HandlerDeclaration handler;
    std::string build; // the plug-in's build text without its line end; empty when it has none
};

// The two resources as the library carries them, and the optional build text beside them.
struct ManifestResources {
    std::vector<std::uint8_t> moduleIdentifier;
    std::vector<std::uint8_t> pluginUIDs;
    std::vector<std::uint8_t> build;
};

// Reads the resources from the library file without loading it. Raises ManifestError.
ManifestResources ReadManifestResources(const std::filesystem::path& library);

// Raises ManifestError naming what is missing or malformed.
PluginManifest ParseManifest(const ManifestResources& resources);

inline PluginManifest ReadManifest(const std::filesystem::path& library)
{
    return ParseManifest(ReadManifestResources(library));
}

enum class ByteCheck {
    Fails,
    Passes,
    // Another process holds the file so that nobody may read it now (a store under way, on
    // Windows): its bytes are unknown, and the session's open waits for it or names the writer.
    Held,
};

// Whether the file's bytes at each check's offset equal the check's bytes. Raises
// ManifestError when the file cannot be opened, and HostError (naming the offset and the
// system's reason) when its bytes cannot be read: neither is a file of another format.
ByteCheck RunFormatChecks(const HandlerDeclaration& handler, const std::filesystem::path& file);

} // namespace mxfxmp::host
