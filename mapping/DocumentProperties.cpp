/*
 * Lists the properties that a schema allows and matches real property paths against that list.
 * ListDocumentProperties starts Walk at the root's rule; Walk descends through complex elements
 * and adds an entry for each element of another type. SameDocumentProperty understands the "[n]"
 * that Walk writes for lists.
 */
#include "mapping/DocumentProperties.hpp"

#include "mapping/DocumentMap.hpp"

namespace XMP_PLUGIN {

namespace {

std::string Step(const char* ns, std::string_view name)
{
    return RegisterXmlNamespace(ns, "").prefix + ":" + std::string(name);
}

// What the path so far means for the elements below it: whether a step could be left out, and the
// nearest complex alternative of a choice.
struct Way {
    bool optional = false;
    std::string within;
};

void Walk(const DocumentSchema& schema, const DocumentElementRule& rule, const std::string& path, const Way& way,
          const std::string& choice, std::vector<DocumentPropertyInfo>& out, int depth)
{
    // The schemas nest a few levels; the bound keeps a faulty table from recursing for ever.
    if (depth > 16) return;
    if (rule.type != DocumentValueType::Complex) {
        const bool required = !way.optional && way.within.empty() && choice.empty();
        out.push_back({path, &schema, &rule, required, way.optional, choice, way.within});
        return;
    }
    for (const DocumentParticle& particle : rule.content) {
        const bool many = particle.maxOccurs > 1;
        const bool alternatives = particle.count() > 1;
        for (std::size_t i = 0; i < particle.count(); ++i) {
            const DocumentElementName& name = particle.names[i];
            const DocumentElementRule* child = schema.find(name.ns, name.name);
            if (!child) continue;
            const std::string childPath = path + "/" + Step(name.ns, name.name) + (many ? "[n]" : "");
            // A copy for each child, so that one alternative leaves no trace in its siblings. Once
            // optional is set it holds for everything below, while within is replaced by a deeper
            // alternative.
            Way next = way;
            next.optional = way.optional || particle.minOccurs == 0;
            if (child->type == DocumentValueType::Complex && alternatives) next.within = std::string(name.name);
            Walk(schema, *child, childPath, next, alternatives ? particle.describe() : "", out, depth + 1);
        }
    }
}

} // namespace

std::vector<DocumentPropertyInfo> ListDocumentProperties(const DocumentSchema& schema)
{
    std::vector<DocumentPropertyInfo> out;
    const DocumentElementRule* root = schema.find(schema.rootNS, schema.rootName);
    if (!root) return out;
    Walk(schema, *root, Step(schema.rootNS, schema.rootName), Way{}, "", out, 0);
    return out;
}

bool SameDocumentProperty(std::string_view listed, std::string_view path)
{
    std::size_t i = 0, j = 0;
    while (i < listed.size() && j < path.size()) {
        // "id:Identifier[n]" matches "id:Identifier[12]", but not "id:Identifier[]" or
        // "id:Identifier[last()]".
        if (listed.substr(i, 3) == "[n]" && path[j] == '[') {
            const auto close = path.find(']', j);
            if (close == std::string_view::npos || close == j + 1) return false;
            for (std::size_t k = j + 1; k < close; ++k)
                if (path[k] < '0' || path[k] > '9') return false;
            i += 3;
            j = close + 1;
            continue;
        }
        if (listed[i] != path[j]) return false;
        ++i;
        ++j;
    }
    // Both must end together, so a path to a parent or to a child does not match.
    return i == listed.size() && j == path.size();
}

} // namespace XMP_PLUGIN
