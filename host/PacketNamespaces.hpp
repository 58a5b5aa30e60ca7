#pragma once
// The namespace of a property name as a user types it. Most prefixes are the XMP core's (the
// AS-11 namespaces, the embedded documents' schemas, dc:, xmp: ...) and resolve before any file
// is read. The prefix of a broadcaster's own document, or of a namespace a sidecar brought, is
// declared only by the packets of the files that carry it: such a name is resolved in each
// file's own packet.

#include <map>
#include <optional>
#include <set>
#include <string>

#include "sdk/xmp/SXMPMeta.hpp"

namespace mxfxmp::host {

// Raises HostError for a name no packet can hold: not PREFIX:NAME of XML names (a path of them
// for a field), or a prefix the XMP core reserves ("xml...").
void RequirePropertyNameForm(const std::string& name);

// The URI of the name's first prefix where the XMP core knows it; nothing when only a file's
// packet can declare it.
std::optional<std::string> RegisteredNamespace(const std::string& name);

// A name whose namespace each file's packet has to declare.
inline bool IsResolvedPerFile(const std::string& name)
{
    return !RegisteredNamespace(name);
}

class PacketNamespaces {
public:
    explicit PacketNamespaces(const SXMPMeta& packet) : packet_(packet) {}

    // The namespace of the name's first step: the XMP core's, else that of the packet's
    // top-level properties of that prefix; nothing when a prefix of the name (of any step) is
    // neither the core's nor one the packet's properties use.
    std::optional<std::string> Find(const std::string& name) const;
    // Find, or raises UsageError naming the prefix, with the nearest known names and the
    // file's own.
    std::string Of(const std::string& name) const;

private:
    struct Declared {
        std::map<std::string, std::string> topLevel; // prefix -> namespace, of the packet's own prefixes
        std::set<std::string> anywhere;              // every prefix a property path uses
    };
    const Declared& declared() const;
    std::optional<std::string> UndeclaredPrefix(const std::string& name) const;

    const SXMPMeta& packet_;
    mutable std::optional<Declared> declared_;
};

} // namespace mxfxmp::host
