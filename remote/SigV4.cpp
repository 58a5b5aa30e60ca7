/*
 * Computes the AWS Signature Version 4 headers for an S3 request. SignS3Request splits the URL,
 * gathers the headers into a sorted canonical form, hashes the resulting request text, and signs
 * that hash with a key derived from the secret, day, region and service. The amzDate and payload
 * hash passed in are used both in the signed text and in the returned headers, so the two agree.
 */
#include "remote/SigV4.hpp"

#include "remote/AsciiText.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

namespace mxfxmp::remote {

namespace {

std::string Hex(const unsigned char* data, std::size_t size)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += kHex[data[i] >> 4];
        out += kHex[data[i] & 15];
    }
    return out;
}

std::string Sha256Hex(const std::string& text)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), md, &length, EVP_sha256(), nullptr);
    return Hex(md, length);
}

std::string Hmac(const std::string& key, const std::string& text)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), md, &length);
    return std::string(reinterpret_cast<const char*>(md), length);
}

// Outer blanks go and inner runs shrink to one space, so "  a   b " becomes "a b"; a value of
// blanks alone becomes empty.
std::string CanonicalHeaderValue(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    std::string out;
    // Runs of spaces inside a value count as one.
    bool space = false;
    for (std::size_t i = first; i <= last; ++i) {
        if (text[i] == ' ' || text[i] == '\t') {
            if (!space) out += ' ';
            space = true;
        } else {
            out += text[i];
            space = false;
        }
    }
    return out;
}

} // namespace

std::string AmzDateNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[20];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Returns only the headers to add. The caller must send them beside its own `headers`, unchanged,
// because the signature covers both sets.
std::vector<std::string> SignS3Request(const std::string& method, const std::string& url,
                                       const std::vector<std::string>& headers, const SigningKeys& keys,
                                       const std::string& amzDate, const std::string& payloadHash)
{
    const auto schemeEnd = url.find("://");
    const auto authorityBegin = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    const auto pathBegin = url.find('/', authorityBegin);
    const std::string host = url.substr(authorityBegin, pathBegin - authorityBegin);
    // Path and query are signed as they stand in the URL, so they must arrive encoded, and the
    // query sorted as CanonicalQuery leaves it.
    std::string path = pathBegin == std::string::npos ? "/" : url.substr(pathBegin);
    std::string query;
    if (const auto q = path.find('?'); q != std::string::npos) {
        query = path.substr(q + 1);
        path = path.substr(0, q);
    }

    std::vector<std::string> added = {"x-amz-date: " + amzDate, "x-amz-content-sha256: " + payloadHash};
    if (!keys.sessionToken.empty()) added.push_back("x-amz-security-token: " + keys.sessionToken);
    std::map<std::string, std::string> canonical; // sorted by name alone
    canonical["host"] = host;
    for (const std::vector<std::string>* list : {&headers, static_cast<const std::vector<std::string>*>(&added)})
        for (const std::string& h : *list) {
            const auto colon = h.find(':');
            if (colon == std::string::npos) continue;
            const std::string value = CanonicalHeaderValue(h.substr(colon + 1));
            const std::string name = AsciiLower(CanonicalHeaderValue(h.substr(0, colon)));
            if (name.empty()) continue;
            // Repeated names fold into one line: two "x-a" headers with values 1 and 2 are signed
            // as "x-a:1,2".
            auto& slot = canonical[name];
            slot = slot.empty() ? value : slot + "," + value;
        }
    std::string canonicalHeaders, signedHeaders;
    for (const auto& [name, value] : canonical) {
        canonicalHeaders += name + ":" + value + "\n";
        signedHeaders += (signedHeaders.empty() ? "" : ";") + name;
    }
    const std::string request =
        method + "\n" + path + "\n" + query + "\n" + canonicalHeaders + "\n" + signedHeaders + "\n" + payloadHash;
    // The day is the first eight characters, so amzDate must have the form AmzDateNow gives.
    const std::string day = amzDate.substr(0, 8);
    const std::string scope = day + "/" + keys.region + "/s3/aws4_request";
    const std::string toSign = "AWS4-HMAC-SHA256\n" + amzDate + "\n" + scope + "\n" + Sha256Hex(request);
    // Each HMAC result is the key of the next, which ties the signing key to the scope above.
    const std::string key = Hmac(Hmac(Hmac(Hmac("AWS4" + keys.secretKey, day), keys.region), "s3"), "aws4_request");
    // A SHA-256 HMAC is 32 bytes long, giving 64 hex digits; the temporary string lives until the
    // statement ends.
    const std::string signature = Hex(reinterpret_cast<const unsigned char*>(Hmac(key, toSign).data()), 32);
    // Added after signing, so Authorization is not itself among the signed headers.
    added.push_back("Authorization: AWS4-HMAC-SHA256 Credential=" + keys.accessKey + "/" + scope +
                    ", SignedHeaders=" + signedHeaders + ", Signature=" + signature);
    return added;
}

} // namespace mxfxmp::remote
