/*
 * Checks the form of a typed property name and finds the namespace its first prefix stands for.
 * StepNames cuts a path into qualified names and PrefixOf takes their prefixes; CoreNamespace is
 * asked first, and a prefix it does not know is looked up among those the packet's property paths
 * use. declared() gathers these on first need and keeps them in declared_ for later calls. Find
 * returns nothing for an undeclared prefix, while Of builds on Find and raises UsageError.
 */
#include "host/PacketNamespaces.hpp"

#include <string_view>
#include <vector>

#include "host/HostError.hpp"
#include "host/PropertyNames.hpp"
#include "mapping/DocumentMap.hpp"

namespace mxfxmp::host {

namespace {

// At most this many of a file's own names are shown when a name is not one of them.
constexpr std::size_t kOwnNamesShown = 5;

// Bytes from 0x80 up pass, so a multi-byte UTF-8 letter is accepted without being decoded.
bool IsNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsXmlName(std::string_view text)
{
    if (text.empty() || !IsNameStart(static_cast<unsigned char>(text.front())))
        return false;
    for (const char ch : text) {
        // Where char is signed, a byte above 0x7F would be negative and miss the 0x80 test without
        // this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (!(IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return false;
    }
    return true;
}

bool IsReservedPrefix(std::string_view prefix)
{
    // Setting bit 0x20 folds ASCII case: 'X' is 0x58 and becomes 0x78, 'x'.
    return prefix.size() >= 3 && (prefix[0] | 0x20) == 'x' && (prefix[1] | 0x20) == 'm' && (prefix[2] | 0x20) == 'l';
}

// The qualified names of a path's steps, "?" of a qualifier and array selectors left out:
// "doc:A[2]/doc:B/?xml:lang" gives doc:A, doc:B, xml:lang.
std::vector<std::string_view> StepNames(std::string_view path)
{
    // The views point into path, so its text must outlive the result.
    std::vector<std::string_view> names;
    std::size_t start = 0;
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        // One pass beyond the end acts as a closing slash, so the last step is stored by the same
        // branch; an empty path gives one empty name.
        const char c = i < path.size() ? path[i] : '/';
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            continue;
        }
        // Quotes count only inside a selector, and a slash within them is plain text:
        // doc:A[?xml:lang="x/y"] is one step.
        if (depth > 0 && (c == '\'' || c == '"')) {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == '/' && depth == 0) {
            std::string_view step = path.substr(start, i - start);
            if (!step.empty() && step.front() == '?')
                step.remove_prefix(1);
            names.push_back(step.substr(0, step.find('[')));
            start = i + 1;
        }
    }
    return names;
}

std::string_view PrefixOf(std::string_view qualifiedName)
{
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

std::optional<std::string> CoreNamespace(std::string_view prefix)
{
    // The embedded documents' schemas are known by their prefixes before any file is read.
    XMP_PLUGIN::RegisterDocumentNamespaces();
    std::string uri;
    if (SXMPMeta::GetNamespaceURI(std::string(prefix).c_str(), &uri))
        return uri;
    return std::nullopt;
}

} // namespace

void RequirePropertyNameForm(const std::string& name)
{
    const std::vector<std::string_view> steps = StepNames(name);
    const std::string_view first = steps.front();
    const auto colon = first.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == first.size())
        throw HostError(name, "expected a prefixed name such as as11c:programmeTitle");
    for (const std::string_view step : steps) {
        const auto at = step.find(':');
        // The split is at the first colon, so in "a:b:c" the rest "b:c" still holds a colon and
        // IsXmlName rejects it.
        if (at == std::string_view::npos || !IsXmlName(step.substr(0, at)) || !IsXmlName(step.substr(at + 1)))
            throw HostError(name, "not a property name: \"" + std::string(step) +
                                      "\" is not PREFIX:NAME of XML names (letters, digits, _ - .)");
    }
    // Only the first step is held to this; a later one may be xml:lang.
    if (IsReservedPrefix(PrefixOf(first)))
        throw HostError(name, "prefixes that start with \"xml\" are reserved; no property has one");
}

std::optional<std::string> RegisteredNamespace(const std::string& name)
{
    return CoreNamespace(PrefixOf(StepNames(name).front()));
}

const PacketNamespaces::Declared& PacketNamespaces::declared() const
{
    // The packet is listed once; changes made to it after that are not seen here.
    if (declared_)
        return *declared_;
    Declared found;
    packet_.ListProperties([&](const char* ns, const char* path, const char*, XMP_OptionBits) {
        if (ns == nullptr || path == nullptr)
            return;
        const std::vector<std::string_view> steps = StepNames(path);
        const std::string prefix(PrefixOf(steps.front()));
        // emplace keeps the first namespace met for a prefix.
        if (!prefix.empty() && !CoreNamespace(prefix))
            found.topLevel.emplace(prefix, ns);
        for (const std::string_view step : steps) found.anywhere.emplace(PrefixOf(step));
    });
    declared_ = std::move(found);
    return *declared_;
}

std::optional<std::string> PacketNamespaces::UndeclaredPrefix(const std::string& name) const
{
    const std::vector<std::string_view> steps = StepNames(name);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string prefix(PrefixOf(steps[i]));
        if (prefix == "xml" || CoreNamespace(prefix))
            continue;
        const Declared& own = declared();
        // The first prefix must yield a namespace, which topLevel holds; for later steps it is
        // enough that some path uses the prefix. With neither known to the core, doc:A/foo:B needs
        // doc at the top level and foo anywhere.
        if (i == 0 ? own.topLevel.count(prefix) == 0 : own.anywhere.count(prefix) == 0)
            return prefix;
    }
    return std::nullopt;
}

std::optional<std::string> PacketNamespaces::Find(const std::string& name) const
{
    if (UndeclaredPrefix(name))
        return std::nullopt;
    const std::string prefix(PrefixOf(StepNames(name).front()));
    if (auto uri = CoreNamespace(prefix))
        return uri;
    return declared().topLevel.at(prefix);
}

std::string PacketNamespaces::Of(const std::string& name) const
{
    if (auto uri = Find(name))
        return *uri;
    // Find returns nothing only when UndeclaredPrefix names a prefix, so the optional holds a
    // value here.
    const std::string prefix = *UndeclaredPrefix(name);
    std::string why = "unknown namespace prefix \"" + prefix +
                      "\": neither the XMP core nor this file's packet declares it" + NearestNamesText(name);
    // The file's own prefixes are those of a broadcaster's document or of its sidecar.
    std::set<std::string> own;
    // The set drops repeats, so the limit counts distinct names.
    packet_.ListProperties([&](const char*, const char* path, const char*, XMP_OptionBits) {
        if (path == nullptr || own.size() >= kOwnNamesShown)
            return;
        const std::string_view top = StepNames(path).front();
        if (const auto p = PrefixOf(top); !p.empty() && declared().topLevel.count(std::string(p)) != 0)
            own.emplace(top);
    });
    if (!own.empty()) {
        why += " (this file's own names:";
        for (const std::string& n : own) why += " " + n;
        why += ")";
    }
    throw UsageError(name, why);
}

} // namespace mxfxmp::host
