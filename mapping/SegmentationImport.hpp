#pragma once
// The file's parts into the packet: each segment of the material package's
// "AS_11_Segmentation" timeline track becomes a "Segmentation" marker on the packet's "Markers"
// track, its start and duration in ticks of the track's edit rate. A packet read from one file
// and stored into another thus carries the parts along, and stored back into its own file
// describes exactly the parts it has (the store then leaves them as they are).

#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/xmp/SXMPMeta.hpp"

namespace XMP_PLUGIN {

// Replaces the packet's segmentation markers with the file's parts. A file without a readable
// segmentation track (a component that is neither a part nor a filler, a part of no length, an
// edit rate that gives no whole tick count) leaves the packet's markers as they were, as an item
// the file lacks leaves its property. Markers of other types stay.
void ImportSegmentationMarkers(const MXF::SDK::Metadata::PartitionMetadataHandle& metadata, SXMPMeta& packet);

} // namespace XMP_PLUGIN
