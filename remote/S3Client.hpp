#pragma once
// The S3 operations mxfxmp uses, on one object or one bucket: ranged reads, HEAD, paged
// listing, multipart uploads composed from uploaded parts and server-side copies of byte ranges,
// PUT and DELETE. Plain http(s) locations take the reads alone. Failures raise RemoteError.

#include "remote/HttpClient.hpp"
#include "remote/RemoteLocation.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mxfxmp::remote {

// The object as one answer described it.
struct ObjectVersion {
    std::uint64_t size = 0;
    std::string etag;      // as the store sends it, quotes included
    std::string versionId; // empty when the bucket keeps no versions
};

// The URL of a request on the location (the query already in canonical form: sorted, encoded).
std::string RequestUrl(const RemoteLocation& location, const std::string& canonicalQuery = {});
// key=value pairs as a canonical query: sorted by key, RFC 3986 encoded, "key=" for no value.
std::string CanonicalQuery(std::vector<std::pair<std::string, std::string>> parameters);

struct RangeAnswer {
    std::vector<std::uint8_t> bytes;
    std::uint64_t offset = 0;  // of the first byte
    ObjectVersion version;
};

// Bytes [offset, offset + length) (fewer at the end of the object); with `suffix`, the last
// `length` bytes. `expected` set: the read must be of that version (If-Match, and its version id);
// otherwise raises RemoteError 412 "the object changed while it was read".
RangeAnswer ReadRange(const RemoteLocation& location, std::uint64_t offset, std::uint64_t length, bool suffix,
                      const ObjectVersion* expected);

// HEAD: none when the object is not there.
std::optional<ObjectVersion> HeadObject(const RemoteLocation& location);

// GET of a whole small object (a sidecar, a backup): none when it is not there; refused above
// `limit` bytes. `etag`, when given, receives the object's ETag.
std::optional<std::vector<std::uint8_t>> GetSmallObject(const RemoteLocation& location, std::uint64_t limit,
                                                        std::string* etag = nullptr);

struct ListedObject {
    std::string key;
    std::uint64_t size = 0;
    std::string etag;
};
// Every object whose key starts with `prefix`, over as many pages as the listing takes.
std::vector<ListedObject> ListObjects(const std::string& bucket, const std::string& prefix);

struct CompletedPart {
    unsigned number = 0;
    std::string etag;
};

std::string CreateMultipartUpload(const RemoteLocation& location);
std::string UploadPart(const RemoteLocation& location, const std::string& uploadId, unsigned number,
                       std::span<const std::uint8_t> bytes);
// Copies source bytes [first, last] of the given version into part `number`.
std::string UploadPartCopy(const RemoteLocation& location, const std::string& uploadId, unsigned number,
                           const ObjectVersion& source, std::uint64_t first, std::uint64_t last);
// The answer's status and body are returned: a 200 answer may still carry an error document.
// `ifMatch` asks the store to complete only while the object is still that version.
HttpResponse CompleteMultipartUpload(const RemoteLocation& location, const std::string& uploadId,
                                     const std::vector<CompletedPart>& parts, const std::string& ifMatch);
void AbortMultipartUpload(const RemoteLocation& location, const std::string& uploadId);
// Whether the upload is still open (ListParts): a completed or aborted one is gone.
bool UploadIsOpen(const RemoteLocation& location, const std::string& uploadId);
// The ETag S3 gives an object PUT whole: the MD5 of its bytes, in quotes.
std::string PutETag(std::span<const std::uint8_t> bytes);
// The ETag S3 gives an object completed from these parts: MD5 of the parts' MD5s, "-N".
std::string MultipartETag(const std::vector<CompletedPart>& parts);

// What a PUT asks of the object it replaces.
enum class PutCondition : unsigned char {
    Any,       // whatever is there
    Absent,    // only where nothing is (If-None-Match: *)
    IsVersion, // only over the version whose ETag is given (If-Match)
};
// PUT of a whole small object. Returns its ETag. A condition that does not hold raises
// RemoteError 412 (a store that ignores conditions lets the PUT happen).
std::string PutObject(const RemoteLocation& location, std::span<const std::uint8_t> bytes,
                      PutCondition condition = PutCondition::Any, const std::string& etag = {});
void DeleteObject(const RemoteLocation& location);

inline constexpr std::uint64_t kMinimumPartSize = 5ull << 20;  // every part but the last
inline constexpr std::uint64_t kMaximumPartSize = 5ull << 30;
inline constexpr unsigned kMaximumParts = 10000;

} // namespace mxfxmp::remote
