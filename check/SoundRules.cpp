// The sound a shim asks for: coding, depth, rate, how channels sit on tracks, how many there are
// and whether the AudioTrackLayout says as many, the track numbers, the audio layout mode and
// its multichannel audio labels.

#include "check/EssenceLabels.hpp"
#include "check/ItemValues.hpp"
#include "check/ProfileJudges.hpp"
#include "check/RuleSupport.hpp"
#include "mapping/AS11ItemRules.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

namespace mxfxmp::check {

namespace {

namespace Keys = MXF::SDK::Metadata::StructuralMetadataKeys;

// The set key alone decides both tests. A descriptor with the generic sound key answers false to
// each of them, which is why IsPCM compares that key separately.
bool IsWave(const SoundFacts& s) { return s.setKey == Keys::waveAudioDescriptor; }
bool IsAES3(const SoundFacts& s) { return s.setKey == Keys::aes3AudioDescriptor; }

// MPEG audio (AAC) coding: a compression label of the MPEG audio family.
bool IsMPEGAudio(const SoundFacts& s)
{
    // The optional is tested before any byte is read, so a descriptor without a compression label
    // is not MPEG audio. Bytes 13 and up are not looked at, so every variant within the family
    // matches.
    const auto& l = s.compression;
    return l && l->isSMPTE() && (*l)[8] == 0x04 && (*l)[9] == 0x02 && (*l)[10] == 0x02 && (*l)[11] == 0x02 &&
           (*l)[12] == 0x03;
}

// Uncompressed PCM: a WAVE, AES3 or plain sound descriptor (D-10 describes its AES3 element with
// one) with no compression, or an uncompressed one.
bool IsPCM(const SoundFacts& s)
{
    // The kind of descriptor comes before its compression: an uncompressed label on any other kind
    // of descriptor still does not make it PCM.
    if (!IsWave(s) && !IsAES3(s) && !(s.setKey == Keys::genericSoundEssenceDescriptor))
        return false;
    const auto& l = s.compression;
    // An absent label counts as uncompressed. A present one differs from the MPEG family at byte
    // 11, 01 here against 02 in IsMPEGAudio, so no descriptor can satisfy both tests.
    return !l || ((*l)[8] == 0x04 && (*l)[9] == 0x02 && (*l)[10] == 0x02 && (*l)[11] == 0x01);
}

// Descriptors are numbered from 1 for the reader: index 0 linked to track 2 gives "sound
// descriptor 1 (track 2)". Without a linked track the part in brackets is left out.
std::string SoundName(std::size_t i, const SoundFacts& s)
{
    return "sound descriptor " + std::to_string(i + 1) +
           (s.linkedTrackID ? " (track " + std::to_string(*s.linkedTrackID) + ")" : std::string());
}

// Adds up the channels over all sound descriptors, so a stereo track and a 5.1 track give 2 + 6 =
// 8. A descriptor that states no channel count adds 0 and is not reported here.
std::uint64_t TotalChannels(const FileFacts& facts)
{
    std::uint64_t n = 0;
    for (const SoundFacts& s : facts.essence.sound)
        n += s.channelCount.value_or(0);
    return n;
}

// The audio layout mode a ChannelAssignment label selects (0d.01.08.01.02.0N: mode N-1).
std::optional<std::int64_t> LayoutMode(const UniversalLabel& label)
{
    // Byte 13 must lie between 1 and 3, which keeps the result within modes 0 to 2: a last byte of
    // 03 gives mode 2. Any other label gives nothing, which the callers must keep apart from mode
    // 0.
    if (label.isSMPTE() && label[8] == 0x0d && label[9] == 0x01 && label[10] == 0x08 && label[11] == 0x01 &&
        label[12] == 0x02 && label[13] >= 1 && label[13] <= 3)
        return label[13] - 1;
    return std::nullopt;
}

// Channels of an AudioTrackLayout: EBU R 123 layouts carry their count in the name; of the EBU
// R 48 layouts only 2a (a stereo pair) is known here.
std::optional<std::uint64_t> LayoutChannelCount(std::int64_t layout)
{
    // Answered by value, before the name is consulted. JudgeLayoutChannels tests for the same 3 in
    // its four-channel exception, so the two places have to change together.
    if (layout == 3)
        return 2;
    // The count is read from the item's value name, so it follows the rule table. If the rule is
    // not found the name stays empty, fails the prefix test below and the result is nothing.
    const XMP_PLUGIN::AS11ItemRule* rule = XMP_PLUGIN::FindAS11ItemRule("as11c:audioTrackLayout");
    const std::string_view name = rule ? XMP_PLUGIN::AS11ValueName(*rule, layout) : std::string_view();
    constexpr std::string_view kR123 = "EBU R 123: ";
    // Taking a substring from position 0 shortens to what is there, so a name shorter than the
    // prefix simply compares unequal and cannot throw.
    if (name.substr(0, kR123.size()) != kR123)
        return std::nullopt;
    std::uint64_t n = 0;
    const auto digits = name.substr(kR123.size());
    // Parsing stops at the first character that is not a digit, so "EBU R 123: 4b" gives 4 and the
    // letter is ignored. No digit after the prefix, or a number too large for 64 bits, sets ec and
    // the count stays unknown.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc{} || end == digits.data())
        return std::nullopt;
    return n;
}

// Tags are compared exactly, including case. JudgeChannelLabels only warns about a tag missing
// from these three lists, so editing them changes warnings but never whether the rule is broken.
constexpr std::array<std::string_view, 8> kChannelLabels{"chL", "chR", "chC", "chLFE", "chLs", "chRs", "chVIN", "chADSSdc"};
constexpr std::array<std::string_view, 3> kSoundfieldLabels{"sgST", "sg51", "sgADSS"};
constexpr std::array<std::string_view, 6> kGroupLabels{"ggMPg", "ggAPg", "ggME", "ggAD", "ggADPgMx", "ggUnAu"};

// The length is a template parameter so that one search serves the three lists, which differ in
// size.
template <std::size_t N>
bool Listed(const std::array<std::string_view, N>& list, const std::string& tag)
{
    return std::find(list.begin(), list.end(), tag) != list.end();
}

} // namespace

// Each descriptor is judged on its own and one pass covers the file if none fails. With no sound
// descriptors there is neither a pass nor a finding.
void JudgeSoundCoding(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const auto& sound = c.facts.essence.sound;
    const bool aac = rule.parameters.coding == XMP_PLUGIN::SoundCodingKind::PCMOrAAC;
    bool broken = false;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const SoundFacts& s = sound[i];
        // MPEG audio has to be let through here because it would fail the PCM test below. If the
        // shim does not ask for PCMOrAAC, the same descriptor goes on to that test and is
        // reported.
        if (aac && IsMPEGAudio(s))
            continue;
        if (!IsPCM(s)) {
            // The value shown is the compression label where there is one. Without one, only the
            // kind of descriptor can have failed IsPCM, so its set key is shown instead.
            sink.Broken(SoundName(i, s), s.compression ? s.compression->toString() : s.setKey.toString(),
                        std::string(rule.asks));
            broken = true;
        } else if (rule.parameters.waveOnly && IsAES3(s)) {
            // Reached only by descriptors that are PCM, so an AES3 descriptor with some other
            // coding is reported once, for the coding, and not a second time for its mapping.
            sink.Broken(SoundName(i, s), "an AES3 descriptor", "the WAVE mapping: WAVE audio descriptors, not AES3");
            broken = true;
        }
    }
    if (!broken && !sound.empty())
        sink.Pass("sound", Counted(sound.size(), "descriptor", "descriptors"));
}

