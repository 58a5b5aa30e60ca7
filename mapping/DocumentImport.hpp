#pragma once
// Embedded XML documents into a packet: each document as one top-level property, structured as
// its map says (DocumentMap.hpp), replacing whatever the packet held under that property.

#include "mapping/DocumentAliases.hpp"
#include "mapping/DocumentMap.hpp"
#include "mapping/EmbeddedDocuments.hpp"
#include "mapping/XmlDocument.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace XMP_PLUGIN {

// Writes one parsed document into the packet.
void ImportDocument(const XmlDocument& document, const DocumentMap& map, SXMPMeta& packet);

// A document of the file that is read into XMP (UTF-8 XML in the header metadata), parsed.
struct LoadedDocument {
    EmbeddedDocument embedded;
    std::variant<XmlDocument, XmlParseError> parsed;
    // Why it is not read, for the read's warning ("... is not well-formed XML: ..."); empty when
    // it is.
    std::string problem;
};

// What the text object holds, in a few words: "the XML document on DM track 9001 (namespace)",
// with the segment's place when the track carries several.
std::string DocumentLabel(const EmbeddedDocument& document);

// Every XML document of the material package; a document in a generic stream partition is read
// through `streams` (its bytes then in `embedded.bytes`). Documents that cannot be read are there
// with their problem: not well-formed, UTF-16 (which is not read), a generic stream that cannot
// be read (or no `streams`), a second document with the root of an earlier one.
std::vector<LoadedDocument> LoadEmbeddedDocuments(const MXF::SDK::Metadata::PartitionMetadata& metadata,
                                                  const StreamTextReader& streams = {});

// Which AS-11 frameworks the header metadata carries.
FrameworksPresent FrameworksOf(const MXF::SDK::Metadata::PartitionMetadata& metadata);

// Reads every readable document into the packet, with the UK DPP properties it stands in for
// (DocumentAliases.hpp); the problems of the others, in file order.
std::vector<std::string> ImportEmbeddedDocuments(const MXF::SDK::Metadata::PartitionMetadata& metadata,
                                                 SXMPMeta& packet, const StreamTextReader& streams = {});

} // namespace XMP_PLUGIN
