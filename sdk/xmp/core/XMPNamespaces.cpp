/*
 * Keeps one process-wide table of namespace URIs and prefixes as two maps that mirror each other,
 * so either side is found by key. The constructor enters the built-in pairs through Impl::add;
 * later pairs come in through registerNamespace, which checks its input before it takes the lock.
 * Pairs are added but not removed or altered there, so a prefix once handed out stays bound to its
 * URI.
 */
#include "sdk/xmp/core/XMPNamespaces.hpp"

#include "sdk/xmp/XMP_Error.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"
#include "sdk/xmp/core/XMPText.hpp"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace xmp_core {

struct NamespaceRegistry::Impl {
    struct Maps {
        std::map<std::string, std::string, std::less<>> prefixByURI;
        std::map<std::string, std::string, std::less<>> uriByPrefix;
    };
    // Every step of every path is looked up here, by every thread that reads or writes a packet
    // at once: lookups share the lock, only a registration takes it alone. (No thread-local
    // copies: thread-local objects with destructors hang or crash the Windows build's runtime at
    // thread exit, and a copy per registration costs the square of a packet's namespaces.)
    mutable std::shared_mutex mutex;
    Maps maps;

    // Callers hold the mutex exclusively or, like the constructor, run before the object is
    // shared. Both assignments overwrite, so a caller must know that URI and prefix are free. The
    // copying line comes first because the second one moves both strings away.
    void add(std::string uri, std::string prefix)
    {
        maps.uriByPrefix[prefix] = uri;
        maps.prefixByURI[std::move(uri)] = std::move(prefix);
    }
};

// Defined here because unique_ptr needs the complete Impl to destroy it.
NamespaceRegistry::~NamespaceRegistry() = default;

NamespaceRegistry::NamespaceRegistry() : impl_(std::make_unique<Impl>())
{
    impl_->add(xmp_ns::kRDF, "rdf");
    impl_->add(xmp_ns::kXML, "xml");
    impl_->add(xmp_ns::kDC, "dc");
    impl_->add(xmp_ns::kDCTerms, "dcterms");
    impl_->add(xmp_ns::kAS11Core, "as11c");
    impl_->add(xmp_ns::kAS11UKDPP, "as11u");
    impl_->add(xmp_ns::kAS11Structural, "as11s");
    impl_->add(xmp_ns::kTemporal, "temporal");
}

NamespaceRegistry& NamespaceRegistry::instance()
{
    static NamespaceRegistry registry;
    return registry;
}

std::string NamespaceRegistry::registerNamespace(std::string_view uri,
                                                 std::string_view suggestedPrefix,
                                                 bool* registeredAsSuggested)
{
    if (!suggestedPrefix.empty() && suggestedPrefix.back() == ':')
        suggestedPrefix.remove_suffix(1);
    if (uri.empty())
        throw XMP_Error(kXMPErr_BadSchema, "Empty namespace URI");
    if (!isNCName(suggestedPrefix))
        throw XMP_Error(kXMPErr_BadSchema,
                        "Namespace prefix \"" + std::string(suggestedPrefix) + "\" is not an XML name");
    requireXmlText(uri, "Namespace URI");
    // OR with 0x20 folds ASCII capitals, so XmlFoo is refused as well. The built-in xml pair does
    // not pass through here.
    if (suggestedPrefix.size() >= 3 && (suggestedPrefix[0] | 0x20) == 'x' &&
        (suggestedPrefix[1] | 0x20) == 'm' && (suggestedPrefix[2] | 0x20) == 'l')
        throw XMP_Error(kXMPErr_BadSchema, "Namespace prefixes starting with \"xml\" are reserved");

    // Search and insertion share one exclusive lock; otherwise two threads could pick the same
    // free prefix.
    std::unique_lock lock(impl_->mutex);
    if (auto it = impl_->maps.prefixByURI.find(uri); it != impl_->maps.prefixByURI.end()) {
        if (registeredAsSuggested)
            *registeredAsSuggested = it->second == suggestedPrefix;
        return it->second;
    }
    std::string prefix(suggestedPrefix);
    // If dc belongs to another URI, dc_1_ is tried, then dc_2_; each try starts again from the
    // suggestion.
    for (int n = 1; impl_->maps.uriByPrefix.count(prefix); ++n)
        prefix = std::string(suggestedPrefix) + "_" + std::to_string(n) + "_";
    if (registeredAsSuggested)
        *registeredAsSuggested = prefix == suggestedPrefix;
    impl_->add(std::string(uri), prefix);
    return prefix;
}

std::optional<std::string> NamespaceRegistry::prefixOf(std::string_view uri) const
{
    std::shared_lock lock(impl_->mutex);
    const auto& maps = impl_->maps;
    if (auto it = maps.prefixByURI.find(uri); it != maps.prefixByURI.end())
        return it->second;
    return std::nullopt;
}

std::optional<std::string> NamespaceRegistry::uriOf(std::string_view prefix) const
{
    std::shared_lock lock(impl_->mutex);
    const auto& maps = impl_->maps;
    if (auto it = maps.uriByPrefix.find(prefix); it != maps.uriByPrefix.end())
        return it->second;
    return std::nullopt;
}

} // namespace xmp_core
