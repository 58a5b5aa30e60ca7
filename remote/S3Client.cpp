/*
 * Turns object operations into HTTP requests and reads the answers back as versions, bytes,
 * listings and ETags. URLs are formed from the process-wide Settings(), and requests go out
 * through Send; a status put in `accept` is handled as an answer, such as 404 for an absent
 * object. A multipart upload runs in order: CreateMultipartUpload gives the id, UploadPart and
 * UploadPartCopy give an ETag for each part, and CompleteMultipartUpload takes numbers and ETags
 * together, or AbortMultipartUpload drops the upload. PutETag and MultipartETag compute ETags
 * locally, without a request.
 */
#include "remote/S3Client.hpp"

#include "remote/RemoteSettings.hpp"
#include "remote/XmlTree.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace mxfxmp::remote {

namespace {

// The bucket goes into the path or in front of the host. With bucket "media" and region us-east-1,
// the host becomes media.s3.us-east-1.amazonaws.com; in path style it stays
// s3.us-east-1.amazonaws.com and the path starts with /media. The scheme search relies on
// ReadSettings having given every configured endpoint a "://".
std::string S3Base(const std::string& bucket)
{
    const RemoteSettings& s = Settings();
    std::string endpoint = s.endpoint.empty() ? "https://s3." + s.region + ".amazonaws.com" : s.endpoint;
    if (s.pathStyle) return endpoint + "/" + PercentEncode(bucket, false);
    const auto scheme = endpoint.find("://");
    return endpoint.substr(0, scheme + 3) + bucket + "." + endpoint.substr(scheme + 3);
}

// The size is passed in because the answer to a ranged read has the length of the range in its
// Content-Length, not that of the object.
ObjectVersion VersionOf(const HttpResponse& response, std::uint64_t size)
{
    return ObjectVersion{size, response.Header("etag"), response.Header("x-amz-version-id")};
}

// "bytes 0-99/12345" -> 12345; and the first byte.
bool ParseContentRange(const std::string& text, std::uint64_t& first, std::uint64_t& total)
{
    unsigned long long a = 0, b = 0, t = 0;
    if (std::sscanf(text.c_str(), "bytes %llu-%llu/%llu", &a, &b, &t) == 3 && a <= b && b < t) {
        first = a;
        total = t;
        return true;
    }
    return false;
}

std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string Text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

HttpRequest S3Request(const RemoteLocation& location, std::string method, const std::string& query = {})
{
    HttpRequest request;
    request.method = std::move(method);
    // The query must already be canonical, since SignS3Request signs it as it stands in the URL.
    request.url = RequestUrl(location, query);
    request.shown = location.Shown();
    request.sign = location.IsS3();
    return request;
}

// Some stores echo the key in their answers in forms Expat refuses (a long key's character
// references): the few values needed are then taken from the text itself.
std::string ElementText(const std::vector<std::uint8_t>& body, const std::string& name)
{
    try {
        const XmlElement root = ParseXml(Text(body));
        // The wanted element may be the root itself or lie under it, as Code does in an error
        // document.
        if (root.name == name) return root.text;
        return root.ChildText(name);
    } catch (const std::runtime_error&) {
        const std::string text = Text(body);
        const auto begin = text.find("<" + name + ">");
        const auto end = text.find("</" + name + ">");
        // Only a bare tag without attributes is matched here; a missing or reversed pair gives the
        // empty string, which callers take as "not there".
        if (begin == std::string::npos || end == std::string::npos || end < begin) return {};
        // The 2 stands for the angle brackets: for "ETag" the value starts 6 characters after
        // `begin`, and those 6 come off the length as well.
        std::string value = text.substr(begin + name.size() + 2, end - begin - name.size() - 2);
        for (auto at = value.find("&quot;"); at != std::string::npos; at = value.find("&quot;")) value.replace(at, 6, "\"");
        return value;
    }
}

std::string Unquoted(std::string etag)
{
    if (etag.size() >= 2 && etag.front() == '"' && etag.back() == '"') etag = etag.substr(1, etag.size() - 2);
    return etag;
}

} // namespace

std::string CanonicalQuery(std::vector<std::pair<std::string, std::string>> parameters)
{
    // Encoding comes before sorting because the signature's order is that of the encoded names.
    // {uploadId: abc, partNumber: 3} comes out as "partNumber=3&uploadId=abc".
    for (auto& [k, v] : parameters) {
        k = PercentEncode(k, false);
        v = PercentEncode(v, false);
    }
    std::sort(parameters.begin(), parameters.end());
    std::string query;
    for (const auto& [k, v] : parameters) query += (query.empty() ? "" : "&") + k + "=" + v;
    return query;
}

