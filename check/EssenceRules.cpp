// Rules only the essence (or the index table segments) can decide. A check reads neither unless
// asked (--deep): without it these rules are NOT JUDGED, neither PASS nor FAIL.

#include "check/ProfileJudges.hpp"
#include "check/RuleSupport.hpp"

namespace mxfxmp::check {

void JudgeFromEssence(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    using K = XMP_PLUGIN::ShimRuleKind;
    // The stereo-on-four-channels exception applies only to such a file.
    if (rule.kind == K::SilentChannels) {
        const MetadataCopyFacts* copy = CoreCopy(c.facts);
        const auto layout = copy ? IntegerOf(FindItem(copy->core, "AudioTrackLayout")) : std::nullopt;
        std::uint64_t channels = 0;
        for (const SoundFacts& s : c.facts.essence.sound)
            channels += s.channelCount.value_or(0);
        if (layout != 3 || channels != 4)
            return;
    }
    const bool picture = rule.kind != K::SilentChannels && rule.kind != K::IndexCoversEssence;
    if (picture && !c.facts.essence.picture)
        return;
    if (!c.deep) {
        sink.NotJudged(rule.kind == K::IndexCoversEssence ? "index table" : picture ? "picture essence" : "sound essence",
                       rule.kind == K::IndexCoversEssence ? "needs the index table segments: check with --deep"
                                                          : "needs the essence: check with --deep");
        return;
    }
    sink.NotJudged(picture ? "picture essence" : "essence", "not judged by this version of the checker, even with --deep");
}

} // namespace mxfxmp::check
