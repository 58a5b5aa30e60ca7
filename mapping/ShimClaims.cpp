/*
 * Gathers what the header metadata says about its shim, then compares it with the profile table.
 * ReadShimClaims collects framework presence, the ShimName, its version and the Preface labels;
 * IdentifyShimProfiles turns those into one match per profile that the name or the labels support.
 * The queries on the result work from those matches and the as11 flag alone. Matches hold pointers
 * to the table's profiles, not copies.
 */
#include "mapping/ShimClaims.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/Metadata/Structural/Structural.hpp"
#include "sdk/mxf/Utils/StringConversion.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/SegmentationMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"

#include <algorithm>

namespace XMP_PLUGIN {

namespace {

namespace SDK = MXF::SDK;
namespace Types = SDK::Types;
using SDK::Metadata::AS11::CoreMetadataKeys;
using SDK::Metadata::AS11::SegmentationMetadataKeys;
using SDK::Metadata::AS11::UKDPPMetadataKeys;

// The AS-11 specification labels all sit below this node (0d.01.08.01).
bool IsAS11SpecificationLabel(const UniversalLabel& label)
{
    // Bytes are counted from 0, and those after the eleventh are ignored, so any label beneath the
    // node passes.
    return label.isSMPTE() && label[8] == 0x0d && label[9] == 0x01 && label[10] == 0x08 && label[11] == 0x01;
}

// A null set, an absent item and an SDK decoding error all give nothing, so callers need not test
// the set first. They dereference getIf unchecked, so the kind requested must correspond to the
// type they then ask for.
std::optional<Types::Value> Decoded(const SDK::Metadata::MetadataSet* set, const UniversalLabel& label,
                                    Types::ValueKind kind)
{
    const auto* element = set ? set->findElement(label) : nullptr;
    if (!element)
        return std::nullopt;
    try {
        return element->valueAs(kind);
    } catch (const SDK::Exceptions::BaseException&) {
        return std::nullopt;
    }
}

} // namespace

ShimClaims ReadShimClaims(const SDK::Metadata::PartitionMetadata& metadata)
{
    ShimClaims claims;
    const auto* core = metadata.findFirst(CoreMetadataKeys::as11coreFramework);
    claims.coreFramework = core != nullptr;
    claims.ukdppFramework = metadata.findFirst(UKDPPMetadataKeys::ukdpp_framework) != nullptr;
    claims.segmentationFramework = metadata.findFirst(SegmentationMetadataKeys::as11_segmentation_framework) != nullptr;
    if (const auto name = Decoded(core, CoreMetadataKeys::as_11_shim_name, Types::ValueKind::kUTF16String))
        claims.shimName = SDK::Utils::Utf16ToUtf8(name->getIf<Types::UTF16String>()->value());
    if (const auto version = Decoded(core, CoreMetadataKeys::as_11_version_name, Types::ValueKind::kVersionType))
        claims.shimVersion = *version->getIf<Types::VersionType>();
    const SDK::Metadata::Structural::Preface preface = SDK::Metadata::Structural::findPreface(metadata);
    if (const auto labels = Decoded(preface.set(), kSpecificationIdentifiersItem, Types::ValueKind::kBatch)) {
        const auto& batch = *labels->getIf<Types::Batch>();
        // Elements of another size cannot be read as labels, so such a batch contributes none.
        if (batch.elementSize() == UniversalLabel::kSize)
            for (std::size_t i = 0; i < batch.count(); ++i)
                claims.specificationLabels.push_back(UniversalLabel::FromBytes(batch.element(i)));
    }
    // Computed last because it needs the labels: one AS-11 label is enough even when no framework
    // set is present.
    claims.as11 = claims.coreFramework || claims.ukdppFramework || claims.segmentationFramework ||
                  std::any_of(claims.specificationLabels.begin(), claims.specificationLabels.end(),
                              IsAS11SpecificationLabel);
    return claims;
}

std::optional<NamedShim> ProfileOfShimName(std::string_view shimName)
{
    for (const ShimProfile& profile : ShimProfiles()) {
        if (!profile.IdentifiedByShimName())
            continue;
        if (shimName == profile.shimName)
            return NamedShim{&profile, false};
        // The name must be exactly the profile's name followed by the suffix; text before, between
        // or after them makes the comparison fail.
        if (shimName.size() == profile.shimName.size() + kPlaceholderShimSuffix.size() &&
            shimName.substr(0, profile.shimName.size()) == profile.shimName &&
            shimName.substr(profile.shimName.size()) == kPlaceholderShimSuffix)
            return NamedShim{&profile, true};
    }
    return std::nullopt;
}

// Name and labels are tested independently, so a file whose ShimName fits one profile and whose
// labels fit another gets two matches. A wrong or missing version does not prevent a name match;
// it only leaves versionMatches false.
ShimIdentification IdentifyShimProfiles(const ShimClaims& claims)
{
    ShimIdentification id;
    id.as11 = claims.as11;
    const std::optional<NamedShim> named = claims.shimName ? ProfileOfShimName(*claims.shimName) : std::nullopt;
    for (const ShimProfile& profile : ShimProfiles()) {
        ShimMatch match;
        match.profile = &profile;
        // Compares addresses, so ShimProfiles() has to yield the same profile objects on every
        // call.
        if (named && named->profile == &profile) {
            match.byShimName = true;
            match.placeholder = named->placeholder;
            match.versionMatches = claims.shimVersion && claims.shimVersion->major == profile.versionMajor &&
                                   claims.shimVersion->minor == profile.versionMinor;
        }
        // all_of is true for an empty range, so without the emptiness test a profile that lists no
        // labels would match every file. Extra labels in the file do no harm, but one missing
        // label out of several fails the profile.
        match.byLabels = !profile.specificationLabels.empty() &&
                         std::all_of(profile.specificationLabels.begin(), profile.specificationLabels.end(),
                                     [&](const UniversalLabel& wanted) {
                                         return std::find(claims.specificationLabels.begin(),
                                                          claims.specificationLabels.end(),
                                                          wanted) != claims.specificationLabels.end();
                                     });
        if (match.byShimName || match.byLabels)
            id.matches.push_back(match);
    }
    return id;
}

ShimIdentification IdentifyShimProfiles(const SDK::Metadata::PartitionMetadata& metadata)
{
    return IdentifyShimProfiles(ReadShimClaims(metadata));
}

std::vector<const ShimProfile*> ShimIdentification::Profiles() const
{
    std::vector<const ShimProfile*> out;
    for (const ShimMatch& m : matches)
        out.push_back(m.profile);
    // The fallback stands in only when nothing matched; it is never listed beside a real match.
    if (out.empty() && as11)
        out.push_back(&ShimProfileOf(ShimProfileId::AS11Unknown));
    return out;
}

// Non-null exactly when Profiles() would return one entry. Null covers both several matches and a
// file without AS-11 metadata; Disagrees() tells them apart.
const ShimProfile* ShimIdentification::Single() const
{
    if (matches.size() == 1)
        return matches.front().profile;
    if (matches.empty() && as11)
        return &ShimProfileOf(ShimProfileId::AS11Unknown);
    return nullptr;
}

// Searches the matches alone, so the fallback profile added by Profiles() is not found through it.
// The pointer leads into the matches vector and is valid only while this object lives and that
// vector is unchanged.
const ShimMatch* ShimIdentification::MatchOf(ShimProfileId id) const
{
    for (const ShimMatch& m : matches)
        if (m.profile->id == id)
            return &m;
    return nullptr;
}

} // namespace XMP_PLUGIN
