#pragma once
// Copies a file's AS-11 core and UK DPP metadata, its shim name and its active format
// description into a packet. Only the file-to-packet direction lives here.

#include "mapping/AS11PropertyMap.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

#include <span>

namespace XMP_PLUGIN {

using PartitionMetadataHandle = MXF::SDK::Metadata::PartitionMetadataHandle;

// Both framework sets present, a shim this plug-in handles, and AS-11 version 1.1. A version
// element that cannot be read is not absorbed: the caller treats the file as not importable.
bool IsSupportedAS11File(PartitionMetadataHandle metadata);

// Fills the packet from the first core set, the first UK DPP set and the picture descriptor.
// A failing Text, Language or AudioLanguage entry ends the import with its failure, so a caller
// that keeps the packet text on failure gives all AS-11 properties or none; other entries that
// fail are skipped.
void ImportAS11Metadata(PartitionMetadataHandle metadata, SXMPMeta& packet);

// One list of entries from one framework set. A placeholder file imports only the entries
// marked for it.
void ImportAS11Set(const MXF::SDK::Metadata::MetadataSet& set, SXMPMeta& packet,
                   std::span<const AS11PropertyEntry> entries, bool placeholder);

} // namespace XMP_PLUGIN
