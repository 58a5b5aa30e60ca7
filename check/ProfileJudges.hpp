/*
 * Declares the judges with one shared signature, so JudgeProfileRule can pass its three arguments
 * on unchanged to whichever one the rule's kind selects. Rule and context come in as const and
 * nothing is returned, which leaves the sink as the way out for a verdict. Because the signatures
 * are alike, the compiler cannot notice a rule handed to the wrong judge; the pairing of kind and
 * function rests on the dispatcher's switch. JudgeFromEssence stands apart from the rest, as it
 * serves a whole group of kinds instead of a single one.
 */
#pragma once
// The judges of the profiles' rule kinds, by area. Each gives the verdicts of one rule of a profile
// over the facts; the rule's parameters say what the shim allows.

#include "check/CheckRules.hpp"

namespace mxfxmp::check {

using XMP_PLUGIN::ShimRule;

// MXF structure.
void JudgeOperationalPattern(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
// A new judge needs a declaration here and a case in JudgeProfileRule. Without the case the
// program still builds, but rules of that kind go to JudgeFromEssence.
void JudgeClosedCompleteHeader(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeRandomIndexPack(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
// Serves the kind KAGSize; function and kind differ in name here.
void JudgeKAG(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeGenericContainer(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeInternalEssence(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeFrameWrapping(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeTrackMapping(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeFillerOnlyInData(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeIndexStrategy(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeHeaderFill(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);

// Descriptive metadata.
void JudgeCoreFramework(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeUKDPPFramework(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
// Serves the kind Segmentation, again under a slightly different name.
void JudgeSegmentationTrack(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeSpecificationIdentifiers(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeShimNameVersion(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeAudioTrackLayout(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgePictureRatio(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeDocument(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
// Document and DocumentValid are separate kinds, and one dispatch runs one judge. Neither judge
// can count on the other having run for the same file.
void JudgeDocumentValid(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);

// Picture.
void JudgePictureCoding(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgePictureMapping(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgePictureFormat(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgePictureTracks(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgePictureColour(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeActiveFormat(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
// A kind of its own, not a parameter of ActiveFormat, so it is dispatched separately from
// JudgeActiveFormat.
void JudgeNoActiveFormat(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);

// Sound.
void JudgeSoundCoding(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeSoundDepth(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeSoundRate(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeSoundTracks(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeWaveMapping(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeChannelCount(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeLayoutChannels(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeTrackNumbering(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeChannelAssignment(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeChannelLabels(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeDefaultLayout(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);

// Timecode, captions and what no metadata states.
void JudgeTimecodeTrack(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeTimecodeComponent(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeDropFrame(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
void JudgeNoClosedCaptions(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);
// The kind NotInMetadata has no function in this list: the dispatcher answers it itself with a
// NotJudged entry in the sink.
void JudgeOptionalData(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);

// Rules only the essence (or the index table segments) can decide.
void JudgeFromEssence(const ShimRule& rule, const ProfileContext& c, FindingSink& sink);

} // namespace mxfxmp::check
