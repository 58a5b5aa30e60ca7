/*
 * Sends single HTTP requests through libcurl, tries them again after passing failures, and counts
 * what was transferred. Send runs up to a fixed number of attempts on the calling thread's curl
 * handle. During each one curl calls OnHeader, OnBody and OnUpload, which share one Transfer. A
 * refused or oversized answer raises RemoteError at once; otherwise the curl code and the HTTP
 * status decide between returning, retrying and failing. Traffic is added to both process-wide
 * atomics and per-thread counters, which callers read through ProcessTransfers and
 * ThreadTransfers.
 */
#include "remote/HttpClient.hpp"

#include "remote/AsciiText.hpp"
#include "remote/RemoteLocation.hpp"
#include "remote/SigV4.hpp"
#include "remote/XmlTree.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

namespace mxfxmp::remote {

namespace {

std::atomic<std::uint64_t> gRequests{0}, gDown{0}, gUp{0}, gCopied{0};
// Needs no atomics because only its own thread touches it; ThreadTransfers therefore reports the
// calling thread's traffic alone.
thread_local TransferCounts tCounts;

// curl_global_init has to come before the first easy handle and must not race with itself, so
// every ThreadHandle passes through this once-flag.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One easy handle per thread: its connection cache serves every file the thread handles.
class ThreadHandle {
public:
    ThreadHandle()
    {
        GlobalInit();
        handle_ = curl_easy_init();
    }
    ~ThreadHandle()
    {
        if (handle_) curl_easy_cleanup(handle_);
    }
    CURL* get() const { return handle_; }

private:
    CURL* handle_ = nullptr;
};

CURL* Handle()
{
    thread_local ThreadHandle handle;
    // The failed handle stays in the thread_local, so later calls on this thread throw again
    // rather than retry the initialisation.
    if (!handle.get()) throw RemoteError("the HTTP library could not be initialised", 0);
    return handle.get();
}

// State of one attempt. Send makes a new one each time round its loop, so a retry starts with an
// empty body and uploads from byte 0.
struct Transfer {
    const HttpRequest* request = nullptr;
    HttpResponse response;
    std::size_t uploadAt = 0;
    bool wholeFileRefused = false;
    bool tooLong = false;
};

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer (after a redirect or an interim 100): start over.
        t.response.headers.clear();
        const auto space = line.find(' ');
        // For "HTTP/1.1 206 Partial Content" the space is at 8 and strtol reads 206, stopping at
        // the next space. A status line without a space gives 0, which counts as a failure unless
        // the caller accepts 0.
        t.response.status = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
        return size * count;
    }
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(" \t");
        const auto last = value.find_last_not_of(" \t\r\n");
        value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        // Names are stored in lower case, which is why Header() must be asked in lower case. A
        // repeated header keeps its last value.
        t.response.headers[AsciiLower(line.substr(0, colon))] = value;
    }
    return size * count;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // A server that ignores Range sends the whole file: stop at its first bytes.
    if (t.request->ranged && t.response.status == 200) {
        t.wholeFileRefused = true;
        return 0;
    }
    // Checked before the insert, so the body never grows past maxBody. Returning 0 for a non-empty
    // block makes curl abort the transfer; the flag tells Send the real reason.
    if (t.response.body.size() + n > t.request->maxBody) {
        t.tooLong = true;
        return 0;
    }
    t.response.body.insert(t.response.body.end(), reinterpret_cast<std::uint8_t*>(data),
                           reinterpret_cast<std::uint8_t*>(data) + n);
    // Bytes are counted as they arrive, so error answers and attempts that fail later are
    // included.
    gDown += n;
    tCounts.bytesDownloaded += n;
    return n;
}

std::size_t OnUpload(char* buffer, std::size_t size, std::size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const auto& body = t.request->body;
    // With a 20000-byte body and a 16384-byte buffer, the calls give 16384, then 3616; a further
    // call gives 0, which curl takes as the end.
    const std::size_t n = std::min(size * count, body.size() - t.uploadAt);
    std::copy_n(body.data() + t.uploadAt, n, reinterpret_cast<std::uint8_t*>(buffer));
    t.uploadAt += n;
    gUp += n;
    tCounts.bytesUploaded += n;
    return n;
}

