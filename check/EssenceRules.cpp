// Rules only the essence (or the index table segments) can decide. A check reads neither unless
// asked (--deep): without it these rules are NOT JUDGED, neither PASS nor FAIL.

#include "check/ItemValues.hpp"
#include "check/ProfileJudges.hpp"
#include "check/RuleSupport.hpp"

#include <algorithm>
#include <cmath>

namespace mxfxmp::check {

namespace {

using K = XMP_PLUGIN::ShimRuleKind;

// A track with no known channel count adds nothing, so four mono tracks with one count missing
// give 3 and do not meet the four-channel condition in JudgeFromEssence.
std::uint64_t TotalChannels(const FileFacts& facts)
{
    std::uint64_t n = 0;
    for (const SoundFacts& s : facts.essence.sound)
        n += s.channelCount.value_or(0);
    return n;
}

// Frames per second of the programme, from the picture track's edit rate.
std::optional<double> FramesPerSecond(const FileFacts& facts)
{
    // A missing rate, or one with a zero or negative term, gives no value, and the GOP and bit
    // rate rules then answer NOT JUDGED. A rate of 30000/1001 gives about 29.97.
    const auto& r = facts.timeline.editRate;
    if (!r || r->numerator <= 0 || r->denominator <= 0)
        return std::nullopt;
    return static_cast<double>(r->numerator) / r->denominator;
}

// Passes on a single constant-size segment that reaches far enough, or else on segments that
// together run from edit unit 0 to the last frame without a gap.
void JudgeIndexCoverage(const FileFacts& facts, const EssenceScanFacts& scan, FindingSink& sink)
{
    // The timeline's duration is the count to reach. Without one, the number of picture elements
    // the scan met takes its place.
    const std::uint64_t frames = facts.timeline.duration ? static_cast<std::uint64_t>(*facts.timeline.duration)
                                                         : scan.pictures.size();
    if (scan.index.empty()) {
        sink.Broken("index table", "no index table segment", "the index table indexes every edit unit");
        return;
    }
    // A constant-size index covers every edit unit it does not end before.
    for (const IndexSegmentFacts& s : scan.index)
        if (s.editUnitByteCount > 0 && s.start == 0 && (s.duration == 0 || static_cast<std::uint64_t>(s.duration) >= frames)) {
            // A constant-size segment with duration 0 is taken as open-ended, so it covers any
            // number of frames. One with a duration must reach the frame count by itself,
            // otherwise it only counts as a span below.
            sink.Pass("index table", Counted(frames, "edit unit", "edit units") + ", constant size");
            return;
        }
    // Segments may come in any order and may be repeated, so they become start and end pairs
    // sorted by start. Those without a positive duration give no span.
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    for (const IndexSegmentFacts& s : scan.index)
        if (s.duration > 0)
            spans.emplace_back(s.start, s.start + s.duration);
    std::sort(spans.begin(), spans.end());
    std::int64_t covered = 0;
    // The end of the unbroken run from edit unit 0 is kept in covered. Spans 0 to 250 and 250 to
    // 500 take it to 500, but 0 to 250 and 260 to 500 leave it at 250: after a gap no later span
    // can help, because starts only grow. Taking the maximum lets overlapping and repeated spans
    // through without moving the end back.
    for (const auto& [from, to] : spans) {
        if (from > covered)
            break;
        covered = std::max(covered, to);
    }
    const std::string value = Counted(scan.index.size(), "segment", "segments") + " to edit unit " + std::to_string(covered);
    if (static_cast<std::uint64_t>(covered) >= frames)
        sink.Pass("index table", value);
    else
        sink.Broken("index table", value, "the index table indexes every edit unit: " + std::to_string(frames) + " of them");
}

// Works from the per-track flags of the scan, which holds one for each track it was asked to test
// and found an element of. That only answers the rule when each sound track carries one channel.
void JudgeSilence(const FileFacts& facts, const EssenceScanFacts& scan, FindingSink& sink)
{
    // The check for an empty list is needed because all_of is true for no tracks at all. A track
    // with an unknown channel count makes the layout not mono.
    const bool mono = !facts.essence.sound.empty() &&
                      std::all_of(facts.essence.sound.begin(), facts.essence.sound.end(),
                                  [](const SoundFacts& s) { return s.channelCount.value_or(0) == 1; });
    if (!mono) {
        sink.NotJudged("sound essence", "silence inside an AES3 element is not judged by this version of the checker");
        return;
    }
    // Two channels have to be silent, so fewer than two tested tracks means that at least one had
    // no element in the essence. That breaks the rule and is not taken as silence.
    if (scan.soundSilent.size() < 2) {
        sink.Broken("channels 3 and 4", "no sound elements",
                    "digital silence in the essence; MXF Filler does not stand in for it");
        return;
    }
    bool silent = true;
    for (const auto& [track, quiet] : scan.soundSilent)
        silent = silent && quiet;
    if (silent)
        sink.Pass("channels 3 and 4", "digital silence");
    else
        sink.Broken("channels 3 and 4", "not silent", "channels 3 and 4 digital silence for a stereo layout on four channels");
}

// Judges in two stages: rules on frames, GOPs, rates and filler use the facts of each picture, the
// others use the one sequence parameter set the scan kept.
void JudgeAVC(const ShimRule& rule, const FileFacts& facts, const EssenceScanFacts& scan, FindingSink& sink)
{
    const auto& pictures = scan.pictures;
    // One frame recognised as AVC is enough to go on. From here on pictures is not empty, which
    // the mean rate's division relies on.
    const bool avc = !pictures.empty() && std::any_of(pictures.begin(), pictures.end(), [](const PictureFrameFacts& f) { return f.avc; });
    if (!avc) {
        sink.NotJudged("picture essence", pictures.empty() ? "no picture elements" : "the picture essence is no AVC byte stream");
        return;
    }
    const auto fps = FramesPerSecond(facts);
    const auto& p = rule.parameters;
    switch (rule.kind) {
    case K::AVCParameterSets: {
        std::size_t missing = 0, first = 0;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            // A minimum of 1 asks for the parameter sets after the delimiter in each frame. With
            // another value only a frame that starts a GOP has to carry them, and the rest pass.
            const bool ok = p.minimum == 1 ? pictures[i].parametersAfterDelimiter
                                           : !pictures[i].gopStart || pictures[i].parameterSets;
            if (!ok && missing++ == 0)
                first = i;
        }
        if (missing == 0)
            sink.Pass("picture essence", Counted(pictures.size(), "frame", "frames"));
        else
            sink.Broken("picture essence", Counted(missing, "frame", "frames") + " without, the first frame " + std::to_string(first),
                        std::string(rule.asks));
        return;
    }
    case K::AVCGOP: {
        // The run restarts at 1 on a frame that starts a GOP, so starts at frames 0, 12 and 30
        // give runs of 12 and 18 before the last one. Frames ahead of the first start count as a
        // run too, and the last run needs no closing start.
        std::size_t longest = 0, current = 0;
        for (const PictureFrameFacts& f : pictures) {
            current = f.gopStart ? 1 : current + 1;
            longest = std::max(longest, current);
        }
        // The maximum is in seconds and is rounded up to whole frames: 1 second at 29.97 frames
        // per second allows 30. The 0 for an unknown rate is never compared, because that case is
        // answered first.
        const double limit = fps ? std::ceil(*fps * static_cast<double>(p.maximum)) : 0;
        const std::string value = "longest GOP " + Counted(longest, "frame", "frames");
        if (!fps)
            sink.NotJudged("picture essence", "the frame rate is not known");
        else if (static_cast<double>(longest) <= limit)
            sink.Pass("picture essence", value);
        else
            sink.Broken("picture essence", value, std::string(rule.asks) + ": " + std::to_string(static_cast<long long>(limit)) + " frames");
        return;
    }
    case K::AVCPeakRate:
    case K::AVCMeanRate: {
        if (!fps) {
            sink.NotJudged("picture essence", "the frame rate is not known");
            return;
        }
        // A second is the frame rate rounded to whole frames, 30 for 29.97, and at least one
        // frame.
        const auto window = static_cast<std::size_t>(std::max(1.0, std::round(*fps)));
        std::uint64_t sum = 0, peak = 0, total = 0;
        // Keeps a sliding sum of the last window frames. With a window of 25, frame 25 is added
        // and frame 0 then taken off. Adding first keeps the unsigned sum from going below zero,
        // and a programme shorter than the window is judged by its whole sum.
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            sum += pictures[i].bytes;
            total += pictures[i].bytes;
            if (i >= window)
                sum -= pictures[i - window].bytes;
            peak = std::max(peak, sum);
        }
        // The peak is the bits of the fullest window. The mean spreads the total over the running
        // time: 1000 frames of 250000 bytes at 25 frames per second give 50000000 bits per second.
        const double bits = rule.kind == K::AVCPeakRate
                                ? static_cast<double>(peak) * 8
                                : static_cast<double>(total) * 8 * *fps / static_cast<double>(pictures.size());
        const std::string value = std::to_string(static_cast<long long>(bits)) + (rule.kind == K::AVCPeakRate ? " bits in a second" : " bits per second");
        if (bits <= static_cast<double>(p.maximum))
            sink.Pass("picture essence", value);
        else
            sink.Broken("picture essence", value, std::string(rule.asks));
        return;
    }
    case K::AVCPadding: {
        const auto padded = std::count_if(pictures.begin(), pictures.end(), [](const PictureFrameFacts& f) { return f.padding; });
        if (padded == 0)
            sink.Pass("picture essence", "no filler data");
        else
            sink.Broken("picture essence", Counted(static_cast<std::size_t>(padded), "frame", "frames") + " with filler data",
                        std::string(rule.asks));
        return;
    }
    default: break;
    }
    // The rest read the sequence parameter set.
    if (!scan.sequence) {
        // Without a decoded set the rule counts as broken, not as NOT JUDGED. Past this point the
        // set can be read freely.
        sink.Broken("sequence parameter set", "none that decodes", std::string(rule.asks));
        return;
    }
    const AVCSequenceFacts& s = *scan.sequence;
    switch (rule.kind) {
    case K::AVCLevel:
        if (s.level <= p.maximum)
            sink.Pass("sequence parameter set", "level_idc " + std::to_string(s.level));
        else
            sink.Broken("sequence parameter set", "level_idc " + std::to_string(s.level), std::string(rule.asks));
        return;
    case K::AVCVUISignal:
        // Both the signal type and the colour description must be present, and the range must not
        // be full. The message names the first condition that fails, in that order.
        if (s.vui && s.videoSignalType && s.colourDescription && !s.fullRange)
            sink.Pass("VUI", "colour description, narrow range");
        else
            sink.Broken("VUI", !s.vui ? "no VUI" : !s.videoSignalType || !s.colourDescription ? "no colour description" : "full range",
                        std::string(rule.asks));
        return;
    case K::AVCVUITiming:
        if (s.vui && s.timingInfo && s.fixedFrameRate)
            sink.Pass("VUI", "timing information, fixed frame rate");
        else
            sink.Broken("VUI", !s.vui ? "no VUI" : !s.timingInfo ? "no timing information" : "fixed_frame_rate_flag 0",
                        std::string(rule.asks));
        return;
    default:
        sink.NotJudged("picture essence", "not judged by this version of the checker");
        return;
    }
}

} // namespace

