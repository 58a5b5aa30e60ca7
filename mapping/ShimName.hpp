#pragma once
// The AS-11 shim names this plug-in handles: the UK DPP SD and HD shims and their placeholder
// forms, which mark files whose programme metadata has not been filled in yet.

#include <optional>
#include <string>
#include <string_view>

namespace XMP_PLUGIN {

struct ShimIdentity {
    std::string plainName; // "UK DPP SD" or "UK DPP HD"
    bool placeholder = false;
};

// Whole, case-sensitive comparison: "UK DPP HD " or "uk dpp hd" is not recognised.
std::optional<ShimIdentity> ClassifyShimName(std::string_view shimName);

} // namespace XMP_PLUGIN
