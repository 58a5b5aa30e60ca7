#pragma once
// Where a remote media file lives: an object of an S3 bucket (s3://bucket/key) or a file on a web
// server (http:// or https://, a presigned S3 URL among them). The text a user gave may carry
// secrets (a presigned URL's signature in its query, credentials before the host): Shown() is the
// only form that ever reaches a message, a log or an output.

#include <optional>
#include <string>
#include <string_view>

namespace mxfxmp::remote {

enum class RemoteScheme : unsigned char { S3, Http, Https };

struct RemoteLocation {
    RemoteScheme scheme = RemoteScheme::Https;
    std::string bucket; // s3 only
    std::string key;    // s3 only: the object's key, without the leading "/"
    std::string url;    // http(s): the whole URL as given, query included (a secret: never shown)

    // The URL without its query string, fragment or user information.
    std::string Shown() const;
    bool IsS3() const { return scheme == RemoteScheme::S3; }
    // A presigned URL or any other URL whose query may authorise the request.
    bool HasQuery() const;
    // The sidecar's location: the key or the URL's path with ".xmp" appended. None for a URL with
    // a query (its authorisation covers the media file alone).
    std::optional<RemoteLocation> Sidecar() const;
};

// s3://, http:// and https:// (any case of the scheme) name remote files; anything else is a path.
bool IsRemoteLocation(std::string_view text);

// Raises std::invalid_argument with a message naming the shown form (never the query) when the text
// is not a usable location: no bucket, an empty key where a key is needed, no host.
RemoteLocation ParseRemoteLocation(std::string_view text, bool keyRequired = true);

// The text without its query string, fragment and user information; for texts that may not parse.
std::string ShownLocation(std::string_view text);

// RFC 3986 percent-encoding of everything but the unreserved characters (and "/" when `keepSlash`).
std::string PercentEncode(std::string_view text, bool keepSlash);

} // namespace mxfxmp::remote
