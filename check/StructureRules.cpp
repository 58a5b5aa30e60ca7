// The MXF structure a shim asks for: operational pattern, partitions, KAG, random index pack,
// generic container and wrapping, track mapping, index strategy, the fill after the metadata.

#include "check/FactViews.hpp"
#include "check/ItemValues.hpp"
#include "check/ProfileJudges.hpp"
#include "check/RuleSupport.hpp"

#include <algorithm>
#include <map>

namespace mxfxmp::check {

namespace {

using XMP_PLUGIN::IndexStrategyKind;
using XMP_PLUGIN::LabelPattern;

// "OP1a", "OP3b", "OP-Atom", or the label's dotted form.
std::string OPName(const UniversalLabel& op)
{
    // Bytes 8 to 11 mark the label as an operational pattern. Byte 12 then gives the digit and
    // byte 13 the letter: 1 and 1 make OP1a, 3 and 2 make OP3b. Values outside 1 to 3 fall through
    // to the written-out label, so an unusual pattern still shows up readably in a finding.
    if (op.isSMPTE() && op[8] == 0x0d && op[9] == 0x01 && op[10] == 0x02 && op[11] == 0x01) {
        if (op[12] == 0x10)
            return "OP-Atom";
        if (op[12] >= 1 && op[12] <= 3 && op[13] >= 1 && op[13] <= 3)
            return "OP" + std::to_string(op[12]) + static_cast<char>('a' + op[13] - 1);
    }
    return op.toString();
}

bool MatchesAny(std::span<const LabelPattern> patterns, const UniversalLabel& label)
{
    // An empty pattern list matches no label, so a rule that reaches this without labels would
    // refuse every operational pattern.
    return std::any_of(patterns.begin(), patterns.end(), [&](const LabelPattern& p) { return p.Matches(label); });
}

std::string NamesOf(std::span<const LabelPattern> patterns)
{
    std::string names;
    // Joins the names as a sentence would: three give "A, B or C", two give "A or B". The index 0
    // case is tested first, so a single name gets no separator although it is also the last.
    for (std::size_t i = 0; i < patterns.size(); ++i)
        names += (i == 0 ? "" : i + 1 == patterns.size() ? " or " : ", ") + std::string(patterns[i].name);
    return names;
}

const PartitionFacts* HeaderOf(const FileFacts& facts)
{
    // Only the first partition can be the header, and it is read only once the list is known not
    // to be empty. The pointer refers into facts and lives no longer than it. Callers take null as
    // nothing to judge and return without a finding.
    return !facts.partitions.empty() && facts.partitions.front().isHeader() ? &facts.partitions.front() : nullptr;
}

// The BodySID the file package's essence is stored under.
std::optional<std::uint32_t> EssenceBodySID(const FileFacts& facts)
{
    // Having a descriptor is what marks a file package here. The first such package with a
    // non-zero BodySID wins; a package without one is passed over and the search goes on. The
    // result is nothing if no package has one.
    for (const PackageFacts& p : facts.packages) {
        if (!p.descriptor)
            continue;
        for (const EssenceContainerDataFacts& e : facts.essenceContainerData)
            if (e.package == p.uid && e.bodySID && *e.bodySID != 0)
                return e.bodySID;
    }
    return std::nullopt;
}

// The essence container labels of the file's descriptors, with where they were found.
std::vector<std::pair<std::string, UniversalLabel>> DescriptorContainers(const FileFacts& facts)
{
    // The order is picture, sound, data. Descriptors without a container label are left out, so
    // the size of the result counts labels, not descriptors.
    std::vector<std::pair<std::string, UniversalLabel>> out;
    const EssenceFacts& e = facts.essence;
    if (e.picture && e.picture->essenceContainer)
        out.emplace_back("picture descriptor", *e.picture->essenceContainer);
    for (std::size_t i = 0; i < e.sound.size(); ++i)
        if (e.sound[i].essenceContainer)
            out.emplace_back("sound descriptor " + std::to_string(i + 1), *e.sound[i].essenceContainer);
    for (std::size_t i = 0; i < e.data.size(); ++i)
        if (e.data[i].essenceContainer)
            out.emplace_back("data descriptor " + std::to_string(i + 1), *e.data[i].essenceContainer);
    return out;
}

bool IsGenericContainer(const UniversalLabel& label)
{
    // The comparison stops at byte 12, leaving the mapping in byte 13 open. IsMultipleWrappings
    // and FrameWrapped rely on this test before they read that byte.
    return label.isSMPTE() && label[8] == 0x0d && label[9] == 0x01 && label[10] == 0x03 && label[11] == 0x01 &&
           label[12] == 0x02;
}

bool IsMultipleWrappings(const UniversalLabel& label)
{
    return IsGenericContainer(label) && label[13] == 0x7f;
}

// Whether a generic container label says frame wrapping; nothing for a mapping whose labels this
// checker does not know.
std::optional<bool> FrameWrapped(const UniversalLabel& label)
{
    // There are three answers, and the caller must look for a value before using it: nothing leads
    // to a rule not judged, false to a finding, and true to neither.
    if (!IsGenericContainer(label))
        return std::nullopt;
    // Where the wrapping is written depends on the mapping, so byte 13 has to be decoded first.
    // With 0x06 there, byte 14 decides: 0x01 and 0x03 give true, 0x02 gives false. With 0x10, byte
    // 14 is ignored and byte 15 decides.
    switch (label[13]) {
    case 0x01: return true;                                  // D-10: frame-wrapped by definition
    case 0x04: case 0x10: return label[15] == 0x01;         // MPEG / AVC elementary streams: byte 15 is the wrapping
    case 0x06: return label[14] == 0x01 || label[14] == 0x03; // BWF / AES3: frame, else clip or custom
    case 0x0d: case 0x0e: return true;                       // VBI / ANC data: frame-wrapped by definition
    default: return std::nullopt;
    }
}

bool SameRate(const Rational& a, const Rational& b)
{
    // Cross-multiplying compares the rates without dividing, so 25/1 equals 50/2: 25 * 2 = 50 * 1.
    // The numerator is converted to 64 bits before the product is formed, so it is not computed in
    // a narrower type. A rate with a zero denominator equals nothing, not even itself.
    return a.denominator != 0 && b.denominator != 0 &&
           std::int64_t{a.numerator} * b.denominator == std::int64_t{b.numerator} * a.denominator;
}

} // namespace

void JudgeOperationalPattern(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const auto& allowed = rule.parameters.labels;
    bool broken = false;
    // One test serves the Preface and the partition packs. It captures broken by reference, so a
    // mismatch in either place holds back the pass at the end.
    const auto judge = [&](const std::string& where, const UniversalLabel& op) {
        if (!MatchesAny(allowed, op)) {
            sink.Broken(where, OPName(op), "the operational pattern is " + NamesOf(allowed));
            broken = true;
        }
    };
    // A file without a Preface gives no finding at this point, and its partitions are still
    // judged. A Preface that is there but does not name its pattern does break the rule.
    if (c.facts.preface.present) {
        if (c.facts.preface.operationalPattern)
            judge("Preface OperationalPattern", *c.facts.preface.operationalPattern);
        else {
            sink.Broken("Preface OperationalPattern", "absent", "the Preface names the operational pattern");
            broken = true;
        }
    }
    // Each partition pack carries the pattern itself, so each is judged and named separately: one
    // deviating pack out of three gives one finding for that pack.
    for (const PartitionFacts& p : c.facts.partitions)
        judge(PartitionName(p), p.operationalPattern);
    // The pass quotes the Preface's pattern, so that has to be there. Matching partition packs
    // alone do not earn a pass.
    if (!broken && c.facts.preface.operationalPattern)
        sink.Pass("operational pattern", OPName(*c.facts.preface.operationalPattern),
                  "in the Preface and " + Counted(c.facts.partitions.size(), "partition pack", "partition packs"));
}

void JudgeClosedCompleteHeader(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const PartitionFacts* header = HeaderOf(c.facts);
    if (!header)
        return;
    // Both conditions are needed: a header that is closed but incomplete breaks the rule, as does
    // one that is complete but open. The status name tells the reader which half is lacking.
    if (header->closed() && header->complete())
        sink.Pass("header partition", PartitionStatusName(*header));
    else
        sink.Broken("header partition", PartitionStatusName(*header), "the header partition is closed and complete");
}

void JudgeRandomIndexPack(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    // Presence alone decides. The number of entries is given for information and has no effect on
    // the verdict.
    if (c.facts.rip.present)
        sink.Pass("random index pack", Counted(c.facts.rip.entries.size(), "entry", "entries"));
    else
        sink.Broken("random index pack", "absent", "a random index pack ends the file");
}

void JudgeKAG(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const auto& allowed = rule.parameters.values;
    bool broken = false;
    for (const PartitionFacts& p : c.facts.partitions) {
        if (std::find(allowed.begin(), allowed.end(), std::int64_t{p.kagSize}) != allowed.end())
            continue;
        // Any size in the list is accepted, but the message quotes only the first, so the order of
        // the list matters. With 512 and 1 listed, a partition with a KAG of 256 is told that 512
        // is wanted.
        sink.Broken(PartitionName(p), "KAG " + std::to_string(p.kagSize),
                    "every partition has a KAG of " + std::to_string(allowed.empty() ? 1 : allowed.front()));
        broken = true;
    }
    if (!broken && !c.facts.partitions.empty())
        sink.Pass("KAG", std::to_string(c.facts.partitions.front().kagSize),
                  "in " + Counted(c.facts.partitions.size(), "partition", "partitions"));
}

void JudgeGenericContainer(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    bool broken = false, any = false;
    // The Preface's list and the descriptors' own labels are kept in different places and can
    // disagree, so both are checked. The any flag prevents a pass for a file that has no labels in
    // either.
    for (const UniversalLabel& label : c.facts.preface.essenceContainers) {
        any = true;
        if (!IsGenericContainer(label)) {
            sink.Broken("Preface EssenceContainers", label.toString(), "every essence container is a generic container");
            broken = true;
        }
    }
    for (const auto& [where, label] : DescriptorContainers(c.facts)) {
        any = true;
        if (!IsGenericContainer(label)) {
            sink.Broken(where, label.toString(), "its essence container is a generic container");
            broken = true;
        }
    }
    if (!broken && any)
        sink.Pass("essence containers", std::to_string(c.facts.preface.essenceContainers.size()), "generic containers");
}

void JudgeInternalEssence(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    bool broken = false, any = false;
    for (const PackageFacts& p : c.facts.packages) {
        if (!p.descriptor)
            continue;
        // Shows that a file package was seen. Packages without a descriptor are not asked about
        // stored essence.
        any = true;
        if (p.locators > 0) {
            sink.Broken("file package", Counted(p.locators, "locator", "locators"),
                        "the essence is inside the file: its descriptor names no locators");
            broken = true;
        }
        // Two links must hold: an EssenceContainerData set names this package with a non-zero
        // BodySID, and some partition carries that same BodySID. A set saying 1 does not help if
        // the partitions have only 0 and 2. The test against 0 is needed because partitions
        // without essence have 0 and would otherwise match.
        const bool stored = std::any_of(c.facts.essenceContainerData.begin(), c.facts.essenceContainerData.end(),
                                        [&](const EssenceContainerDataFacts& e) {
                                            return e.package == p.uid && e.bodySID && *e.bodySID != 0 &&
                                                   std::any_of(c.facts.partitions.begin(), c.facts.partitions.end(),
                                                               [&](const PartitionFacts& part) {
                                                                   return part.bodySID == *e.bodySID;
                                                               });
                                        });
        if (!stored) {
            sink.Broken("file package", "no essence container in the file",
                        "the file's partitions hold the file package's essence (EssenceContainerData with its BodySID)");
            broken = true;
        }
    }
    // Without a file package the loop has set nothing, and broken is still false. Returning here
    // keeps the pass below from being given as well.
    if (!any) {
        sink.Broken("file package", "absent", "a file package describes the essence inside the file");
        return;
    }
    // With no finding, every file package has a stored BodySID, so EssenceBodySID finds one and
    // the fallback of 0 does not come into play.
    if (!broken)
        sink.Pass("file package", "BodySID " + std::to_string(EssenceBodySID(c.facts).value_or(0)), "essence inside the file");
}

void JudgeFrameWrapping(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    bool broken = false, any = false;
    for (const auto& [where, label] : DescriptorContainers(c.facts)) {
        // A label for multiple wrappings does not itself tell one wrapping, so it is not put to
        // FrameWrapped. The skip comes before any is set, so a file with only such labels gets no
        // pass for being frame-wrapped.
        if (IsMultipleWrappings(label))
            continue;
        any = true;
        const auto frame = FrameWrapped(label);
        if (!frame) {
            sink.NotJudged(where, "an essence container " + label.toString() + " whose wrapping this checker does not know");
        } else if (!*frame) {
            sink.Broken(where, label.toString(), "frame-wrapped essence");
            broken = true;
        }
    }
    // One edit unit a frame: the essence's rate is the picture's.
    const auto& rate = c.facts.timeline.editRate;
    // Stands outside the loop, so the rates are compared even if no container label could be
    // judged. Both must be present. A picture rate of 50/2 agrees with an edit rate of 25/1, while
    // 50/1 does not, because a frame and an edit unit would then differ in length.
    if (const auto& p = c.facts.essence.picture; p && p->sampleRate && rate && !SameRate(*p->sampleRate, *rate)) {
        sink.Broken("picture descriptor SampleRate", FormatRational(*p->sampleRate),
                    "one edit unit a frame: the material package's edit rate " + FormatRational(*rate));
        broken = true;
    }
    if (!broken && any)
        sink.Pass("essence containers", std::to_string(DescriptorContainers(c.facts).size()), "frame-wrapped");
}

void JudgeTrackMapping(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const PackageFacts* material = c.facts.MaterialPackage();
    if (!material)
        return;
    // Filled by the loop over the material package and read by the later loop over the file
    // packages, so the order of the two matters. A material track that fails an earlier test is
    // never entered, so the file track it was meant to use can be reported as unused too.
    std::map<std::pair<std::string, std::uint32_t>, std::size_t> uses; // (package, track) -> MP tracks
    bool broken = false;
    std::size_t essenceTracks = 0;
    for (const TrackFacts& track : material->tracks) {
        // Tracks of other kinds, such as timecode, need no counterpart in a file package and are
        // neither counted nor checked.
        if (track.kind != TrackKind::Picture && track.kind != TrackKind::Sound && track.kind != TrackKind::Data)
            continue;
        ++essenceTracks;
        const std::string name = "material package track " + (track.trackID ? std::to_string(*track.trackID) : track.name);
        std::vector<const ComponentFacts*> clips;
        // Components without a source clip are passed over, so a data track made of a filler, a
        // clip and another filler still has exactly one clip.
        for (const ComponentFacts& comp : track.components)
            if (comp.sourceClip)
                clips.push_back(&comp);
        // The count is tested first so that front() is safe to call, and both references must be
        // present because they are dereferenced below. The continue that follows is therefore
        // required.
        if (clips.size() != 1 || !clips.front()->sourcePackage || !clips.front()->sourceTrack) {
            sink.Broken(name, Counted(clips.size(), "source clip", "source clips"),
                        "each essence track of the material package refers to one file package track");
            broken = true;
            continue;
        }
        const auto& clip = *clips.front();
        // Material packages are excluded from the search, so a clip whose source is one counts as
        // referring to nothing.
        const auto file = std::find_if(c.facts.packages.begin(), c.facts.packages.end(),
                                       [&](const PackageFacts& p) { return !p.material && p.uid == *clip.sourcePackage; });
        // The test against end() protects the access to file->tracks. The kind must agree as well
        // as the ID: a sound track that refers to a picture track is reported although the track
        // exists.
        const bool found = file != c.facts.packages.end() &&
                           std::any_of(file->tracks.begin(), file->tracks.end(), [&](const TrackFacts& t) {
                               return t.trackID && *t.trackID == *clip.sourceTrack && t.kind == track.kind;
                           });
        if (!found) {
            sink.Broken(name, "source track " + std::to_string(*clip.sourceTrack),
                        "it refers to a file package track of the same kind");
            broken = true;
            continue;
        }
        // A new map entry starts at 0, so the first use makes it 1 and passes, and the second
        // makes it 2 and is reported against the later track. The package is part of the key, so
        // the same track ID in two file packages does not clash.
        if (++uses[{clip.sourcePackage->toString(), *clip.sourceTrack}] > 1) {
            sink.Broken(name, "source track " + std::to_string(*clip.sourceTrack),
                        "no two material package tracks refer to one file package track");
            broken = true;
        }
    }
    // Every essence track of the file package is used, once.
    for (const PackageFacts& p : c.facts.packages) {
        if (!p.descriptor)
            continue;
        for (const TrackFacts& t : p.tracks) {
            // A track without an ID cannot be looked up and would be dereferenced below without a
            // value, so it is skipped along with the tracks that carry no essence.
            if ((t.kind != TrackKind::Picture && t.kind != TrackKind::Sound && t.kind != TrackKind::Data) || !t.trackID)
                continue;
            // The key must be written just as it was when entered, with the package ID as text;
            // any other form would make every track look unused. Using count leaves the map
            // unchanged, where operator[] would add an entry.
            if (!uses.count({p.uid.toString(), *t.trackID})) {
                sink.Broken("file package track " + std::to_string(*t.trackID), "unused",
                            "every file package essence track is one material package track");
                broken = true;
            }
        }
    }
    if (!broken && essenceTracks)
        sink.Pass("essence tracks", std::to_string(essenceTracks), "one file package track each");
}

void JudgeFillerOnlyInData(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const PackageFacts* material = c.facts.MaterialPackage();
    if (!material)
        return;
    bool broken = false;
    for (const TrackFacts& track : material->tracks) {
        // Data tracks are passed over on purpose, as they may contain Filler; picture and sound
        // tracks may not.
        if (track.kind != TrackKind::Picture && track.kind != TrackKind::Sound)
            continue;
        // All fillers of the track are counted, so it gives one finding with their number instead
        // of one for each.
        const auto fillers = std::count_if(track.components.begin(), track.components.end(),
                                           [](const ComponentFacts& comp) { return comp.filler; });
        if (fillers > 0) {
            sink.Broken("material package track " + (track.trackID ? std::to_string(*track.trackID) : track.name),
                        Counted(static_cast<std::size_t>(fillers), "Filler", "Fillers"),
                        "Filler only on data tracks, never on picture or sound tracks");
            broken = true;
        }
    }
    if (!broken)
        sink.Pass("picture and sound tracks", "no Filler");
}

namespace {

// The pointers refer into the file facts and must not outlive them. Both lists keep the order of
// the partitions, and one partition can be in both.
struct IndexLayout {
    std::vector<const PartitionFacts*> essence; // partitions that carry the file package's essence
    std::vector<const PartitionFacts*> index;   // partitions that carry index table segments
};

IndexLayout LayoutOf(const FileFacts& facts)
{
    IndexLayout layout;
    const auto sid = EssenceBodySID(facts);
    for (const PartitionFacts& p : facts.partitions) {
        // If the BodySID of the file package is not known, every partition with a non-zero BodySID
        // is taken as essence. If it is known, say 1, a partition with BodySID 2 belongs to
        // something else and is left out.
        if (p.bodySID != 0 && (!sid || p.bodySID == *sid))
            layout.essence.push_back(&p);
        if (p.indexByteCount > 0)
            layout.index.push_back(&p);
    }
    return layout;
}

// CBE: the essence in one partition, a complete index table at or before it. Empty: the layout
// keeps the strategy; else why not.
std::string WhyNotConstantBytes(const IndexLayout& l)
{
    // Besides being part of the rule, this makes front() below valid, since exactly one essence
    // partition is left.
    if (l.essence.size() != 1)
        return "the essence is in " + Counted(l.essence.size(), "partition", "partitions") + ", not one";
    // Equal offsets count, so an index table in the essence partition itself is accepted.
    // WhyNotVariableBytes differs here and wants the index in a later partition.
    const bool before = std::any_of(l.index.begin(), l.index.end(),
                                    [&](const PartitionFacts* p) { return p->offset <= l.essence.front()->offset; });
    if (!before)
        return "no index table before the essence";
    return {};
}

// VBE: every essence partition indexed after it and before the next one.
std::string WhyNotVariableBytes(const IndexLayout& l)
{
    if (l.essence.empty())
        return "no essence partition";
    // Both limits are strict, so an index in an essence partition itself covers nothing. With
    // essence at 1000 and 5000, an index at 4000 covers only the first; the second needs one
    // beyond 5000. The last partition has no successor, so its upper limit is the largest offset.
    // This relies on the partitions being listed by ascending offset.
    for (std::size_t i = 0; i < l.essence.size(); ++i) {
        const std::uint64_t from = l.essence[i]->offset;
        const std::uint64_t to = i + 1 < l.essence.size() ? l.essence[i + 1]->offset : UINT64_MAX;
        const bool indexed = std::any_of(l.index.begin(), l.index.end(), [&](const PartitionFacts* p) {
            return p->offset > from && p->offset < to;
        });
        if (!indexed)
            return "the essence partition at offset " + std::to_string(from) + " is not indexed before the next one";
    }
    return {};
}

} // namespace

void JudgeIndexStrategy(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const IndexLayout layout = LayoutOf(c.facts);
    const std::string value = Counted(layout.essence.size(), "essence partition", "essence partitions") + ", " +
                              Counted(layout.index.size(), "with an index table", "with index tables");
    switch (rule.parameters.index) {
    case IndexStrategyKind::RDD9:
        sink.NotJudged("partitions", "RDD 9's body partition style is not judged by this checker");
        return;
    case IndexStrategyKind::ConstantBytes:
        // The helper returns its reason as text, and an empty one means the layout fits; otherwise
        // the same text goes straight into the finding.
        if (const std::string why = WhyNotConstantBytes(layout); why.empty())
            sink.Pass("partitions", value, "the essence in one partition, its index table before it");
        else
            sink.Broken("partitions", value, why);
        return;
    case IndexStrategyKind::VariableBytes:
    case IndexStrategyKind::Either: {
        const bool either = rule.parameters.index == IndexStrategyKind::Either;
        // The text "not asked" is never shown: it only keeps cbe from being empty, and both later
        // uses test either first.
        const std::string cbe = either ? WhyNotConstantBytes(layout) : std::string("not asked");
        // Where either strategy will do, constant bytes is tried first and settles the matter. The
        // length limit further down then does not apply, as it belongs to the variable bytes
        // strategy.
        if (either && cbe.empty()) {
            sink.Pass("partitions", value, "the essence in one partition, its index table before it");
            return;
        }
        const std::string vbe = WhyNotVariableBytes(layout);
        if (!vbe.empty()) {
            // Under Either the layout has failed both strategies by now, so both reasons are
            // given; otherwise only the variable bytes one is of interest.
            sink.Broken("partitions", value, either ? cbe + "; and " + vbe : vbe);
            return;
        }
        // How long each partition runs shows only in the index table segments: a programme no
        // longer than the limit cannot have a longer partition.
        const auto& rate = c.facts.timeline.editRate;
        const auto& length = c.facts.timeline.duration;
        const std::int64_t minutes = rule.parameters.maximum;
        // The duration is in edit units, so times denominator over numerator it becomes seconds:
        // 15000 units at 25/1 are 600 s, which just meets a limit of 10 minutes. The conversion to
        // double comes first, so no fraction is cut off. A limit of 0 or less, or a missing rate
        // or duration, skips this branch.
        if (minutes > 0 && rate && rate->numerator > 0 && length &&
            static_cast<double>(*length) * rate->denominator / rate->numerator <= static_cast<double>(minutes) * 60) {
            sink.Pass("partitions", value, "each indexed before the next, the whole programme at most " +
                                               std::to_string(minutes) + " minutes");
            return;
        }
        if (layout.essence.size() == 1) {
            sink.Broken("partitions", value,
                        "a programme longer than " + std::to_string(minutes) + " minutes in one essence partition");
            return;
        }
        // The facts used here give offsets and not running times, so with several essence
        // partitions nothing certain can be said and the rule is left open.
        sink.NotJudged("partitions", "how long each essence partition runs shows only in the index table segments");
        return;
    }
    }
}

void JudgeHeaderFill(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const PartitionFacts* header = HeaderOf(c.facts);
    if (!header)
        return;
    const MetadataCopyFacts* copy = nullptr;
    // Partition 0 is the front of the list, which HeaderOf has just confirmed to be the header.
    // Copies of the metadata in other partitions are ignored, as their fill does not matter to
    // this rule.
    for (const MetadataCopyFacts& m : c.facts.copies)
        if (m.partition == 0)
            copy = &m;
    // A header partition without metadata is reported, not skipped, because there is nothing that
    // the required fill could follow.
    if (!copy) {
        sink.Broken("header partition", "no header metadata", "KLV fill after the header metadata of the header partition");
        return;
    }
    // Converted so that it compares with the unsigned fill size. The rule's minimum must not be
    // negative: -1 would turn into a huge number that no file reaches.
    const auto minimum = static_cast<std::uint64_t>(rule.parameters.minimum);
    const std::string value = std::to_string(copy->fillAfter) + " bytes";
    // The limit itself is enough: with a minimum of 8192, a fill of 8192 bytes passes and one of
    // 8191 does not.
    if (copy->fillAfter >= minimum)
        sink.Pass("KLV fill after the header metadata", value);
    else
        sink.Broken("KLV fill after the header metadata", value,
                    "at least " + std::to_string(minimum) + " bytes, room for the metadata to grow in place");
}

} // namespace mxfxmp::check
