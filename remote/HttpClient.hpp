#pragma once
// HTTP(S) requests over libcurl: TLS, redirects for plain URLs, retries with back-off on 5xx
// answers and dropped or timed-out transfers, and one connection cache per thread, reused across
// files. S3 requests are signed with AWS Signature V4 (SigV4.hpp). Messages name the URL without its query string;
// no credential or signature reaches one.

#include "remote/RemoteSettings.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace mxfxmp::remote {

// A request that failed for good (after its retries). `status` is the HTTP status, 0 when no answer
// came; `code` the S3 error code of the answer's body, when it had one.
class RemoteError : public std::runtime_error {
public:
    RemoteError(std::string message, long status, std::string code = {})
        : std::runtime_error(std::move(message)), status_(status), code_(std::move(code))
    {
    }
    long status() const noexcept { return status_; }
    const std::string& code() const noexcept { return code_; }

private:
    long status_;
    std::string code_;
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;                   // may hold a secret query: never shown
    std::string shown;                 // how messages name the target
    std::vector<std::string> headers;  // "Name: value"
    std::span<const std::uint8_t> body; // sent with PUT and POST
    bool sign = false;                 // S3 Signature V4 with the settings' credentials
    // A Range request: an answer of 200 (the whole file) is refused at its first byte.
    bool ranged = false;
    std::uint64_t maxBody = 1u << 20;  // a longer answer is cut off and refused
    bool retry = true;                 // idempotent: retried on 5xx and dropped transfers; false: sent once
    // Statuses that are answers, not failures (200..299 always are).
    std::vector<long> accept;
    // A transfer that moves no byte for this long is given up (and tried again): a store that
    // copies a long range answers only when it is done.
    unsigned stallSeconds = 30;
};

struct HttpResponse {
    long status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::vector<std::uint8_t> body;

    std::string Header(const std::string& lowerName) const;
};

struct TransferCounts {
    std::uint64_t requests = 0;
    std::uint64_t bytesDownloaded = 0;
    std::uint64_t bytesUploaded = 0;
    std::uint64_t bytesCopied = 0; // copied by the store itself (UploadPartCopy)
};

// Sends the request (and its retries). Raises RemoteError for a failure and for any status outside
// 2xx and `accept`.
HttpResponse Send(const HttpRequest& request);

// What this process has sent and received so far, and the same for the calling thread alone.
TransferCounts ProcessTransfers();
TransferCounts ThreadTransfers();
// Counts bytes the store copied itself on the caller's behalf.
void CountCopied(std::uint64_t bytes);

// Retry back-off, milliseconds before attempt n (1-based, n >= 2): half to all of the base
// doubled for each attempt. MXFXMP_HTTP_BACKOFF_MS sets the base (100 by default, 10 to 10,000),
// for a store far away or a test on loopback; the number of attempts stays kHttpAttempts.
unsigned BackoffMilliseconds(unsigned attempt);
inline constexpr unsigned kHttpAttempts = 4;
inline constexpr unsigned long kHttpBackoffDefault = 100, kHttpBackoffMinimum = 10, kHttpBackoffMaximum = 10000;

// The S3 error code and message of an error body ("NoSuchKey", ...), empty when there is none.
std::string S3ErrorCode(std::span<const std::uint8_t> body);

} // namespace mxfxmp::remote
