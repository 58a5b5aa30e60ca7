#pragma once
// One top-level property of a packet as a tree of its nodes, with every step's namespace
// resolved: what the export of an embedded document compares the document with. Built from the
// packet's simple values (and their paths), so a struct or array without any value inside is
// not in it; the caller asks the packet about such a node itself.

#include "sdk/xmp/SXMPMeta.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace XMP_PLUGIN {

struct PacketNode {
    enum class Kind : std::uint8_t { Simple, Struct, Array };
    Kind kind = Kind::Simple;
    std::string ns;    // a field's namespace; empty for array items
    std::string local; // a field's name
    std::string value; // simple values
    std::vector<PacketNode> fields; // struct fields in the packet's order
    std::vector<PacketNode> items;  // array items
    struct Qualifier {
        std::string ns;
        std::string local;
        std::string value;
    };
    std::vector<Qualifier> qualifiers;

    const PacketNode* field(std::string_view fieldNS, std::string_view fieldLocal) const;
    const Qualifier* qualifier(std::string_view qualifierNS, std::string_view qualifierLocal) const;
};

// The property `path` (a top-level prefixed name) of namespace `ns`; nothing when the packet
// holds no value under it. A step whose prefix the XMP core does not know raises
// XMP_Error(kXMPErr_BadSchema).
std::optional<PacketNode> ReadPacketTree(const SXMPMeta& packet, const std::string& ns, const std::string& path);

} // namespace XMP_PLUGIN
