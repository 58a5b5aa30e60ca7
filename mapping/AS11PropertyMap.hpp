#pragma once
// The one table that binds each element of the AS-11 core and UK DPP framework sets to an XMP
// property and to the rule converting between the two. The import walks it to copy elements into
// a packet and the export walks the same table to copy properties back, so a property that is not
// listed here is neither read from nor written to those sets.

#include "mapping/AS11ValueKind.hpp"
#include "sdk/mxf/Types/UniversalLabel.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace XMP_PLUGIN {

using AS11ElementLabel = MXF::SDK::Types::UniversalLabel;

struct AS11PropertyEntry {
    AS11ValueKind kind;
    AS11ElementLabel elementLabel; // the item's label in its framework set
    const char* namespaceURI;      // kAS11CoreNS or kAS11UKDPPNS
    const char* propertyPath;      // prefixed name, "as11c:seriesTitle"
    bool importFromPlaceholder;    // also imported from a file whose shim is a placeholder
};

// Two ordered lists, one per framework set; the order is the order of processing.
struct AS11PropertyMap {
    std::span<const AS11PropertyEntry> core;
    std::span<const AS11PropertyEntry> ukdpp;
};

// The map, shared by import and export. The lists are constant data, so the accessor never
// builds anything and is safe to call from any thread.
const AS11PropertyMap& GetAS11PropertyMap();

// The entry of a property path in either list, or null.
const AS11PropertyEntry* FindAS11PropertyEntry(std::string_view propertyPath);

} // namespace XMP_PLUGIN
