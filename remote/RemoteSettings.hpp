#pragma once
// How remote files are reached, from the places AWS tools read it: the environment
// (AWS_ENDPOINT_URL_S3, AWS_ENDPOINT_URL, AWS_REGION, AWS_DEFAULT_REGION, AWS_ACCESS_KEY_ID,
// AWS_SECRET_ACCESS_KEY, AWS_SESSION_TOKEN, AWS_PROFILE, AWS_CA_BUNDLE) and the profile's
// sections of ~/.aws/credentials and ~/.aws/config (AWS_SHARED_CREDENTIALS_FILE, AWS_CONFIG_FILE).
// The host's options (--s3-endpoint, --s3-path-style, --ca-bundle) reach the plug-in by setting
// AWS_ENDPOINT_URL_S3, MXFXMP_S3_PATH_STYLE and AWS_CA_BUNDLE before it is loaded.

#include <map>
#include <string>

namespace mxfxmp::remote {

struct RemoteSettings {
    std::string endpoint;    // "" for AWS itself: https://s3.REGION.amazonaws.com
    std::string region = "us-east-1";
    std::string accessKey;   // empty: requests go unsigned
    std::string secretKey;   // a secret: never in a message
    std::string sessionToken; // a secret too
    bool pathStyle = false;  // https://ENDPOINT/BUCKET/KEY instead of https://BUCKET.ENDPOINT/KEY
    std::string caBundle;    // a CA file for private stores; empty: the system's

    bool HasCredentials() const { return !accessKey.empty() && !secretKey.empty(); }
};

// Read once per process (the environment and the files do not change under a run).
const RemoteSettings& Settings();

// The same from given sources, for tests: `environment` stands for the process's, `home` for $HOME.
RemoteSettings ReadSettings(const std::map<std::string, std::string>& environment, const std::string& home);

// The sections of an INI-style AWS file: "section" -> key -> value (keys lower case; a nested
// "s3 =" block's keys as "s3.key").
std::map<std::string, std::map<std::string, std::string>> ParseAwsFile(const std::string& text);

} // namespace mxfxmp::remote
