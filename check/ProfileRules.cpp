/*
 * Routes one profile rule to the function that judges it. Kinds that need the essence are split
 * off first and share one judge; the others go through a switch on the kind, which passes rule,
 * context and sink on untouched. Nothing is kept between calls, so the routing itself does not
 * depend on the order in which rules arrive. One kind is answered on the spot, because no judge
 * could decide it.
 */
#include "check/CheckRules.hpp"

#include "check/ProfileJudges.hpp"

namespace mxfxmp::check {

// A call ends in exactly one judge or in the one inline answer, since each case returns. What a
// judge finds is reported through the sink, so the caller gets no result to test.
void JudgeProfileRule(const XMP_PLUGIN::ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    using K = XMP_PLUGIN::ShimRuleKind;
    // Asked before the switch, so RuleNeedsEssence has the last word: a kind it claims goes to
    // JudgeFromEssence even where a case below names that kind.
    if (XMP_PLUGIN::RuleNeedsEssence(rule.kind)) {
        JudgeFromEssence(rule, c, sink);
        return;
    }
    switch (rule.kind) {
    case K::OperationalPattern: JudgeOperationalPattern(rule, c, sink); return;
    case K::ClosedCompleteHeader: JudgeClosedCompleteHeader(rule, c, sink); return;
    case K::RandomIndexPack: JudgeRandomIndexPack(rule, c, sink); return;
    case K::KAGSize: JudgeKAG(rule, c, sink); return;
    case K::GenericContainer: JudgeGenericContainer(rule, c, sink); return;
    case K::InternalEssence: JudgeInternalEssence(rule, c, sink); return;
    case K::FrameWrapping: JudgeFrameWrapping(rule, c, sink); return;
    case K::TrackMapping: JudgeTrackMapping(rule, c, sink); return;
    case K::FillerOnlyInData: JudgeFillerOnlyInData(rule, c, sink); return;
    case K::IndexStrategy: JudgeIndexStrategy(rule, c, sink); return;
    case K::HeaderFill: JudgeHeaderFill(rule, c, sink); return;
    case K::CoreFramework: JudgeCoreFramework(rule, c, sink); return;
    case K::UKDPPFramework: JudgeUKDPPFramework(rule, c, sink); return;
    case K::Segmentation: JudgeSegmentationTrack(rule, c, sink); return;
    case K::SpecificationIdentifiers: JudgeSpecificationIdentifiers(rule, c, sink); return;
    case K::ShimNameVersion: JudgeShimNameVersion(rule, c, sink); return;
    case K::AudioTrackLayout: JudgeAudioTrackLayout(rule, c, sink); return;
    case K::PictureRatio: JudgePictureRatio(rule, c, sink); return;
    case K::Document: JudgeDocument(rule, c, sink); return;
    case K::DocumentValid: JudgeDocumentValid(rule, c, sink); return;
    case K::PictureCoding: JudgePictureCoding(rule, c, sink); return;
    case K::PictureMapping: JudgePictureMapping(rule, c, sink); return;
    case K::PictureFormat: JudgePictureFormat(rule, c, sink); return;
    case K::PictureTracks: JudgePictureTracks(rule, c, sink); return;
    case K::PictureColour: JudgePictureColour(rule, c, sink); return;
    case K::ActiveFormat: JudgeActiveFormat(rule, c, sink); return;
    case K::NoActiveFormat: JudgeNoActiveFormat(rule, c, sink); return;
    case K::SoundCoding: JudgeSoundCoding(rule, c, sink); return;
    case K::SoundDepth: JudgeSoundDepth(rule, c, sink); return;
    case K::SoundRate: JudgeSoundRate(rule, c, sink); return;
    case K::SoundTracks: JudgeSoundTracks(rule, c, sink); return;
    case K::WaveMapping: JudgeWaveMapping(rule, c, sink); return;
    case K::ChannelCount: JudgeChannelCount(rule, c, sink); return;
    case K::LayoutChannels: JudgeLayoutChannels(rule, c, sink); return;
    case K::TrackNumbering: JudgeTrackNumbering(rule, c, sink); return;
    case K::ChannelAssignment: JudgeChannelAssignment(rule, c, sink); return;
    case K::ChannelLabels: JudgeChannelLabels(rule, c, sink); return;
    case K::DefaultLayout: JudgeDefaultLayout(rule, c, sink); return;
    case K::TimecodeTrack: JudgeTimecodeTrack(rule, c, sink); return;
    case K::TimecodeComponent: JudgeTimecodeComponent(rule, c, sink); return;
    case K::DropFrame: JudgeDropFrame(rule, c, sink); return;
    case K::NoClosedCaptions: JudgeNoClosedCaptions(rule, c, sink); return;
    case K::OptionalData: JudgeOptionalData(rule, c, sink); return;
    // Neither passed nor failed: the rule is entered as not judged, with the reason in words. No
    // fact is consulted, so the entry is the same for whatever file is checked.
    case K::NotInMetadata:
        sink.NotJudged("programme", "no byte of the file states it: it shows only in what the file sounds like");
        return;
    // Catches kinds without a case. Having a default also quiets the usual compiler warning about
    // enumerators a switch leaves out, so a newly added kind shows up here at run time and not in
    // the build.
    default: JudgeFromEssence(rule, c, sink); return;
    }
}

} // namespace mxfxmp::check