void JudgeSoundDepth(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const auto& sound = c.facts.essence.sound;
    bool broken = false;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const SoundFacts& s = sound[i];
        const std::int64_t bits = s.quantizationBits.value_or(0);
        // MPEG audio is held to 16 bits whatever the rule lists; the list applies to everything
        // else. With only 24 listed, a 16-bit AAC track keeps the rule while a 16-bit PCM track
        // breaks it.
        const bool ok = IsMPEGAudio(s) ? bits == 16
                                       : std::find(rule.parameters.values.begin(), rule.parameters.values.end(), bits) !=
                                             rule.parameters.values.end();
        if (!ok) {
            // In bits, a missing depth and a stated 0 look the same, so the optional is asked
            // again to choose between "absent" and "0-bit".
            sink.Broken(SoundName(i, s), s.quantizationBits ? std::to_string(bits) + "-bit" : std::string("absent"),
                        IsMPEGAudio(s) ? "16 bits per sample, as AAC is coded" : std::string(rule.asks));
            broken = true;
        }
    }
    if (!broken && !sound.empty())
        sink.Pass("sound", std::to_string(sound.front().quantizationBits.value_or(0)) + "-bit");
}

void JudgeSoundRate(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const auto& sound = c.facts.essence.sound;
    bool broken = false;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const auto& r = sound[i].samplingRate;
        // The order of the tests matters: the rate must exist and its denominator be positive
        // before the modulo, which would otherwise divide by zero. Only whole rates can match:
        // 48000/1 and 96000/2 both give 48000, while 48000000/1001 leaves a remainder and is
        // refused whatever the list holds.
        const bool ok = r && r->denominator > 0 && r->numerator % r->denominator == 0 &&
                        std::find(rule.parameters.values.begin(), rule.parameters.values.end(),
                                  std::int64_t{r->numerator / r->denominator}) != rule.parameters.values.end();
        if (!ok) {
            sink.Broken(SoundName(i, sound[i]), r ? FormatRational(*r) + " Hz" : std::string("absent"), std::string(rule.asks));
            broken = true;
        }
    }
    if (!broken && !sound.empty())
        sink.Pass("sound", "48000 Hz");
}

