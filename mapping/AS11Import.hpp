#pragma once
// Copies a file's AS-11 core and UK DPP metadata, its shim name and its active format
// description into a packet. Only the file-to-packet direction lives here.

#include "mapping/AS11PropertyMap.hpp"
#include "mapping/EmbeddedDocuments.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

#include <span>
#include <string>
#include <vector>

namespace XMP_PLUGIN {

using PartitionMetadataHandle = MXF::SDK::Metadata::PartitionMetadataHandle;

// Whether the plug-in reads and maintains the file's AS-11 metadata: any file that carries what
// it maps, whatever its shim and version: the AS-11 core or UK DPP framework, an embedded AS-11
// XML document (the X shims), or the AS-11 segmentation track.
bool IsSupportedAS11File(PartitionMetadataHandle metadata);

// Fills the packet from the first core set, the first UK DPP set, the embedded XML documents and
// the picture descriptor. A failing Text, Language or AudioLanguage entry ends the import with
// its failure, so a caller that keeps the packet text on failure gives all AS-11 properties or
// none; other entries that fail are skipped. Gives the problems of documents that could not be
// read (the rest of the file is read all the same). Documents in generic streams are read
// through `streams`.
std::vector<std::string> ImportAS11Metadata(PartitionMetadataHandle metadata, SXMPMeta& packet,
                                            const StreamTextReader& streams = {});

// One list of entries from one framework set. A placeholder file imports only the entries
// marked for it.
void ImportAS11Set(const MXF::SDK::Metadata::MetadataSet& set, SXMPMeta& packet,
                   std::span<const AS11PropertyEntry> entries, bool placeholder);

} // namespace XMP_PLUGIN
