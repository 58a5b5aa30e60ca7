/*
 * Recognises remote arguments by their scheme, turns one argument into the objects it stands for,
 * and fetches the first bytes of such an object. Expansion parses the location, then either hands
 * the argument back as its single object or lists an S3 prefix and filters what comes back.
 * Expected failures travel in the result, as an error text or an empty optional. S3 options are
 * passed on through the process environment, so they must be applied before anything reads them. A
 * build without remote support keeps the same functions, with expansion answering only an error.
 */
#include "host/RemoteInputs.hpp"

#include <algorithm>
#include <cstdlib>
#include <set>

#if MXFXMP_HAVE_REMOTE
#include "remote/RemoteDataSource.hpp"
#include "remote/RemoteLocation.hpp"
#include "remote/S3Client.hpp"
#endif

namespace mxfxmp::host {

bool IsRemoteInput(std::string_view text)
{
    std::string start(text.substr(0, 8));
    for (char& c : start)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return start.rfind("s3://", 0) == 0 || start.rfind("http://", 0) == 0 || start.rfind("https://", 0) == 0;
}

void ApplyRemoteOptions(const std::string& endpoint, bool pathStyle, const std::string& caBundle)
{
#if !defined(_WIN32)
    // An option that was not given leaves the variable as the environment had it; one that was
    // given overwrites it, which is what the last argument asks for.
    if (!endpoint.empty()) ::setenv("AWS_ENDPOINT_URL_S3", endpoint.c_str(), 1);
    if (pathStyle) ::setenv("MXFXMP_S3_PATH_STYLE", "1", 1);
    if (!caBundle.empty()) ::setenv("AWS_CA_BUNDLE", caBundle.c_str(), 1);
#else
    (void)endpoint;
    (void)pathStyle;
    (void)caBundle;
#endif
}

#if MXFXMP_HAVE_REMOTE

using namespace mxfxmp::remote;

std::string ShownRemote(std::string_view text)
{
    return ShownLocation(text);
}

RemoteExpansion ExpandRemoteInput(const std::string& text, bool recursive)
{
    RemoteExpansion out;
    RemoteLocation location;
    try {
        location = ParseRemoteLocation(text, false);
    } catch (const std::invalid_argument& e) {
        const std::string why = e.what();
        const std::string shown = ShownLocation(text);
        // The parser's message may open with the shown location. That part and the two characters
        // of ": " are cut, so the error holds the reason alone.
        out.error = why.rfind(shown + ": ", 0) == 0 ? why.substr(shown.size() + 2) : why;
        return out;
    }
    if (!location.IsS3()) {
        if (recursive && !location.url.empty() && location.url.back() == '/')
            out.error = "a web server's folders cannot be listed; -r lists s3:// prefixes";
        else
            out.objects.push_back(text);
        return out;
    }
    // A bucket with no key counts as a prefix too, namely the whole bucket.
    const bool prefix = location.key.empty() || location.key.back() == '/';
    if (!recursive) {
        if (prefix)
            out.error = "is a prefix (give -r to handle the objects below it)";
        else
            out.objects.push_back(text);
        return out;
    }
    // Set before the listing is tried, so it stays true when the listing fails.
    out.listed = true;
    try {
        const std::vector<ListedObject> listed = ListObjects(location.bucket, location.key);
        // Every key is collected first, so that pairing an object with its sidecar does not depend
        // on the order of the listing.
        std::set<std::string> keys;
        for (const auto& o : listed) keys.insert(o.key);
        for (const auto& o : listed) {
            // Folder markers, empty objects and the sidecars of listed objects are no MXF files.
            if (o.size < 16 || o.key.back() == '/') continue;
            // "clip.mxf.xmp" is dropped when "clip.mxf" is listed as well; without that partner it
            // stays in as an object of its own.
            if (o.key.size() > 4 && o.key.compare(o.key.size() - 4, 4, ".xmp") == 0 &&
                keys.count(o.key.substr(0, o.key.size() - 4)))
                continue;
            out.objects.push_back("s3://" + location.bucket + "/" + o.key);
            if (keys.count(o.key + ".xmp")) out.withSidecar.insert(out.objects.back());
        }
    } catch (const std::exception& e) {
        out.error = std::string("cannot be listed: ") + e.what();
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> RemoteFirstBytes(const std::string& url, std::uint64_t count,
                                                          bool forReader)
{
    try {
        const RemoteLocation location = ParseRemoteLocation(url);
        if (!forReader) return ReadRange(location, 0, count, false, nullptr).bytes;
        // The reader's own first request: the look at the format costs no request of its own.
        RangeAnswer answer =
            ReadRange(location, 0, std::max(count, RemoteDataSource::kHeadWindow), false, nullptr);
        // The request may have fetched more than was asked for, so only the first count bytes are
        // copied out, or all of them when the file is shorter.
        std::vector<std::uint8_t> first(answer.bytes.begin(),
                                        answer.bytes.begin() + static_cast<std::ptrdiff_t>(
                                                                   std::min<std::uint64_t>(count, answer.bytes.size())));
        KeepFirstAnswer(location, answer);
        return first;
    } catch (...) {
        return std::nullopt;
    }
}

#else

std::string ShownRemote(std::string_view text)
{
    return std::string(text.substr(0, text.find_first_of("?#")));
}

RemoteExpansion ExpandRemoteInput(const std::string&, bool)
{
    RemoteExpansion out;
    out.error = "remote files (s3://, http://, https://) are not supported in this build";
    return out;
}

std::optional<std::vector<std::uint8_t>> RemoteFirstBytes(const std::string&, std::uint64_t, bool)
{
    return std::nullopt;
}

#endif

} // namespace mxfxmp::host