// The shim's track kind selects which single test is run; each case only sets broken, and the
// shared pass at the end states the number of tracks and the total of channels.
void JudgeSoundTracks(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    using T = XMP_PLUGIN::SoundTrackKind;
    const auto& sound = c.facts.essence.sound;
    bool broken = false;
    switch (rule.parameters.tracks) {
    case T::MonoTracks:
        // A descriptor without a channel count reads as 0 channels and breaks the rule just as a
        // stereo one does.
        for (std::size_t i = 0; i < sound.size(); ++i)
            if (sound[i].channelCount.value_or(0) != 1) {
                sink.Broken(SoundName(i, sound[i]), Counted(sound[i].channelCount.value_or(0), "channel", "channels"),
                            "one audio channel per sound track");
                broken = true;
            }
        break;
    case T::SoundfieldGroup:
        for (std::size_t i = 0; i < sound.size(); ++i) {
            if (sound[i].labels.empty())
                continue; // no labels (layout mode 2): the track is its default layout's
            // Only labels of the soundfield group kind are counted. A track with channel labels
            // but no soundfield group therefore comes out at 0 and is reported, as is one with
            // two.
            const auto groups = std::count_if(sound[i].labels.begin(), sound[i].labels.end(), [](const AudioLabelFacts& l) {
                return l.kind == AudioLabelFacts::Kind::SoundfieldGroup;
            });
            if (groups != 1) {
                sink.Broken(SoundName(i, sound[i]), Counted(static_cast<std::size_t>(groups), "soundfield group", "soundfield groups"),
                            "one soundfield group per sound track");
                broken = true;
            }
        }
        break;
    case T::AES3Element:
        // The size is tested first so that front() is never called on an empty list. This is also
        // the one kind under which a file without sound descriptors is reported. A single
        // descriptor passes with 8 channels or fewer and fails with 9.
        if (sound.size() != 1 || sound.front().channelCount.value_or(0) > 8) {
            sink.Broken("sound", Counted(sound.size(), "descriptor", "descriptors") + ", " +
                                     Counted(TotalChannels(c.facts), "channel", "channels"),
                        "the channels of one 8-channel AES3 element");
            broken = true;
        }
        break;
    // Nothing is asked of the tracks, so broken stays false and a file with sound gets a pass that
    // merely states its counts.
    case T::Any: break;
    }
    if (!broken && !sound.empty())
        sink.Pass("sound", Counted(sound.size(), "track", "tracks") + ", " + Counted(TotalChannels(c.facts), "channel", "channels"));
}

