/*
 * Tests pending item edits against the MUST rules of the shim profiles identified from the file's
 * metadata, and refuses the first one that breaks a rule. CheckEditsAgainstShims finds the
 * profiles and the file version once, decodes the AFD byte of an edit where there is one, and
 * hands both to BrokenShimValueRule for each profile. That function changes nothing: it returns
 * the text of the first broken rule, which then goes to RefuseValue.
 */
#include "mapping/ShimValueRules.hpp"

#include "mapping/AS11ItemRules.hpp"
#include "mapping/AS11PacketValue.hpp"
#include "mapping/ActiveFormat.hpp"
#include "mapping/ActiveFormatCoding.hpp"
#include "mapping/ShimClaims.hpp"

#include <algorithm>

namespace XMP_PLUGIN {

namespace {

namespace Types = MXF::SDK::Types;

std::string Why(const ShimProfile& profile, const ShimRule& rule)
{
    return std::string(profile.name) + ": " + std::string(rule.asks) + " (" + std::string(rule.id) + ", " +
           std::string(rule.block) + ")";
}

// An empty list holds nothing, so a caller for whom "no values" means "no restriction" has to test
// for that first, as the ActiveFormat case does.
bool Holds(std::span<const std::int64_t> values, std::int64_t value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

std::optional<std::string> BrokenShimValueRule(const ShimProfile& profile, const AS11ItemEdit& edit,
                                               std::optional<std::int64_t> afdCode)
{
    const std::string& property = edit.change.property;
    for (const ShimRule& rule : profile.rules) {
        if (rule.level != RuleLevel::Must) continue;
        switch (rule.kind) {
        case ShimRuleKind::AudioTrackLayout:
            if (property == "as11c:audioTrackLayout" && edit.value) {
                // A value stored as another type gives no layout and passes this rule; only a
                // UInt8 code is compared.
                const auto* layout = edit.value->getIf<Types::UInt8>();
                if (layout && !Holds(rule.parameters.values, layout->value())) return Why(profile, rule);
            }
            break;
        case ShimRuleKind::PictureRatio:
            if (property == "as11u:pictureRatio" && edit.value) {
                const auto* ratio = edit.value->getIf<Types::Rational>();
                if (!ratio) break;
                const auto& r = *ratio;
                // Compared as numbers: 32:18 is 16:9.
                const bool allowed = std::any_of(rule.parameters.ratios.begin(), rule.parameters.ratios.end(),
                                                 [&](const RatioSpec& s) {
                                                     // Cross-multiplied to avoid division: 32 * 9 and 16
                                                     // * 18 are both 288. Both products are widened to 64
                                                     // bits before multiplying.
                                                     return std::int64_t{r.numerator} * s.denominator ==
                                                            std::int64_t{s.numerator} * r.denominator;
                                                 });
                if (!allowed && r.denominator != 0) return Why(profile, rule);
            }
            break;
        case ShimRuleKind::ActiveFormat:
            if (property != "as11s:afd") break;
            // The rule without values asks the byte to be there; with values, one of those codes.
            if (!edit.value && rule.parameters.values.empty()) return Why(profile, rule);
            // Without a decoded code there is nothing to compare, so the edit passes here.
            if (edit.value && afdCode && !rule.parameters.values.empty() && !Holds(rule.parameters.values, *afdCode))
                return Why(profile, rule);
            break;
        case ShimRuleKind::NoActiveFormat:
            // Removing the item keeps this rule; only storing a value breaks it.
            if (property == "as11s:afd" && edit.value) return Why(profile, rule);
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

void CheckEditsAgainstShims(const MXF::SDK::Metadata::PartitionMetadata& metadata,
                            const std::vector<AS11ItemEdit>& edits)
{
    if (edits.empty()) return;
    // The profiles come from the metadata as passed in; the edits are not applied to it first.
    const auto profiles = IdentifyShimProfiles(metadata).Profiles();
    const FileVersion version = ReadFileVersion(metadata);
    for (const AS11ItemEdit& edit : edits) {
        std::optional<std::int64_t> afd;
        // The code depends on the file version, so it is decoded here, where the version is known.
        // It stays empty for other properties, for removals and for values that are not UInt8.
        if (edit.change.property == "as11s:afd" && edit.value)
            if (const auto* byte = edit.value->getIf<Types::UInt8>()) afd = DecodeActiveFormat(byte->value(), version);
        for (const ShimProfile* profile : profiles)
            if (const auto broken = BrokenShimValueRule(*profile, edit, afd))
                RefuseValue(edit.change.property, edit.change.after, *broken);
    }
}

} // namespace XMP_PLUGIN