// Settles first whether the rule applies, then whether the essence was read, and only then judges.
// A rule that does not apply therefore stays silent even without --deep.
void JudgeFromEssence(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    // The stereo-on-four-channels exception applies only to such a file.
    if (rule.kind == K::SilentChannels) {
        const MetadataCopyFacts* copy = CoreCopy(c.facts);
        // A missing metadata copy or layout item leaves this empty, which differs from 3, so the
        // rule gives no verdict.
        const auto layout = copy ? IntegerOf(FindItem(copy->core, "AudioTrackLayout")) : std::nullopt;
        if (layout != 3 || TotalChannels(c.facts) != 4)
            return;
    }
    // Any kind other than these two is a picture rule and is dropped for a file without picture
    // essence.
    const bool picture = rule.kind != K::SilentChannels && rule.kind != K::IndexCoversEssence;
    if (picture && !c.facts.essence.picture)
        return;
    if (!c.deep || !c.facts.scan) {
        sink.NotJudged(rule.kind == K::IndexCoversEssence ? "index table" : picture ? "picture essence" : "sound essence",
                       rule.kind == K::IndexCoversEssence ? "needs the index table segments: check with --deep"
                                                          : "needs the essence: check with --deep");
        return;
    }
    const EssenceScanFacts& scan = *c.facts.scan;
    // The warning does not end the judging: the verdict after it rests on what was read before the
    // error, and each rule that gets this far repeats the warning.
    if (!scan.error.empty())
        sink.Report(Verdict::Warn, "essence", "", "the essence could not be read to its end: " + scan.error);
    if (rule.kind == K::IndexCoversEssence)
        JudgeIndexCoverage(c.facts, scan, sink);
    else if (rule.kind == K::SilentChannels)
        JudgeSilence(c.facts, scan, sink);
    else
        JudgeAVC(rule, c.facts, scan, sink);
}

} // namespace mxfxmp::check