std::string RequestUrl(const RemoteLocation& location, const std::string& canonicalQuery)
{
    // A plain http(s) location keeps its URL as given and the query is dropped, which is why
    // ReadRange asks for a version id on S3 locations alone.
    if (!location.IsS3()) return location.url;
    std::string url = S3Base(location.bucket) + "/" + PercentEncode(location.key, true);
    if (!canonicalQuery.empty()) url += "?" + canonicalQuery;
    return url;
}

// With `expected`, the version is checked twice: the request names it by version id and If-Match,
// and the answer's size and ETag are compared afterwards, which also catches a server that ignores
// the conditions.
RangeAnswer ReadRange(const RemoteLocation& location, std::uint64_t offset, std::uint64_t length, bool suffix,
                      const ObjectVersion* expected)
{
    std::string query;
    if (expected && location.IsS3() && !expected->versionId.empty())
        query = CanonicalQuery({{"versionId", expected->versionId}});
    HttpRequest request = S3Request(location, "GET", query);
    request.ranged = true;
    request.maxBody = length;
    // 416 is let through as an answer, so that reading past the end gives an empty result with the
    // object's size instead of an error.
    request.accept = {416};
    // Both ends of an HTTP range are inclusive: offset 100 with length 50 asks for bytes=100-149.
    // `length` must be at least 1, or the end would fall before the start.
    request.headers.push_back(suffix ? "Range: bytes=-" + std::to_string(length)
                                     : "Range: bytes=" + std::to_string(offset) + "-" +
                                           std::to_string(offset + length - 1));
    if (expected && !expected->etag.empty()) request.headers.push_back("If-Match: " + expected->etag);
    HttpResponse response;
    try {
        response = Send(request);
    } catch (const RemoteError& e) {
        // A failed If-Match gets the same message as the checks below, so callers can recognise a
        // changed object by status 412; other errors pass through unchanged.
        if (e.status() == 412)
            throw RemoteError("the object changed while it was read", 412, e.code());
        throw;
    }
    RangeAnswer answer;
    if (response.status == 416) {
        // Past the end: an empty object, or a start beyond it.
        std::uint64_t total = 0;
        const std::string range = response.Header("content-range");
        unsigned long long t = 0;
        if (std::sscanf(range.c_str(), "bytes */%llu", &t) == 1) total = t;
        answer.offset = total;
        answer.version = VersionOf(response, total);
    } else {
        std::uint64_t first = 0, total = 0;
        if (!ParseContentRange(response.Header("content-range"), first, total))
            throw RemoteError("the server's answer to a range request names no range", 206);
        // The offset is taken from the server because a suffix read cannot know it beforehand: the
        // last 100 bytes of 12345 start at 12245.
        answer.offset = first;
        answer.bytes = std::move(response.body);
        answer.version = VersionOf(response, total);
    }
    // Size is compared even when no ETag is known, so a change in length is noticed on servers
    // that send none.
    if (expected && answer.version.size != expected->size)
        throw RemoteError("the object changed while it was read (its size is " +
                              std::to_string(answer.version.size) + " bytes, was " + std::to_string(expected->size) + ")",
                          412);
    if (expected && !expected->etag.empty() && !answer.version.etag.empty() && answer.version.etag != expected->etag)
        throw RemoteError("the object changed while it was read", 412);
    return answer;
}

std::optional<ObjectVersion> HeadObject(const RemoteLocation& location)
{
    HttpRequest request = S3Request(location, "HEAD");
    // An absent object is an ordinary result here, so 404 becomes nullopt; other failures still
    // raise from Send.
    request.accept = {404};
    const HttpResponse response = Send(request);
    if (response.status == 404) return std::nullopt;
    const std::string length = response.Header("content-length");
    return VersionOf(response, std::strtoull(length.c_str(), nullptr, 10));
}

// On 404 the function returns before `etag` is written, so the caller's string keeps its old
// content.
std::optional<std::vector<std::uint8_t>> GetSmallObject(const RemoteLocation& location, std::uint64_t limit,
                                                        std::string* etag)
{
    HttpRequest request = S3Request(location, "GET");
    request.accept = {404};
    request.maxBody = limit;
    HttpResponse response = Send(request);
    if (response.status == 404) return std::nullopt;
    if (etag) *etag = response.Header("etag");
    return std::move(response.body);
}

