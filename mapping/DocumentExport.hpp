#pragma once
// A packet's properties back into the embedded XML documents, in memory: each document the
// packet changes is rewritten in place, only where it changes (a text, an attribute, an element
// removed or added at the place its schema gives it, with the indentation of its neighbours);
// every other byte (declaration, comments, blanks, the writer's prefixes) stays. The result must
// be well-formed, fit a text-based set, keep every schema rule the old document kept, and read
// back as exactly what the packet gives; otherwise the store is refused before anything changes.

#include "mapping/AS11ItemEdit.hpp"
#include "mapping/DocumentMap.hpp"
#include "mapping/EmbeddedDocuments.hpp"
#include "mapping/XmlDocument.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

#include <cstdint>
#include <optional>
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
// XMP_Error(kXMPErr_BadValue, "<property>: <value>: <why>") for a change it refuses, a document
// over `maxBytes` among them.
std::optional<DocumentRewrite> RewriteDocument(std::string_view bytes, const SXMPMeta& packet,
                                               std::size_t maxBytes = kMaxEmbeddedDocumentBytes);

// The summed duration of the parts a store lays out anew, in frames of the segmentation's rate.
struct RebuiltPartsDuration {
    std::int64_t frames = 0;
    std::int64_t rateNumerator = 0;
    std::int64_t rateDenominator = 1;
};

// A Programmes_DM's Total_Programme_Duration as the parts give it, in the packet, when the
// document holds that element (the UK DPP item follows the parts the same way). Its text keeps
// the document's counting: drop-frame when it was written with ";" at a rate of 30 or 60, hours of
// one digit when it had one.
void FollowPartsDuration(const XmlDocument& document, const DocumentMap& map, const RebuiltPartsDuration& parts,
                         SXMPMeta& packet);

// The item edits of every document of the header metadata the packet changes, with the changes
// they make. `parts`: the segmentation is rebuilt with that duration. Throws as RewriteDocument
// does; a change to a document in a generic stream partition (read through `streams`) is refused
// with XMP_Error(kXMPErr_BadValue): only the header metadata is rewritten in place, and the
// stream's partition cannot grow or shrink without moving what follows it.
std::vector<AS11ItemEdit> PlanDocumentExport(const MXF::SDK::Metadata::PartitionMetadata& metadata,
                                             const SXMPMeta& packet, std::vector<AS11ItemChange>& changes,
                                             const std::optional<RebuiltPartsDuration>& parts = std::nullopt,
                                             const StreamTextReader& streams = {});

} // namespace XMP_PLUGIN
