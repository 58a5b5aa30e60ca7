/*
 * Builds the process's settings for remote access by merging environment variables with two
 * INI-style files. Settings() collects the relevant variables and HOME once, hands them to
 * ReadSettings and keeps the result in a function-local static. ReadSettings looks variables up
 * only in the map it is given: it picks the profile, loads both files through ReadFile and
 * ParseAwsFile, then fills the fields, a non-empty variable winning over a file value. The
 * endpoint is normalised before the path style is derived from it.
 */
#include "remote/RemoteSettings.hpp"

#include "remote/AsciiText.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace mxfxmp::remote {

namespace {

std::string TrimLine(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A file that cannot be opened and one over 1 MiB both come back as empty text, so ReadSettings
// treats them alike, as a file without sections.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    // A credentials file is a few lines; a larger one is not one.
    char buffer[4096];
    std::size_t total = 0;
    // The last block is usually short: read() then fails while gcount() still counts its bytes, so
    // both are tested.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        total += static_cast<std::size_t>(in.gcount());
        if (total > (1u << 20)) return {};
        text.write(buffer, in.gcount());
    }
    return text.str();
}

bool IsHostLiteral(const std::string& endpoint)
{
    std::string host = endpoint;
    if (const auto scheme = host.find("://"); scheme != std::string::npos) host = host.substr(scheme + 3);
    host = host.substr(0, host.find('/'));
    // Tested before the cut at ':', because the colons inside the brackets would otherwise split
    // the address.
    if (!host.empty() && host.front() == '[') return true; // IPv6
    host = host.substr(0, host.find(':'));
    if (host == "localhost") return true;
    return !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
}

bool Truthy(const std::string& value)
{
    const std::string v = AsciiLower(value);
    // "path" is accepted too, so the variable may hold the addressing style's name; other words,
    // "virtual" among them, give false.
    return v == "1" || v == "true" || v == "yes" || v == "path";
}

} // namespace

std::map<std::string, std::map<std::string, std::string>> ParseAwsFile(const std::string& text)
{
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::istringstream lines(text);
    std::string line, section, nested;
    while (std::getline(lines, line)) {
        // Taken before TrimLine removes the leading blanks that tell a nested key from a top-level
        // one.
        const bool indented = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        line = TrimLine(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = TrimLine(line.substr(1, line.size() - 2));
            nested.clear();
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = AsciiLower(TrimLine(line.substr(0, equals)));
        const std::string value = TrimLine(line.substr(equals + 1));
        // An unindented key ends the open block. After "s3 =", an indented "endpoint_url = x" is
        // stored as "s3.endpoint_url"; an unindented "region = y" after it goes in as plain
        // "region".
        if (!indented) nested.clear();
        if (indented && !nested.empty()) {
            sections[section][nested + "." + key] = value;
        } else if (value.empty()) {
            nested = key; // "s3 =" opens a block of indented keys
        } else {
            sections[section][key] = value;
        }
    }
    return sections;
}

RemoteSettings ReadSettings(const std::map<std::string, std::string>& environment, const std::string& home)
{
    const auto env = [&](const char* name) -> std::string {
        const auto it = environment.find(name);
        return it == environment.end() ? std::string() : it->second;
    };
    RemoteSettings s;
    std::string profile = env("AWS_PROFILE");
    if (profile.empty()) profile = "default";
    std::string credentialsFile = env("AWS_SHARED_CREDENTIALS_FILE");
    std::string configFile = env("AWS_CONFIG_FILE");
    if (credentialsFile.empty() && !home.empty()) credentialsFile = home + "/.aws/credentials";
    if (configFile.empty() && !home.empty()) configFile = home + "/.aws/config";
    const auto credentials = ParseAwsFile(ReadFile(credentialsFile));
    const auto config = ParseAwsFile(ReadFile(configFile));
    std::map<std::string, std::string> fromFiles;
    // The config file names its sections "profile NAME", except for "default"; the credentials
    // file uses the bare name.
    if (const auto it = config.find(profile == "default" ? "default" : "profile " + profile); it != config.end())
        fromFiles = it->second;
    // Laid over the config values, so a key found in both files keeps the one from credentials.
    if (const auto it = credentials.find(profile); it != credentials.end())
        for (const auto& [k, v] : it->second) fromFiles[k] = v;
    const auto file = [&](const char* key) -> std::string {
        const auto it = fromFiles.find(key);
        return it == fromFiles.end() ? std::string() : it->second;
    };

    // The three values come from one source: with either key variable missing, a session token in
    // the environment is ignored too, since a token belongs to the key pair it was issued with.
    if (!env("AWS_ACCESS_KEY_ID").empty() && !env("AWS_SECRET_ACCESS_KEY").empty()) {
        s.accessKey = env("AWS_ACCESS_KEY_ID");
        s.secretKey = env("AWS_SECRET_ACCESS_KEY");
        s.sessionToken = env("AWS_SESSION_TOKEN");
    } else {
        s.accessKey = file("aws_access_key_id");
        s.secretKey = file("aws_secret_access_key");
        s.sessionToken = file("aws_session_token");
    }
    // The first non-empty value wins; with none, the member's default region stands.
    for (const std::string& region : {env("AWS_REGION"), env("AWS_DEFAULT_REGION"), file("region")})
        if (!region.empty()) {
            s.region = region;
            break;
        }
    for (const std::string& endpoint :
         {env("AWS_ENDPOINT_URL_S3"), env("AWS_ENDPOINT_URL"), file("s3.endpoint_url"), file("endpoint_url")})
        if (!endpoint.empty()) {
            s.endpoint = endpoint;
            break;
        }
    while (!s.endpoint.empty() && s.endpoint.back() == '/') s.endpoint.pop_back();
    // S3Base cuts the endpoint after "://" to insert the bucket, so a scheme must be present from
    // here on.
    if (!s.endpoint.empty() && s.endpoint.find("://") == std::string::npos) s.endpoint = "https://" + s.endpoint;
    const std::string style = env("MXFXMP_S3_PATH_STYLE");
    if (!style.empty())
        s.pathStyle = Truthy(style);
    else if (!file("s3.addressing_style").empty())
        s.pathStyle = AsciiLower(file("s3.addressing_style")) == "path";
    else
        s.pathStyle = !s.endpoint.empty() && IsHostLiteral(s.endpoint); // an address has no bucket names
    s.caBundle = env("AWS_CA_BUNDLE");
    if (s.caBundle.empty()) s.caBundle = file("ca_bundle");
    return s;
}

const RemoteSettings& Settings()
{
    // Later changes to the environment go unseen; C++ runs this initialiser once even when several
    // threads make the first call together.
    static const RemoteSettings settings = [] {
        std::map<std::string, std::string> environment;
        for (char** e = environ; e && *e; ++e) {
            const std::string entry(*e);
            const auto equals = entry.find('=');
            if (equals != std::string::npos && entry.compare(0, 4, "AWS_") == 0)
                environment[entry.substr(0, equals)] = entry.substr(equals + 1);
            else if (equals != std::string::npos && entry.compare(0, 7, "MXFXMP_") == 0)
                environment[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
        const char* home = std::getenv("HOME");
        return ReadSettings(environment, home ? home : "");
    }();
    return settings;
}

} // namespace mxfxmp::remote
