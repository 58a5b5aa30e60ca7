#pragma once
// Options every command shares, and where they lead when not given.

#include <filesystem>
#include <string>

namespace mxfxmp::host {

inline constexpr const char* kPluginEnvironment = "MXFXMP_PLUGIN";
inline constexpr const char* kDictionariesEnvironment = "MXFXMP_DICTIONARIES";
#if defined(_WIN32)
inline constexpr const char* kPluginFileName = "mxfxmp.dll";
#else
inline constexpr const char* kPluginFileName = "libmxfxmp.so";
#endif
inline constexpr const char* kDictionariesFolderName = "Dictionaries";

struct GlobalOptions {
    std::string plugin;       // empty: beside the executable
    std::string dictionaries; // empty: the Dictionaries folder beside the executable
    std::string s3Endpoint;   // remote files: the S3 store's endpoint (else AWS_ENDPOINT_URL_S3 ...)
    bool s3PathStyle = false; // https://ENDPOINT/BUCKET/KEY
    std::string caBundle;     // CA certificates for a private store or server
};

std::filesystem::path PluginPath(const GlobalOptions& options);
std::filesystem::path DictionariesDirectory(const GlobalOptions& options);

} // namespace mxfxmp::host
