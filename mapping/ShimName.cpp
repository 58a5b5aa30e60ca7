#include "mapping/ShimName.hpp"

#include <array>

namespace XMP_PLUGIN {

namespace {

struct KnownShim {
    std::string_view nameInFile;
    std::string_view plainName;
    bool placeholder;
};

constexpr std::array<KnownShim, 4> kKnownShims{{
    {"UK DPP SD", "UK DPP SD", false},
    {"UK DPP SD VLTO_PLACEHOLDER", "UK DPP SD", true},
    {"UK DPP HD", "UK DPP HD", false},
    {"UK DPP HD VLTO_PLACEHOLDER", "UK DPP HD", true},
}};

} // namespace

std::optional<ShimIdentity> ClassifyShimName(std::string_view shimName)
{
    for (const KnownShim& shim : kKnownShims) {
        if (shimName == shim.nameInFile)
            return ShimIdentity{std::string(shim.plainName), shim.placeholder};
    }
    return std::nullopt;
}

} // namespace XMP_PLUGIN
