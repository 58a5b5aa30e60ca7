/*
 * Turns the flat list of leaf paths that the XMP core reports for a packet into one nested tree.
 * ReadPacketTree filters the leaves belonging to the wanted property and hands the rest of each
 * path to AddLeaf, which walks down from the root, creates the nodes that are not there yet and
 * stores the value at the end. Prefixes are resolved to namespace URIs on the way, so lookups in
 * the finished tree do not depend on prefixes.
 */
#include "mapping/PacketTree.hpp"

#include "sdk/xmp/XMP_Namespaces.hpp"

#include <charconv>

namespace XMP_PLUGIN {

namespace {

// The path serves the error message alone. The "xml" prefix is answered here, without asking the
// core's namespace table.
std::string UriOf(std::string_view prefix, const std::string& path)
{
    if (prefix == "xml") return xmp_ns::kXML;
    std::string uri;
    if (!SXMPMeta::GetNamespaceURI(std::string(prefix).c_str(), &uri))
        throw XMP_Error(kXMPErr_BadSchema, path + ": the namespace of the prefix \"" + std::string(prefix) +
                                               "\" is not known");
    return uri;
}

// Adds the value at one leaf path (below the top-level name) to the tree.
void AddLeaf(PacketNode& root, std::string_view rest, const std::string& fullPath, std::string_view value)
{
    PacketNode* node = &root;
    while (!rest.empty()) {
        if (rest.front() == '[') {
            const auto close = rest.find(']');
            std::size_t index = 0;
            const auto digits = rest.substr(1, close == std::string_view::npos ? 0 : close - 1);
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            // The close test also guards the remove_prefix below. Item numbers start at 1, so an
            // index of 0 is refused.
            if (close == std::string_view::npos || error != std::errc() || end != digits.data() + digits.size() ||
                index == 0)
                throw XMP_Error(kXMPErr_BadXPath, fullPath + ": not an array item");
            node->kind = PacketNode::Kind::Array;
            // Items may arrive with gaps: "[3]" on an empty array makes three nodes, and the first
            // two stay empty until their own leaves come.
            if (node->items.size() < index) node->items.resize(index);
            node = &node->items[index - 1];
            rest.remove_prefix(close + 1);
            continue;
        }
        // This must be tested before the plain "/" step, which would take the "?" as part of a
        // field's prefix.
        if (rest.substr(0, 2) == "/?") {
            // A qualifier ends the walk: the value is its own.
            const auto name = rest.substr(2);
            const auto colon = name.find(':');
            // A qualifier that has fields or items of its own is left out of the tree without an
            // error.
            if (colon == std::string_view::npos || name.find_first_of("/[") != std::string_view::npos) return;
            node->qualifiers.push_back({UriOf(name.substr(0, colon), fullPath), std::string(name.substr(colon + 1)),
                                        std::string(value)});
            return;
        }
        if (rest.front() != '/') throw XMP_Error(kXMPErr_BadXPath, fullPath + ": not a property path");
        rest.remove_prefix(1);
        const auto stepEnd = rest.find_first_of("/[");
        const auto step = rest.substr(0, stepEnd);
        rest.remove_prefix(step.size());
        const auto colon = step.find(':');
        if (colon == std::string_view::npos) throw XMP_Error(kXMPErr_BadXPath, fullPath + ": a step without prefix");
        const std::string ns = UriOf(step.substr(0, colon), fullPath);
        const std::string_view local = step.substr(colon + 1);
        node->kind = PacketNode::Kind::Struct;
        PacketNode* child = nullptr;
        for (PacketNode& f : node->fields)
            if (f.ns == ns && f.local == local) child = &f;
        if (!child) {
            node->fields.emplace_back();
            // The pointer is taken after the insertion, since growing the vector can move its
            // elements.
            child = &node->fields.back();
            child->ns = ns;
            child->local = local;
        }
        node = child;
    }
    node->value = value;
}

} // namespace

const PacketNode* PacketNode::field(std::string_view fieldNS, std::string_view fieldLocal) const
{
    for (const PacketNode& f : fields)
        if (f.ns == fieldNS && f.local == fieldLocal) return &f;
    return nullptr;
}

const PacketNode::Qualifier* PacketNode::qualifier(std::string_view qualifierNS, std::string_view qualifierLocal) const
{
    for (const Qualifier& q : qualifiers)
        if (q.ns == qualifierNS && q.local == qualifierLocal) return &q;
    return nullptr;
}

std::optional<PacketNode> ReadPacketTree(const SXMPMeta& packet, const std::string& ns, const std::string& path)
{
    std::optional<PacketNode> root;
    std::optional<XMP_Error> failure;
    packet.ListProperties([&](const char* schema, const char* leafPath, const char* value, XMP_OptionBits) {
        if (failure || ns != schema) return;
        const std::string_view leaf(leafPath);
        // For "a:List", the leaf "a:List[2]/b:Name" leaves "[2]/b:Name", which becomes the field
        // Name of the second item.
        if (leaf.substr(0, path.size()) != path) return;
        const std::string_view rest = leaf.substr(path.size());
        // Keeps out a longer name with the same beginning: "a:ListExtra" leaves "Extra", which
        // starts no step.
        if (!rest.empty() && rest.front() != '/' && rest.front() != '[') return;
        if (!root) root.emplace();
        try {
            AddLeaf(*root, rest, std::string(leaf), value ? value : "");
        } catch (const XMP_Error& e) {
            // The error is kept and thrown after the listing, so it does not pass through
            // ListProperties; the leaves that follow are skipped.
            failure = e;
        }
    });
    if (failure) throw *failure;
    return root;
}

} // namespace XMP_PLUGIN
