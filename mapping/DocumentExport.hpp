#pragma once
// A packet's properties back into the embedded XML documents, in memory: each document the
// packet changes is rewritten in place, only where it changes (a text, an attribute, an element
// removed or added at the place its schema gives it, with the indentation of its neighbours);
// every other byte (declaration, comments, blanks, the writer's prefixes) stays. The result must
// be well-formed, fit a text-based set, keep every schema rule the old document kept, and read
// back as exactly what the packet gives; otherwise the store is refused before anything changes.

#include "mapping/AS11ItemEdit.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

#include <string>
#include <vector>

namespace XMP_PLUGIN {

struct DocumentRewrite {
    std::string before;
    std::string after;
    std::vector<AS11ItemChange> changes; // per element or attribute, in document order
};

// The new bytes of one document, or nothing when the packet leaves it as it is (the packet does
// not hold its top-level property, or holds exactly what the document says). Throws
// XMP_Error(kXMPErr_BadValue, "<property>: <value>: <why>") for a change it refuses.
std::optional<DocumentRewrite> RewriteDocument(std::string_view bytes, const SXMPMeta& packet);

// The item edits of every document of the header metadata the packet changes, with the changes
// they make. Throws as RewriteDocument does.
std::vector<AS11ItemEdit> PlanDocumentExport(const MXF::SDK::Metadata::PartitionMetadata& metadata,
                                             const SXMPMeta& packet, std::vector<AS11ItemChange>& changes);

} // namespace XMP_PLUGIN