// Three independent questions are put to each descriptor: its kind, its ElectrospatialFormulation
// and its ChannelAssignment. One descriptor can thus give up to three findings.
void JudgeWaveMapping(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const auto& sound = c.facts.essence.sound;
    bool broken = false;
    std::optional<UniversalLabel> assignment;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const SoundFacts& s = sound[i];
        // An MPEG audio track is skipped as a whole, so its ChannelAssignment neither becomes the
        // reference nor is compared with it.
        if (IsMPEGAudio(s))
            continue;
        if (!IsWave(s)) {
            sink.Broken(SoundName(i, s), IsAES3(s) ? "an AES3 descriptor" : s.setKey.toString(), "a WAVE audio descriptor");
            broken = true;
        }
        if (s.electrospatialFormulation) {
            sink.Broken(SoundName(i, s), "ElectrospatialFormulation given", "no ElectrospatialFormulation");
            broken = true;
        }
        if (!s.channelAssignment) {
            sink.Broken(SoundName(i, s), "no ChannelAssignment", "ChannelAssignment on every sound track");
            broken = true;
        } else if (!assignment) {
            // The first ChannelAssignment found becomes the reference, and later tracks are
            // compared with it, not with their neighbour: labels A, A, B give one finding, A, B, B
            // give two.
            assignment = s.channelAssignment;
        } else if (!(*assignment == *s.channelAssignment)) {
            sink.Broken(SoundName(i, s), s.channelAssignment->toString(),
                        "the same ChannelAssignment on every sound track: track 1 has " + assignment->toString());
            broken = true;
        }
    }
    // While broken is false, an unset assignment can only mean that every descriptor was skipped
    // as MPEG audio, because a missing ChannelAssignment would have been reported above. The
    // fallback text serves that case.
    if (!broken && !sound.empty())
        sink.Pass("sound", assignment ? assignment->toString() : std::string("WAVE"));
}

void JudgeChannelCount(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const std::uint64_t n = TotalChannels(c.facts);
    const auto& allowed = rule.parameters.values;
    // A list of allowed counts takes precedence over the maximum: with 4, 8 and 16 listed, 6
    // channels break the rule. The maximum counts only when the list is empty, and then 0 channels
    // pass too, since the file's sound is not required to exist here.
    const bool ok = allowed.empty() ? n <= static_cast<std::uint64_t>(rule.parameters.maximum)
                                    : std::find(allowed.begin(), allowed.end(), static_cast<std::int64_t>(n)) != allowed.end();
    const std::string value = Counted(n, "channel", "channels");
    if (ok)
        sink.Pass("sound", value);
    else
        sink.Broken("sound", value, std::string(rule.asks));
}

void JudgeLayoutChannels(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const MetadataCopyFacts* copy = CoreCopy(c.facts);
    const ItemFacts* item = copy ? FindItem(copy->core, "AudioTrackLayout") : nullptr;
    // The item may still be null at this call. The code relies on IntegerOf giving no value for
    // it, because item is dereferenced further down once a layout is known.
    const auto layout = IntegerOf(item);
    if (!layout)
        return;
    const std::uint64_t n = TotalChannels(c.facts);
    const std::string value = DisplayValue(*item, ClockOf(c.facts.timeline)) + " on " + Counted(n, "channel", "channels");
    const auto wanted = LayoutChannelCount(*layout);
    // A layout whose channel count cannot be worked out says nothing against the file, so it is
    // reported as not judged, neither passed nor broken.
    if (!wanted) {
        sink.NotJudged(ItemName(*item->rule), "how many channels this layout has is not known to the checker");
        return;
    }
    // An exact match is tried first, then the single exception. Layout 3 wants 2 channels, so 4
    // would break the rule; it passes with a note instead, because whether channels 3 and 4 are
    // silent cannot be told from the counts used here.
    if (*wanted == n)
        sink.Pass(ItemName(*item->rule), value);
    else if (*layout == 3 && n == 4)
        sink.Pass(ItemName(*item->rule), value, "a stereo layout on 4 channels when channels 3 and 4 are silent (silent-channels)");
    else
        sink.Broken(ItemName(*item->rule), value, "the layout has " + Counted(*wanted, "channel", "channels"));
}

