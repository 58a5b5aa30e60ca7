#pragma once
// The properties the UK DPP items and the X shims' documents share, so that metadata goes from a
// file of one shim to a file of another under one name: as11c:programmeTitle is the Title_2 of a
// Programmes_DM and the Title of a Commercials_Promos_DM, as11u:synopsis the Synopsis ... The
// table is in the README. A file with a document but without the AS-11 framework of such a
// property reads the property from the document, and a store writes it there; the document's
// own name always works too. Both changed to different values in one packet is refused.

#include "mapping/DocumentMap.hpp"
#include "mapping/XmlDocument.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

#include <span>
#include <string_view>

namespace XMP_PLUGIN {

struct DocumentAlias {
    const char* ns;            // kAS11CoreNS or kAS11UKDPPNS
    const char* property;      // "as11c:programmeTitle"
    std::string_view document; // the root element's name: "Programmes_DM"
    // Local names of the elements from the root's child down; "*" is the one child that stands
    // there (the kind of a Commercials_Promos_DM).
    std::span<const std::string_view> steps;
    bool list = false; // the property is an ordered list, the element its items joined by "; "
    bool date = false; // the property may carry a time; the element takes the date
};

// Every alias, in the table's order.
std::span<const DocumentAlias> DocumentAliases();

// Which AS-11 frameworks the file carries: an alias stands in only for a missing one.
struct FrameworksPresent {
    bool core = false;
    bool ukdpp = false;
};

// Read: the aliased properties from the document into the packet (removed where the document
// holds no such element, so no older value of a sidecar stands for the file's).
void ImportDocumentAliases(const XmlDocument& document, const DocumentMap& map, FrameworksPresent frameworks,
                           SXMPMeta& packet);

// Store: a changed alias written over the document's own property of the packet, so that the
// document takes it. Throws XMP_Error(kXMPErr_BadValue) when both were changed to different values.
void ApplyDocumentAliases(const XmlDocument& document, const DocumentMap& map, FrameworksPresent frameworks,
                          SXMPMeta& packet);

} // namespace XMP_PLUGIN
