/*
 * Turns a location given as text into a bucket and key or a URL, and derives from it the form fit
 * for messages, the sidecar's location and percent-encoded text. Parsing first finds the scheme
 * and prepares the shown form, so that each refusal can name the location without its query. S3
 * locations are then split into parts, while web URLs are checked and kept whole.
 */
#include "remote/RemoteLocation.hpp"

#include <stdexcept>

namespace mxfxmp::remote {

namespace {

// `start` must be in lower case, since only `text` is folded. The folding covers ASCII letters
// alone and does not depend on the locale.
bool StartsWithNoCase(std::string_view text, std::string_view start)
{
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != start[i]) return false;
    }
    return true;
}

std::size_t SchemeLength(std::string_view text)
{
    for (const std::string_view s : {"s3://", "http://", "https://"})
        if (StartsWithNoCase(text, s)) return s.size();
    return 0;
}

} // namespace

bool IsRemoteLocation(std::string_view text)
{
    return SchemeLength(text) != 0;
}

std::string ShownLocation(std::string_view text)
{
    // The query goes first, so that a "/" or "@" inside it cannot be mistaken for part of the host
    // or path.
    const std::size_t cut = text.find_first_of("?#");
    std::string_view base = text.substr(0, cut);
    const std::size_t scheme = SchemeLength(base);
    if (scheme == 0) return std::string(base);
    // user:password@ before the host is a secret too.
    const std::size_t hostEnd = base.find('/', scheme);
    const std::size_t at = base.substr(0, hostEnd).rfind('@');
    if (at != std::string_view::npos && at >= scheme)
        return std::string(base.substr(0, scheme)) + std::string(base.substr(at + 1));
    return std::string(base);
}

std::string RemoteLocation::Shown() const
{
    if (scheme == RemoteScheme::S3) return "s3://" + bucket + "/" + key;
    return ShownLocation(url);
}

bool RemoteLocation::HasQuery() const
{
    return scheme != RemoteScheme::S3 && url.find('?') != std::string::npos;
}

// The suffix follows the full name: a/b.mxf gives a/b.mxf.xmp.
std::optional<RemoteLocation> RemoteLocation::Sidecar() const
{
    RemoteLocation sidecar = *this;
    if (scheme == RemoteScheme::S3) {
        sidecar.key += ".xmp";
        return sidecar;
    }
    if (HasQuery()) return std::nullopt;
    const std::size_t fragment = url.find('#');
    sidecar.url = url.substr(0, fragment) + ".xmp";
    return sidecar;
}

RemoteLocation ParseRemoteLocation(std::string_view text, bool keyRequired)
{
    const std::size_t scheme = SchemeLength(text);
    const std::string shown = ShownLocation(text);
    if (scheme == 0) throw std::invalid_argument(shown + ": not an s3://, http:// or https:// location");
    RemoteLocation location;
    // Setting bit 0x20 folds the letter to lower case. A scheme was found, so the text has at
    // least 5 characters and text[0] and text[4] exist.
    const char first = static_cast<char>(text[0] | 0x20);
    if (first == 's') {
        location.scheme = RemoteScheme::S3;
        const std::string_view rest = text.substr(scheme);
        if (rest.find_first_of("?#") != std::string_view::npos)
            throw std::invalid_argument(shown + ": an s3:// location takes no query string");
        // Without a slash the whole rest is the bucket and the key stays empty, which passes only
        // when no key is required. Later slashes belong to the key.
        const std::size_t slash = rest.find('/');
        location.bucket = std::string(rest.substr(0, slash));
        if (slash != std::string_view::npos) location.key = std::string(rest.substr(slash + 1));
        if (location.bucket.empty()) throw std::invalid_argument(shown + ": no bucket name (s3://BUCKET/KEY)");
        for (const char c : location.bucket)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                  (c >= 'A' && c <= 'Z')))
                throw std::invalid_argument(shown + ": \"" + location.bucket + "\" is not a bucket name");
        if (keyRequired && location.key.empty())
            throw std::invalid_argument(shown + ": no object key (s3://BUCKET/KEY; a prefix with -r)");
        return location;
    }
    // The fifth character is the "s" of https or the ":" of http.
    location.scheme = (text[4] == 's' || text[4] == 'S') ? RemoteScheme::Https : RemoteScheme::Http;
    location.url = std::string(text);
    const std::string_view rest = text.substr(scheme);
    const std::size_t hostEnd = rest.find_first_of("/?#");
    // An empty rest needs its own test, because the search then gives npos rather than 0.
    if (hostEnd == 0 || rest.empty()) throw std::invalid_argument(shown + ": no host");
    // The cast keeps bytes from 0x80 up, negative where char is signed, from being refused as
    // control characters.
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            throw std::invalid_argument(shown + ": a URL holds no spaces or control characters (encode them as %20 ...)");
    return location;
}

// Works byte by byte, so a UTF-8 character becomes one escape for each of its bytes. A "%" is
// encoded too, as %25, so text must pass through only once.
std::string PercentEncode(std::string_view text, bool keepSlash)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved || (keepSlash && c == '/')) {
            out += ch;
        } else {
            // The high four bits give the first digit and the low four the second: a space, 0x20,
            // becomes %20.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace mxfxmp::remote
