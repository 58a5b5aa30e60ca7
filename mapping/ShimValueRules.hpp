#pragma once
// The rules of a file's shim that a stored value must keep beside its item's own rules: the
// AudioTrackLayout codes a UK DPP shim allows, its picture ratios, the AFD codes a shim allows
// or that a shim forbids the AFD. Only MUST rules refuse; a file's own values are not judged
// here (check does), only what a store changes.

#include "mapping/AS11ItemEdit.hpp"
#include "mapping/ShimProfile.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"

#include <optional>
#include <string>

namespace XMP_PLUGIN {

// Why the edit breaks a MUST rule of the profile: "UK DPP HD 1.1 allows ... (audio-track-layout,
// rules01:989)"; nothing when it keeps them. `code` is the AFD code for as11s:afd edits.
std::optional<std::string> BrokenShimValueRule(const ShimProfile& profile, const AS11ItemEdit& edit,
                                               std::optional<std::int64_t> afdCode);

// Refuses (XMP_Error kXMPErr_BadValue, as every refused value) the first edit that breaks a rule
// of a profile the file claims.
void CheckEditsAgainstShims(const MXF::SDK::Metadata::PartitionMetadata& metadata,
                            const std::vector<AS11ItemEdit>& edits);

} // namespace XMP_PLUGIN