// Failures of the connection or the stream, where the same request may succeed a moment later. Any
// other code ends Send's loop at once.
bool Transient(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_COULDNT_CONNECT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_SSL_CONNECT_ERROR:
        return true;
    default:
        return false;
    }
}

bool TransientStatus(long status)
{
    return status == 500 || status == 502 || status == 503 || status == 504 || status == 429;
}

std::string StatusText(long status)
{
    switch (status) {
    case 400: return "400 Bad Request";
    case 403: return "403 Forbidden";
    case 404: return "404 Not Found";
    case 405: return "405 Method Not Allowed";
    case 409: return "409 Conflict";
    case 412: return "412 Precondition Failed";
    case 416: return "416 Range Not Satisfiable";
    case 500: return "500 Internal Server Error";
    case 501: return "501 Not Implemented";
    case 502: return "502 Bad Gateway";
    case 503: return "503 Service Unavailable";
    case 504: return "504 Gateway Timeout";
    default: return std::to_string(status);
    }
}

// curl's texts name hosts and ports, never the path or query; this keeps it so should one ever
// quote the URL.
std::string Scrubbed(std::string text, const HttpRequest& request)
{
    const auto query = request.url.find('?');
    if (query != std::string::npos) {
        const std::string secret = request.url.substr(query);
        // The search text starts with '?', so it is never empty and each erase shortens the
        // message; the loop must end.
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret)) text.erase(at, secret.size());
    }
    return text;
}

unsigned BackoffBase()
{
    // The environment is read at the first backoff and kept for the life of the process. Text that
    // is no number parses as 0 and is then clamped into the permitted range like any other value.
    static const unsigned base = [] {
        const char* text = std::getenv("MXFXMP_HTTP_BACKOFF_MS");
        const unsigned long asked = text ? std::strtoul(text, nullptr, 10) : kHttpBackoffDefault;
        return static_cast<unsigned>(std::clamp<unsigned long>(asked, kHttpBackoffMinimum, kHttpBackoffMaximum));
    }();
    return base;
}

} // namespace

