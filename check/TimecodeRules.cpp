// The timecode a shim asks for (one timecode track in the material package, one component, its
// base and rate, drop frame only where it belongs), and what it says of captions and ancillary data.

#include "check/ItemValues.hpp"
#include "check/ProfileJudges.hpp"
#include "check/RuleSupport.hpp"

#include <algorithm>

namespace mxfxmp::check {

namespace {

// The pointers lead into `facts`, so they are valid only while it lives. A missing material
// package gives an empty list, the same as a package with no timecode track.
std::vector<const TrackFacts*> TimecodeTracks(const FileFacts& facts)
{
    std::vector<const TrackFacts*> out;
    if (const PackageFacts* material = facts.MaterialPackage())
        for (const TrackFacts& t : material->tracks)
            if (t.kind == TrackKind::Timecode)
                out.push_back(&t);
    return out;
}

// The first picture track in the package's order, or null when the package or such a track is
// absent, so the caller must test it.
const TrackFacts* PictureTrack(const FileFacts& facts)
{
    if (const PackageFacts* material = facts.MaterialPackage())
        for (const TrackFacts& t : material->tracks)
            if (t.kind == TrackKind::Picture)
                return &t;
    return nullptr;
}

// The edit rate rounded to whole frames per second, as a timecode base is.
std::optional<std::int64_t> RoundedRate(const std::optional<Rational>& rate)
{
    // A zero or negative term gives no rate at all, which also keeps the division below from
    // dividing by zero.
    if (!rate || rate->numerator <= 0 || rate->denominator <= 0)
        return std::nullopt;
    // Adding half the denominator makes the integer division round to the nearest: 30000/1001
    // gives 30500 / 1001 = 30, and 25/1 gives 25.
    return (std::int64_t{rate->numerator} + rate->denominator / 2) / rate->denominator;
}

std::string TrackName(const TrackFacts& t)
{
    return "timecode track" + (t.trackID ? " " + std::to_string(*t.trackID) : std::string());
}

} // namespace

// Without a material package there is no finding at all, neither pass nor break. Otherwise any
// count but one is broken, zero included.
void JudgeTimecodeTrack(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    if (!c.facts.MaterialPackage())
        return;
    const std::size_t n = TimecodeTracks(c.facts).size();
    if (n == 1)
        sink.Pass("material package", "1 timecode track");
    else
        sink.Broken("material package", Counted(n, "timecode track", "timecode tracks"),
                    "exactly one timecode track in the material package");
}

// The checks run one after another and each reports its own break, so one track can get several
// findings; the pass comes only when none of them broke.
void JudgeTimecodeComponent(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const auto tracks = TimecodeTracks(c.facts);
    if (tracks.size() != 1)
        return; // timecode-track says so
    const TrackFacts& t = *tracks.front();
    bool broken = false;
    const auto count = std::count_if(t.components.begin(), t.components.end(), [](const ComponentFacts& x) { return x.timecode; });
    // Both counts matter: a timecode component beside another kind of component gives a count of 1
    // but a size of 2, and is broken.
    if (count != 1 || t.components.size() != 1) {
        sink.Broken(TrackName(t), Counted(t.components.size(), "component", "components"), "exactly one timecode component");
        broken = true;
    }
    const TrackFacts* picture = PictureTrack(c.facts);
    // Compared only when both rates are known; a missing rate is not reported here.
    if (picture && picture->editRate && t.editRate && !(*picture->editRate == *t.editRate)) {
        sink.Broken(TrackName(t), "edit rate " + FormatRational(*t.editRate),
                    "the picture track's edit rate " + FormatRational(*picture->editRate));
        broken = true;
    }
    // The track's own edit rate comes first, the timeline's stands in when it has none. With no
    // usable rate the base check below is skipped.
    const auto rounded = RoundedRate(t.editRate ? t.editRate : c.facts.timeline.editRate);
    for (const ComponentFacts& tc : t.components) {
        if (!tc.timecode || !rounded)
            continue;
        // An absent base is broken just as a wrong one is: at 25/1 both a base of 24 and no base
        // are reported against 25.
        if (!tc.roundedBase || *tc.roundedBase != *rounded) {
            sink.Broken(TrackName(t), "RoundedTimecodeBase " + (tc.roundedBase ? std::to_string(*tc.roundedBase) : std::string("absent")),
                        "the edit rate rounded: " + std::to_string(*rounded));
            broken = true;
        }
    }
    if (!broken)
        sink.Pass(TrackName(t), "base " + std::to_string(rounded.value_or(0)) +
                                    (t.editRate ? " at " + FormatRational(*t.editRate) : std::string()));
}

// Looks through every timecode track, so it still judges when there is more than one. When no
// timecode component states its drop-frame flag, there is no finding.
void JudgeDropFrame(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const auto tracks = TimecodeTracks(c.facts);
    bool any = false, broken = false;
    for (const TrackFacts* t : tracks) {
        const std::optional<Rational> rate = t->editRate ? t->editRate : c.facts.timeline.editRate;
        for (const ComponentFacts& tc : t->components) {
            // A flag that is not stated is passed over, not read as non-drop frame.
            if (!tc.timecode || !tc.dropFrame)
                continue;
            any = true;
            // The rate and the base must fit together: 30000/1001 with base 60 does not count. An
            // absent base compares unequal to both numbers, so it does not count either.
            const bool ntsc = rate && rate->denominator == 1001 &&
                              ((rate->numerator == 30000 && tc.roundedBase == 30) || (rate->numerator == 60000 && tc.roundedBase == 60));
            // Only a set flag can break the rule; non-drop frame is accepted at any rate, the two
            // NTSC ones included.
            if (*tc.dropFrame && !ntsc) {
                sink.Broken(TrackName(*t), "drop frame at " + (rate ? FormatRational(*rate) : std::string("?")),
                            "drop frame only at 30000/1001 (base 30) and 60000/1001 (base 60)");
                broken = true;
            }
        }
    }
    if (any && !broken)
        sink.Pass("timecode", c.facts.timeline.dropFrame ? "drop frame" : "non-drop frame");
}

// Ends in one of four ways: a pass with no data tracks, not judged without a deep scan, broken on
// the first caption packets counted, or a pass that states how many packets were looked at.
void JudgeNoClosedCaptions(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const EssenceFacts& e = c.facts.essence;
    if (e.dataTracks == 0 && e.data.empty()) {
        sink.Pass("data tracks", "none", "no track that could carry closed captions");
        return;
    }
    // The track count and the list of data essence may differ, so the larger of the two is
    // reported.
    const std::string tracks = Counted(std::max<std::size_t>(e.dataTracks, e.data.size()), "data track", "data tracks");
    if (!c.deep || !c.facts.scan) {
        sink.NotJudged("data tracks", tracks + ": whether they carry closed captions shows only in their ancillary data "
                                               "packets: check with --deep");
        return;
    }
    // Caption distribution packets (ST 334-1: DID 61h; SDID 01h CEA-708, 02h CEA-608).
    std::uint64_t captions = 0, packets = 0;
    // The key is the pair of DID and SDID, the value the number of such packets. All are summed
    // for the pass text; only the caption pairs decide the result.
    for (const auto& [id, n] : c.facts.scan->ancPackets) {
        packets += n;
        if (id.first == 0x61 && (id.second == 0x01 || id.second == 0x02))
            captions += n;
    }
    if (captions > 0)
        sink.Broken("ancillary data", Counted(captions, "caption distribution packet", "caption distribution packets") +
                                          " (DID 61h)",
                    "no closed captions in the file");
    else
        sink.Pass("ancillary data", tracks + ", " + Counted(packets, "packet", "packets") + ", none of them captions");
}

// Gives only a note, in the rule's own words, and nothing when there are no data tracks; it cannot
// pass or break.
void JudgeOptionalData(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const EssenceFacts& e = c.facts.essence;
    if (e.dataTracks == 0 && e.data.empty())
        return;
    sink.Note("data tracks", Counted(std::max<std::size_t>(e.dataTracks, e.data.size()), "data track", "data tracks"),
              std::string(rule.asks) + "; their packets are not judged");
}

} // namespace mxfxmp::check