std::vector<ListedObject> ListObjects(const std::string& bucket, const std::string& prefix)
{
    std::vector<ListedObject> found;
    std::string token;
    RemoteLocation where;
    where.scheme = RemoteScheme::S3;
    where.bucket = bucket;
    // The page count is bounded, so a store that keeps reporting more pages cannot hold the loop
    // forever.
    for (unsigned page = 0; page < 100000; ++page) {
        // Pages of 1,000 keys, the most AWS gives; a store may give fewer.
        std::vector<std::pair<std::string, std::string>> q = {{"list-type", "2"}, {"max-keys", "1000"}, {"prefix", prefix}};
        if (!token.empty()) q.emplace_back("continuation-token", token);
        HttpRequest request;
        // Built by hand because a listing addresses the bucket and has no key. CanonicalQuery
        // sorts the parameters, so the token may be appended last.
        request.url = S3Base(bucket) + "/?" + CanonicalQuery(q);
        request.shown = "s3://" + bucket + "/" + prefix;
        request.sign = true;
        request.maxBody = 16u << 20;
        const HttpResponse response = Send(request);
        const XmlElement root = ParseXml(Text(response.body));
        for (const XmlElement* c : root.Children("Contents"))
            found.push_back({c->ChildText("Key"), std::strtoull(c->ChildText("Size").c_str(), nullptr, 10),
                             c->ChildText("ETag")});
        if (root.ChildText("IsTruncated") != "true") break;
        token = root.ChildText("NextContinuationToken");
        // Without a token the next request would fetch the first page again and add its keys
        // twice.
        if (token.empty()) break;
    }
    return found;
}

std::string CreateMultipartUpload(const RemoteLocation& location)
{
    // "uploads=" carries its equals sign because the canonical form needs one even for a parameter
    // without a value.
    HttpRequest request = S3Request(location, "POST", "uploads=");
    const HttpResponse response = Send(request);
    const std::string id = ElementText(response.body, "UploadId");
    if (id.empty()) throw RemoteError("the store started no multipart upload", response.status);
    return id;
}

// The returned ETag has to be kept with `number`: CompleteMultipartUpload names each part by that
// pair.
std::string UploadPart(const RemoteLocation& location, const std::string& uploadId, unsigned number,
                       std::span<const std::uint8_t> bytes)
{
    HttpRequest request = S3Request(
        location, "PUT", CanonicalQuery({{"partNumber", std::to_string(number)}, {"uploadId", uploadId}}));
    request.body = bytes;
    const HttpResponse response = Send(request);
    const std::string etag = response.Header("etag");
    if (etag.empty()) throw RemoteError("the store gave an uploaded part no ETag", response.status);
    return etag;
}

std::string UploadPartCopy(const RemoteLocation& location, const std::string& uploadId, unsigned number,
                           const ObjectVersion& source, std::uint64_t first, std::uint64_t last)
{
    HttpRequest request = S3Request(
        location, "PUT", CanonicalQuery({{"partNumber", std::to_string(number)}, {"uploadId", uploadId}}));
    // The source is `location` itself: the part is filled from the object that the finished upload
    // will replace. Its key is encoded here because it travels in a header, outside the URL.
    std::string from = "/" + location.bucket + "/" + PercentEncode(location.key, true);
    if (!source.versionId.empty()) from += "?versionId=" + PercentEncode(source.versionId, false);
    request.headers.push_back("x-amz-copy-source: " + from);
    // `last` is inclusive, so the part holds last - first + 1 bytes; bytes 0 to 5242879 make
    // exactly 5 MiB.
    request.headers.push_back("x-amz-copy-source-range: bytes=" + std::to_string(first) + "-" + std::to_string(last));
    // Honoured by AWS; some stores ignore it, which the caller's check before completion covers.
    if (!source.etag.empty()) request.headers.push_back("x-amz-copy-source-if-match: " + source.etag);
    // The store answers once it has copied the range: give it until a copy at 8 MiB/s would end
    // (a 4 GiB range took 40 s on a store on one disk here; 5 GiB may take 11 minutes).
    request.stallSeconds = static_cast<unsigned>(std::max<std::uint64_t>(30, (last - first + 1) / (8u << 20) + 30));
    const HttpResponse response = Send(request);
    // A copy can fail after the store has begun a 200 answer, so the body is searched for an error
    // code before an ETag is expected.
    const std::string code = ElementText(response.body, "Code");
    if (!code.empty()) throw RemoteError("copying a part failed (" + code + ")", response.status, code);
    const std::string etag = ElementText(response.body, "ETag");
    if (etag.empty()) throw RemoteError("the store gave a copied part no ETag", response.status);
    // Counted only once the ETag is in hand, so failed copies add nothing.
    CountCopied(last - first + 1);
    return etag;
}