std::string HttpResponse::Header(const std::string& lowerName) const
{
    const auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

// Expects attempt 2 or higher, since attempt - 2 is unsigned. The wait doubles per attempt, up to
// 64 times the base, and half of it is random so that threads failing together do not retry in
// step. With a base of 200, attempt 4 gives 200 << 2 = 800, hence a wait of 400 to 800 ms.
unsigned BackoffMilliseconds(unsigned attempt)
{
    thread_local std::minstd_rand jitter{std::random_device{}()};
    const unsigned base = BackoffBase() << std::min(attempt - 2, 6u);
    return base / 2 + (base ? static_cast<unsigned>(jitter() % (base / 2 + 1)) : 0);
}

TransferCounts ProcessTransfers()
{
    // Four separate loads: while other threads are transferring, the values need not belong to one
    // instant.
    return TransferCounts{gRequests.load(), gDown.load(), gUp.load(), gCopied.load()};
}

TransferCounts ThreadTransfers()
{
    return tCounts;
}

// Send does not touch this counter; the code that has bytes copied must report them here.
void CountCopied(std::uint64_t bytes)
{
    gCopied += bytes;
    tCounts.bytesCopied += bytes;
}

std::string S3ErrorCode(std::span<const std::uint8_t> body)
{
    // Bodies above 64 KiB are not parsed; like an empty body, they yield an empty code.
    if (body.empty() || body.size() > (64u << 10)) return {};
    try {
        const XmlElement root = ParseXml(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
        if (root.name != "Error") return {};
        return root.ChildText("Code");
    } catch (const std::runtime_error&) {
        // An error answer that is not the store's XML (a proxy's page) has no code: its status
        // alone is the error, which the caller raises.
        return {};
    }
}

// Returns the first answer whose status is 2xx or listed in request.accept; everything else ends
// in a RemoteError carrying the last status and store code. With request.retry false exactly one
// attempt is made.
HttpResponse Send(const HttpRequest& request)
{
    CURL* curl = Handle();
    const RemoteSettings& settings = Settings();
    const std::string shown = request.shown.empty() ? ShownLocation(request.url) : request.shown;
    const unsigned attempts = request.retry ? kHttpAttempts : 1;
    std::string lastFailure;
    long lastStatus = 0;
    std::string lastCode;
    unsigned made = 0;
    for (unsigned attempt = 1; attempt <= attempts; ++attempt) {
        made = attempt;
        if (attempt > 1) std::this_thread::sleep_for(std::chrono::milliseconds(BackoffMilliseconds(attempt)));
        // Drops the options of the previous request, including pointers to a Transfer and error
        // buffer that no longer exist, but keeps the open connections for reuse.
        curl_easy_reset(curl);
        Transfer t;
        t.request = &request;
        char errorText[CURL_ERROR_SIZE] = {};
        curl_slist* headers = nullptr;
        for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
        // A header name without a value removes the one curl would add itself, so an upload does
        // not wait for an interim 100 answer.
        headers = curl_slist_append(headers, "Expect:");
        // Signing happens inside the loop so that each attempt carries a current date. A signature
        // belongs to one URL, so signed requests do not follow redirects; unsigned ones follow up
        // to five.
        if (request.sign && settings.HasCredentials()) {
            const SigningKeys keys{settings.accessKey, settings.secretKey, settings.sessionToken, settings.region};
            for (const auto& h : SignS3Request(request.method, request.url, request.headers, keys, AmzDateNow()))
                headers = curl_slist_append(headers, h.c_str());
        } else {
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        }
        curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        // Keeps curl from using signals for timeouts, which would not work with several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // A transfer slower than 1 byte per second for stallSeconds ends as a timeout, which is
        // retried. No total time limit is set, so a long transfer may run while data moves.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stallSeconds));
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "mxfxmp");
        if (!settings.caBundle.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caBundle.c_str());
        // libcurl sends a request again by itself when a reused connection closes before any
        // answer: one that must not be repeated unseen goes on a connection of its own.
        if (!request.retry) curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        if (request.method == "HEAD") {
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        } else if (request.method == "PUT") {
            curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, OnUpload);
            curl_easy_setopt(curl, CURLOPT_READDATA, &t);
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        } else if (request.method == "POST") {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            // curl sends POSTFIELDS without calling OnUpload, so the whole body is counted here,
            // once per attempt.
            gUp += request.body.size();
            tCounts.bytesUploaded += request.body.size();
        } else if (request.method != "GET") {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
        ++gRequests;
        ++tCounts.requests;
        const CURLcode code = curl_easy_perform(curl);
        curl_slist_free_all(headers);
        // Both flags are tested before the curl code, because the aborted callback would otherwise
        // show up only as a generic write error. Neither case is retried.
        if (t.wholeFileRefused)
            throw RemoteError("the server does not support range requests (it answered with the whole file); "
                              "mxfxmp reads only the bytes it needs and never downloads a whole file",
                              200);
        if (t.tooLong) throw RemoteError("the server's answer is longer than asked for", t.response.status);
        if (code != CURLE_OK) {
            // Forgets an earlier attempt's status, so a 503 followed by a dropped connection is
            // reported as the dropped connection.
            lastStatus = 0;
            lastCode.clear();
            lastFailure = Scrubbed(errorText[0] ? errorText : curl_easy_strerror(code), request);
            if (code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING)
                lastFailure = "the connection was dropped before the whole answer came (" + lastFailure + ")";
            // On the last attempt this leaves the loop, and the error is raised below.
            if (Transient(code)) continue;
            break;
        }
        const long status = t.response.status;
        // Acceptance comes before the retry test, so a status the caller listed is returned even
        // if it counts as transient.
        const bool accepted = (status >= 200 && status < 300) ||
                              std::find(request.accept.begin(), request.accept.end(), status) != request.accept.end();
        if (accepted) return std::move(t.response);
        lastStatus = status;
        lastCode = S3ErrorCode(t.response.body);
        lastFailure = "HTTP " + StatusText(status) + (lastCode.empty() ? "" : ", " + lastCode);
        if (TransientStatus(status)) continue;
        break;
    }
    // A GET that met 503 three times reads "GET failed: HTTP 503 Service Unavailable, SlowDown
    // (after 3 attempts)" if the store sent that code.
    const std::string tries = made > 1 ? " (after " + std::to_string(made) + " attempts)" : "";
    std::string what = request.method + " failed";
    if (lastStatus == 404) what = "not found";
    if (lastStatus == 403) what = "access denied";
    (void)shown; // callers name the target; a message never carries the URL itself
    throw RemoteError(what + ": " + lastFailure + tries, lastStatus, lastCode);
}

} // namespace mxfxmp::remote
