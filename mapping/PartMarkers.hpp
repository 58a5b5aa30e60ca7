#pragma once
// Where a packet carries the programme's parts: markers of this type on the track of this name,
// as read gives them and as set, write and --from take them.

namespace XMP_PLUGIN {

inline constexpr const char* kMarkersTrackName = "Markers";
inline constexpr const char* kSegmentationMarkerType = "Segmentation";

} // namespace XMP_PLUGIN
