#pragma once
// The handler's view of a media file that lives in an S3 bucket or on a web server: its format
// check, its sidecar (the object KEY.xmp, or the URL's path with ".xmp"), and the names it is
// shown by (never with a query string: a presigned URL's signature is a secret).

#include <cstdint>
#include <optional>
#include <string>

namespace XMP_PLUGIN {

// s3://, http:// or https://, in this build or not.
bool IsRemoteMediaPath(const std::string& path);
// Raises XMP_Error in a build without remote files.
void RequireRemoteSupport();

// Whether the object starts as an MXF file; its first answer is kept for the session that follows.
bool MatchRemoteMXFHeader(const std::string& path);
// The sidecar's content; none when there is none (or a URL whose query authorises the media file
// alone). Raises XMP_Error when the sidecar cannot be read or is larger than `limit` bytes.
std::optional<std::string> ReadRemoteSidecar(const std::string& mediaPath, std::uint64_t limit);
// The media file's and its sidecar's names as shown; the sidecar's empty when it has none.
std::string RemoteShown(const std::string& path);
std::string RemoteSidecarShown(const std::string& mediaPath);
// Only S3 objects are written.
bool IsWritableRemote(const std::string& mediaPath);

} // namespace XMP_PLUGIN
