/*
 * Works out the XMP path, the shape and the qualifiers of every element of a parsed XML document,
 * and registers the namespaces it needs on the way. MapDocument runs a Mapper, which walks down
 * from the root and carries the path and the schema rule of each element along. Prefixes come back
 * from the XMP core through RegisterXmlNamespace, so the paths hold the prefix a namespace really
 * has there and not the one the document suggested.
 */
#include "mapping/DocumentMap.hpp"

#include "sdk/xmp/SXMPMeta.hpp"
#include "sdk/xmp/XMP_Namespaces.hpp"

#include <algorithm>
#include <mutex>

namespace XMP_PLUGIN {

namespace {

constexpr std::string_view kXmlNS = "http://www.w3.org/XML/1998/namespace";
constexpr const char* kFallbackPrefix = "doc";

const DocumentNamespace* KnownNamespace(std::string_view uri)
{
    for (const DocumentNamespace& n : DocumentSchemaNamespaces())
        if (uri == n.uri) return &n;
    return nullptr;
}

// Good for a single Run, which moves the finished map out. It keeps a reference to the document,
// which must outlive it.
class Mapper {
public:
    explicit Mapper(const XmlDocument& document) : doc_(document) {}

    DocumentMap Run()
    {
        const XmlElement& root = doc_.root();
        map_.schema = FindDocumentSchema(root.name.ns, root.name.local);
        const XmpNamespace ns = RegisterXmlNamespace(root.name.ns, root.name.prefix);
        map_.ns = ns.uri;
        map_.rootPath = ns.prefix + ":" + root.name.local;
        // All slots exist before the walk, because Element fills them by element index and
        // grouping by name makes it visit children out of document order. An array item's
        // arrayPath is also set in its slot before the item is visited.
        map_.elements.resize(doc_.elements.size());
        Element(0, map_.rootPath, map_.schema ? map_.schema->find(root.name.ns, root.name.local) : nullptr);
        return std::move(map_);
    }

private:
    void Element(std::size_t index, const std::string& path, const DocumentElementRule* rule)
    {
        const XmlElement& e = doc_.elements[index];
        MappedElement& mapped = map_.elements[index];
        mapped.element = index;
        mapped.path = path;
        mapped.structure = !e.children.empty();
        for (std::size_t a = 0; a < e.attributes.size(); ++a) {
            const XmlAttribute& attribute = e.attributes[a];
            MappedAttribute q;
            q.attribute = a;
            // The XML namespace keeps its fixed prefix and is not registered: xml:lang gives the
            // step "/?xml:lang".
            if (attribute.name.ns == kXmlNS) {
                q.qualifierNS = xmp_ns::kXML;
                q.step = "/?xml:" + attribute.name.local;
            } else {
                // An attribute without prefix belongs to its element, as XML documents mean it.
                const bool own = attribute.name.ns.empty();
                // An attribute "unit" on pg1:Title_1 thus gets the step "/?pg1:unit".
                const XmpNamespace ns = RegisterXmlNamespace(own ? e.name.ns : attribute.name.ns,
                                                             own ? e.name.prefix : attribute.name.prefix);
                q.qualifierNS = ns.uri;
                q.step = "/?" + ns.prefix + ":" + attribute.name.local;
            }
            // Happens when an element carries both "unit" and "pg1:unit" and is itself in the pg1
            // namespace: both give the same step. The first keeps it, the second is reported in
            // unmapped.
            const bool taken = std::any_of(mapped.attributes.begin(), mapped.attributes.end(),
                                           [&](const MappedAttribute& other) { return other.step == q.step; });
            if (taken) {
                map_.unmapped.push_back(path + ": the attribute " + attribute.name.qualified() +
                                        " has the qualifier of another attribute and is not read");
                continue;
            }
            mapped.attributes.push_back(std::move(q));
        }

        // Children by name, in the order each name first appears.
        std::vector<std::vector<std::size_t>> groups;
        // Children A, B, A give the groups {A, A} and {B}: items of an array need not be
        // neighbours in the document. Prefixes play no part in the comparison.
        for (const std::size_t child : e.children) {
            const XmlName& name = doc_.elements[child].name;
            auto group = std::find_if(groups.begin(), groups.end(), [&](const std::vector<std::size_t>& g) {
                const XmlName& first = doc_.elements[g.front()].name;
                return first.ns == name.ns && first.local == name.local;
            });
            if (group == groups.end())
                groups.push_back({child});
            else
                group->push_back(child);
        }
        for (const auto& group : groups) {
            const XmlName& name = doc_.elements[group.front()].name;
            const XmpNamespace ns = RegisterXmlNamespace(name.ns, name.prefix);
            const std::string childPath = path + "/" + ns.prefix + ":" + name.local;
            const DocumentElementRule* childRule = map_.schema ? map_.schema->find(name.ns, name.local) : nullptr;
            const auto place = rule ? FindDocumentPlace(*rule, name.ns, name.local) : std::nullopt;
            // The schema's limit counts even for one occurrence, so a lone id:Identifier is still
            // "id:Identifier[1]" and its path does not depend on how many there are. Without a
            // rule only real repetition makes an array.
            const bool repeats = group.size() > 1 || (place && place->maxOccurs > 1);
            if (!repeats) {
                Element(group.front(), childPath, childRule);
                continue;
            }
            map_.arrays.emplace_back(childPath, group.size());
            for (std::size_t i = 0; i < group.size(); ++i) {
                map_.elements[group[i]].arrayPath = childPath;
                // XMP counts array items from 1. ImportDocument relies on the ending "[1]" to
                // create the array before its first item.
                Element(group[i], childPath + "[" + std::to_string(i + 1) + "]", childRule);
            }
        }
    }

    const XmlDocument& doc_;
    DocumentMap map_;
};

} // namespace

void RegisterDocumentNamespaces()
{
    static std::once_flag once;
    // If a registration throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        for (const DocumentNamespace& n : DocumentSchemaNamespaces()) SXMPMeta::RegisterNamespace(n.uri, n.prefix);
        SXMPMeta::RegisterNamespace(kDocumentNoNamespaceNS, "nons");
    });
}

XmpNamespace RegisterXmlNamespace(std::string_view xmlNS, std::string_view suggestedPrefix)
{
    // Goes first so that the schemas claim their prefixes before a document can suggest one of
    // them for another namespace.
    RegisterDocumentNamespaces();
    XmpNamespace out;
    out.uri = xmlNS.empty() ? std::string(kDocumentNoNamespaceNS) : std::string(xmlNS);
    // A namespace the core already knows keeps its prefix, whatever the document suggests.
    if (SXMPMeta::GetNamespacePrefix(out.uri.c_str(), &out.prefix)) return out;
    const DocumentNamespace* known = KnownNamespace(out.uri);
    // The schema's prefix wins over the document's, and "doc" serves when there is neither, as for
    // a default namespace.
    std::string suggestion = known ? known->prefix : suggestedPrefix.empty() ? kFallbackPrefix : std::string(suggestedPrefix);
    try {
        SXMPMeta::RegisterNamespace(out.uri.c_str(), suggestion.c_str(), &out.prefix);
    } catch (const XMP_Error&) {
        // A prefix the XMP core will not take (one starting with "xml"): one of ours instead.
        SXMPMeta::RegisterNamespace(out.uri.c_str(), kFallbackPrefix, &out.prefix);
    }
    return out;
}

DocumentMap MapDocument(const XmlDocument& document)
{
    // There is no root to start from; the result has a null schema and no elements.
    if (document.elements.empty()) return {};
    return Mapper(document).Run();
}

} // namespace XMP_PLUGIN