HttpResponse CompleteMultipartUpload(const RemoteLocation& location, const std::string& uploadId,
                                     const std::vector<CompletedPart>& parts, const std::string& ifMatch)
{
    // Parts are written in the order given; S3 expects ascending part numbers, so the caller must
    // pass them sorted. The ETags are escaped because they contain quotes.
    std::string xml = "<CompleteMultipartUpload>";
    for (const auto& p : parts)
        xml += "<Part><PartNumber>" + std::to_string(p.number) + "</PartNumber><ETag>" + XmlEscape(p.etag) +
               "</ETag></Part>";
    xml += "</CompleteMultipartUpload>";
    const std::vector<std::uint8_t> body = Bytes(xml);
    HttpRequest request = S3Request(location, "POST", CanonicalQuery({{"uploadId", uploadId}}));
    request.body = body;
    request.retry = false; // the caller looks before it asks again
    request.headers.push_back("Content-Type: application/xml");
    if (!ifMatch.empty()) request.headers.push_back("If-Match: " + ifMatch);
    HttpResponse response = Send(request);
    // A 200 answer may still carry an error document.
    if (const std::string code = ElementText(response.body, "Code"); !code.empty())
        throw RemoteError("completing the upload failed (" + code + ")", response.status == 200 ? 500 : response.status, code);
    return response;
}

// 404 is accepted, so aborting an upload that is already gone is not an error.
void AbortMultipartUpload(const RemoteLocation& location, const std::string& uploadId)
{
    HttpRequest request = S3Request(location, "DELETE", CanonicalQuery({{"uploadId", uploadId}}));
    request.accept = {404};
    Send(request);
}

bool UploadIsOpen(const RemoteLocation& location, const std::string& uploadId)
{
    // One part is enough to ask for: only the status matters, and the list itself is not read.
    HttpRequest request =
        S3Request(location, "GET", CanonicalQuery({{"max-parts", "1"}, {"uploadId", uploadId}}));
    request.accept = {404};
    return Send(request).status != 404;
}

namespace {

// MD5 gives 16 bytes, hence 32 lower-case hex digits; the suffix goes inside the closing quote, as
// in S3's own multipart ETags.
std::string QuotedMD5(std::span<const std::uint8_t> bytes, const std::string& suffix)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &length, EVP_md5(), nullptr);
    std::string text = "\"";
    char pair[3];
    for (unsigned i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", md[i]);
        text += pair;
    }
    return text + suffix + "\"";
}

} // namespace

std::string PutETag(std::span<const std::uint8_t> bytes)
{
    return QuotedMD5(bytes, "");
}

// Works on the digests' raw bytes, not their hex text: three parts give 3 x 16 = 48 bytes to hash
// and the suffix "-3". The order of `parts` changes the result, so it must be the order of
// completion. Each part's ETag has to be the MD5 of its bytes for this to match the store's.
std::string MultipartETag(const std::vector<CompletedPart>& parts)
{
    std::vector<std::uint8_t> digests;
    for (const auto& p : parts) {
        const std::string hex = Unquoted(p.etag);
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            digests.push_back(static_cast<std::uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    }
    return QuotedMD5(digests, "-" + std::to_string(parts.size()));
}

std::string PutObject(const RemoteLocation& location, std::span<const std::uint8_t> bytes, PutCondition condition,
                      const std::string& etag)
{
    // With PutCondition::Any neither header is sent and `etag` is not looked at; it matters for
    // IsVersion alone.
    HttpRequest request = S3Request(location, "PUT");
    request.body = bytes;
    if (condition == PutCondition::Absent) request.headers.push_back("If-None-Match: *");
    // The bare hex: RADOS Gateway 16 refuses the quoted form that HTTP gives it.
    if (condition == PutCondition::IsVersion) request.headers.push_back("If-Match: " + Unquoted(etag));
    return Send(request).Header("etag");
}

void DeleteObject(const RemoteLocation& location)
{
    HttpRequest request = S3Request(location, "DELETE");
    // Deleting an object that is already absent counts as success, so the call can be repeated.
    request.accept = {404};
    Send(request);
}

} // namespace mxfxmp::remote