void JudgeTrackNumbering(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const PackageFacts* material = c.facts.MaterialPackage();
    if (!material)
        return;
    std::vector<std::uint32_t> numbers;
    // A sound track without a TrackNumber is kept as 0, so that it spoils the numbering below
    // instead of dropping out of the count.
    for (const TrackFacts& t : material->tracks)
        if (t.kind == TrackKind::Sound)
            numbers.push_back(t.trackNumber.value_or(0));
    if (numbers.empty())
        return;
    // The test works on a sorted copy while the text keeps the order of the tracks: numbers 2, 1
    // pass and are shown as "2, 1".
    std::vector<std::uint32_t> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    bool ok = true;
    // Once sorted, the element at index i must be i + 1, which catches zeros, gaps and repeats in
    // one comparison. For 1, 2, 2 the third place holds 2 where 3 is needed.
    for (std::size_t i = 0; i < sorted.size(); ++i)
        ok = ok && sorted[i] == i + 1;
    std::string value;
    for (std::uint32_t n : numbers)
        value += (value.empty() ? "" : ", ") + std::to_string(n);
    if (ok)
        sink.Pass("material package sound tracks", "TrackNumber " + value);
    else
        sink.Broken("material package sound tracks", "TrackNumber " + value,
                    "sound tracks numbered 1 to " + std::to_string(numbers.size()) + ", each once");
}

void JudgeChannelAssignment(const ShimRule& rule, const ProfileContext& c, FindingSink& sink)
{
    const auto& sound = c.facts.essence.sound;
    const auto& allowed = rule.parameters.values;
    bool broken = false;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const SoundFacts& s = sound[i];
        // A missing ChannelAssignment and one that selects no mode both leave mode empty. The
        // branches below tell them apart by asking for the label itself first.
        const auto mode = s.channelAssignment ? LayoutMode(*s.channelAssignment) : std::nullopt;
        if (!s.channelAssignment) {
            sink.Broken(SoundName(i, s), "no ChannelAssignment", "a ChannelAssignment naming " + std::string(rule.asks));
            broken = true;
        } else if (!mode || std::find(allowed.begin(), allowed.end(), *mode) == allowed.end()) {
            // A mode that is known but not allowed is shown by its number; a label that selects no
            // mode has no number to show and is written out in full.
            sink.Broken(SoundName(i, s),
                        mode ? "audio layout mode " + std::to_string(*mode) : s.channelAssignment->toString(),
                        std::string(rule.asks));
            broken = true;
        }
    }
    // Without a finding, every descriptor has a ChannelAssignment with an allowed mode, so the
    // first one can be dereferenced here. Moving this above the loop or dropping the broken test
    // would lose that guarantee.
    if (!broken && !sound.empty())
        sink.Pass("sound", "audio layout mode " + std::to_string(LayoutMode(*sound.front().channelAssignment).value_or(-1)));
}

