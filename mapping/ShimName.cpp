#include "mapping/ShimName.hpp"

#include "mapping/ShimClaims.hpp"

namespace XMP_PLUGIN {

std::optional<ShimIdentity> ClassifyShimName(std::string_view shimName)
{
    // The names are those of the profiles identified by ShimName, each also in its placeholder form.
    const auto named = ProfileOfShimName(shimName);
    if (!named)
        return std::nullopt;
    return ShimIdentity{std::string(named->profile->shimName), named->placeholder};
}

} // namespace XMP_PLUGIN
