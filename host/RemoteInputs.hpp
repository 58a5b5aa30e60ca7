#pragma once
// Command-line arguments that name remote files: s3://BUCKET/KEY, http(s)://... (a presigned URL
// among them), and with -r an S3 prefix, listed page by page. Names are shown without their query
// string: a presigned URL's signature is a secret.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mxfxmp::host {

bool IsRemoteInput(std::string_view text);
// The argument as messages and outputs name it.
std::string ShownRemote(std::string_view text);

struct RemoteExpansion {
    std::vector<std::string> objects;   // s3://BUCKET/KEY of every listed object worth a look
    std::set<std::string> withSidecar;  // those of them whose KEY.xmp the listing holds
    std::optional<std::string> error;   // the argument itself failed
    bool listed = false;                // a prefix (the objects are sniffed before use)
};
// One argument: a single remote file, or with `recursive` the objects below an S3 prefix.
RemoteExpansion ExpandRemoteInput(const std::string& text, bool recursive);

// The first `count` bytes of a remote file (fewer when it is shorter), by one ranged request;
// none when they cannot be read. With `forReader` the request is the one this process's reader
// makes first, and its answer is kept for the reader that opens the file next: for a look just
// before the file is read (the plug-in reads with a reader of its own: not for it).
std::optional<std::vector<std::uint8_t>> RemoteFirstBytes(const std::string& url, std::uint64_t count,
                                                          bool forReader = false);

// Applies --s3-endpoint, --s3-path-style and --ca-bundle to this process's environment, where
// the plug-in's remote access reads them; before the plug-in is loaded.
void ApplyRemoteOptions(const std::string& endpoint, bool pathStyle, const std::string& caBundle);

} // namespace mxfxmp::host