void JudgeChannelLabels(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const auto& sound = c.facts.essence.sound;
    bool broken = false, any = false;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const SoundFacts& s = sound[i];
        const auto mode = s.channelAssignment ? LayoutMode(*s.channelAssignment) : std::nullopt;
        if (!mode || *mode == 2)
            continue; // no mode, or the mode without labels
        // Records that at least one track is in mode 0 or 1 and was looked at. Without it, a file
        // whose tracks are all in mode 2 would be passed for labels it is not asked to have.
        any = true;
        const std::string name = SoundName(i, s);
        std::size_t channels = 0, groups = 0;
        for (const AudioLabelFacts& l : s.labels) {
            // This name is only for the findings. The list lookups below use the raw symbol, so a
            // label without one gets their warning as well.
            const std::string tag = l.tagSymbol.empty() ? std::string("a label") : l.tagSymbol;
            if (l.tagName.empty()) {
                sink.Broken(name, tag, "every audio label gives its MCATagName");
                broken = true;
            }
            switch (l.kind) {
            case AudioLabelFacts::Kind::Channel:
                ++channels;
                // A language given as an empty string counts as not given, so it does no harm
                // here. For a soundfield group the two requirements are reversed: the language is
                // needed and the channel ID is not allowed.
                if (!l.channelID || (l.spokenLanguage && !l.spokenLanguage->empty())) {
                    sink.Broken(name, tag, "a channel label gives MCAChannelID and no language");
                    broken = true;
                }
                if (!Listed(kChannelLabels, l.tagSymbol)) {
                    // A warning leaves broken untouched, so a file that uses tags agreed between
                    // parties can still earn the pass at the end.
                    sink.Report(Verdict::Warn, name, tag, "not a channel label of label collection 0 (others only by agreement)");
                }
                break;
            case AudioLabelFacts::Kind::SoundfieldGroup:
                // An empty language string fails just as a missing one does, unlike in the other
                // two cases, where empty is accepted as no language.
                if (!l.spokenLanguage || l.spokenLanguage->empty() || l.channelID) {
                    sink.Broken(name, tag, "a soundfield group label gives its spoken language and no MCAChannelID");
                    broken = true;
                }
                if (!Listed(kSoundfieldLabels, l.tagSymbol))
                    sink.Report(Verdict::Warn, name, tag, "not a soundfield group of label collection 0 (others only by agreement)");
                break;
            case AudioLabelFacts::Kind::GroupOfSoundfieldGroups:
                ++groups;
                if (l.channelID || (l.spokenLanguage && !l.spokenLanguage->empty())) {
                    sink.Broken(name, tag, "a group of soundfield groups gives no MCAChannelID and no language");
                    broken = true;
                }
                if (!Listed(kGroupLabels, l.tagSymbol))
                    sink.Report(Verdict::Warn, name, tag, "not a group of label collection 0 (others only by agreement)");
                break;
            }
        }
        // A track in mode 0 or 1 that has no labels at all arrives here with both counters at 0.
        // With 2 channels it then gives two findings, this one and the one for the missing group.
        if (channels != s.channelCount.value_or(0)) {
            sink.Broken(name, Counted(channels, "channel label", "channel labels") + " for " +
                                  Counted(s.channelCount.value_or(0), "channel", "channels"),
                        "one audio channel label per channel");
            broken = true;
        }
        // Soundfield group labels do not count towards this; only the wider group of soundfield
        // groups does.
        if (groups == 0) {
            sink.Broken(name, "no group of soundfield groups", "at least one group of soundfield groups label");
            broken = true;
        }
    }
    if (!broken && any)
        sink.Pass("audio labels", Counted(sound.size(), "track", "tracks"));
}

void JudgeDefaultLayout(const ShimRule&, const ProfileContext& c, FindingSink& sink)
{
    const auto& sound = c.facts.essence.sound;
    if (sound.empty())
        return;
    // The first track's mode stands for the whole file. A different ChannelAssignment on a later
    // track is a matter for JudgeWaveMapping.
    const auto mode = sound.front().channelAssignment ? LayoutMode(*sound.front().channelAssignment) : std::nullopt;
    if (!mode || *mode == 0)
        return; // mode 0 chooses no default layout
    bool broken = false;
    // Both arrays are indexed by the position of the track: index 0 wants 2 channels and sgST,
    // index 1 wants 6 channels and sg51. They must stay equally long, since the bounds test below
    // looks at kChannels only.
    static constexpr std::array<std::uint32_t, 2> kChannels{2, 6};
    static constexpr std::array<std::string_view, 2> kGroups{"sgST", "sg51"};
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const SoundFacts& s = sound[i];
        // This has to come first and leave the iteration, or the two arrays would be read past
        // their end.
        if (i >= kChannels.size()) {
            sink.Broken(SoundName(i, s), "a third sound track", "default layout A has a stereo track and a 5.1 track");
            broken = true;
            continue;
        }
        if (s.channelCount.value_or(0) != kChannels[i]) {
            sink.Broken(SoundName(i, s), Counted(s.channelCount.value_or(0), "channel", "channels"),
                        i == 0 ? "track 1 is the stereo main programme (L, R)" : "track 2 is the 5.1 main programme");
            broken = true;
        }
        // Mode 0 returned earlier, so the mode is 1 or 2 here. Only mode 1 requires the group
        // label; mode 2 goes without labels, so there the channel counts decide alone.
        if (*mode == 1) {
            const bool group = std::any_of(s.labels.begin(), s.labels.end(), [&](const AudioLabelFacts& l) {
                return l.kind == AudioLabelFacts::Kind::SoundfieldGroup && l.tagSymbol == kGroups[i];
            });
            if (!group) {
                sink.Broken(SoundName(i, s), "no " + std::string(kGroups[i]) + " label",
                            std::string("its soundfield group is ") + std::string(kGroups[i]));
                broken = true;
            }
        }
    }
    if (!broken)
        sink.Pass("sound", "default layout A, mode " + std::to_string(*mode));
}

} // namespace mxfxmp::check
