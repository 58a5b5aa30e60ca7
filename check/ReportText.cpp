/*
 * Builds the report for people as one string, which the Append helpers extend section by section.
 * FormatCheckText sets the order: the summary line, then the sections on the file's contents
 * unless a fatal error was met, then the verdicts. Line and Column do the alignment, with widths
 * chosen per section. Texts that come from the file mostly pass through OneLine, because a line
 * break inside a value would upset the layout. FindingText is also open to other callers that need
 * a single verdict as a line.
 */
#include "check/ReportText.hpp"

#include "check/FactViews.hpp"
#include "check/ItemValues.hpp"
#include "check/PictureCoding.hpp"
#include "check/RuleSupport.hpp"
#include "mapping/AS11ItemRules.hpp"

#include <cstdio>

namespace mxfxmp::check {

namespace {

// Appends `text` padded with spaces to `width` columns (UTF-8 sequences count once).
void Column(std::string& out, std::string_view text, std::size_t width)
{
    out += text;
    std::size_t columns = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a character counts once:
    // "é" is the bytes c3 a9, and only c3 is counted.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)
            ++columns;
    if (columns < width)
        out.append(width - columns, ' ');
    // This space comes on top of the width, so a text that fills or exceeds its column is neither
    // cut nor run into the next one.
    out += ' ';
}

// The value starts at column indent + width + 1 as long as the label fits: with indent 4 and width
// 24, after 29 characters. An empty label lines a second value up under the first.
void Line(std::string& out, int indent, std::string_view label, std::size_t width, std::string_view value)
{
    out.append(static_cast<std::size_t>(indent), ' ');
    Column(out, label, width);
    out += value;
    out += '\n';
}


void AppendItems(std::string& out, const char* heading, const std::vector<ItemFacts>& items, const TimelineClock& clock)
{
    out += "  ";
    out += heading;
    out += '\n';
    for (const ItemFacts& item : items)
        Line(out, 4, item.rule->itemName, 24, OneLine(DisplayValue(item, clock)));
}

void AppendTimeline(std::string& out, const FileFacts& facts)
{
    const TimelineFacts& t = facts.timeline;
    std::string text;
    // Each fact is added only when known, so the line can shrink to "length unknown" but is never
    // left out.
    text += t.duration ? Counted(static_cast<std::size_t>(*t.duration), "frame", "frames") : "length unknown";
    if (t.editRate)
        text += " at " + FormatRational(*t.editRate);
    if (t.startTimecode) {
        const TimelineClock clock = ClockOf(t);
        text += ", from " + FormatTimecodeAt(*t.startTimecode, 0, clock.base) + " (timecode base " +
                std::to_string(t.timecodeBase) + (t.dropFrame ? ", drop frame)" : ")");
    }
    Line(out, 2, "Timeline", 10, text);
}

void AppendParts(std::string& out, const FileFacts& facts)
{
    const ProgrammeView programme = ProgrammeOf(facts);
    const MetadataCopyFacts* copy = facts.values();
    if (!copy || !copy->segmentation.trackFound)
        return; // any shim's parts, whenever the segmentation track is there
    out += "  Parts (" + std::to_string(programme.parts.size()) + ")\n";
    // Runs through the breaks once, alongside the parts. This relies on both lists having the same
    // order: a break whose `after` matches no part still to come would hold back the ones behind
    // it.
    std::size_t nextBreak = 0;
    for (const PartView& part : programme.parts) {
        // Number and total are unknown independently of each other, so "2/?" and "?/4" are both
        // possible.
        const std::string number = (part.number ? std::to_string(*part.number) : std::string("?")) + "/" +
                                   (part.total ? std::to_string(*part.total) : std::string("?"));
        std::string text = part.start + "  duration " + (part.durationText.empty() ? "?" : part.durationText) +
                           "  end " + (part.end.empty() ? "?" : part.end);
        Line(out, 4, number, 6, text);
        for (; nextBreak < programme.breaks.size() && programme.breaks[nextBreak].after == part.index; ++nextBreak) {
            const BreakView& br = programme.breaks[nextBreak];
            Line(out, 4, "break", 6, br.start + "  duration " + br.durationText);
        }
    }
}

void AppendEssence(std::string& out, const FileFacts& facts)
{
    const EssenceFacts& e = facts.essence;
    out += "  Essence\n";
    if (const auto& p = e.picture) {
        std::string text;
        const std::string name = p->coding ? PictureCodingName(*p->coding) : std::string();
        text += name.empty() ? std::string("picture") : name;
        const auto w = FrameWidth(*p), h = FrameHeight(*p);
        // Width and height are tested separately as well, so one known dimension still shows, as
        // in "1920x?".
        text += ", " + (w ? std::to_string(*w) : std::string("?")) + "x" + (h ? std::to_string(*h) : std::string("?"));
        if (p->sampleRate)
            text += ", " + FormatRational(*p->sampleRate);
        if (p->frameLayout)
            text += std::string(IsInterlaced(*p) ? ", interlaced (" : ", progressive (") +
                    FrameLayoutName(*p->frameLayout) + ")";
        if (p->aspectRatio)
            text += ", aspect " + FormatRational(*p->aspectRatio);
        if (const auto afd = ActiveFormatOf(facts)) {
            char byte[8];
            // "0x", two hex digits and the closing null take 5 of the 8 characters; snprintf would
            // cut a longer text instead of overrunning the buffer.
            std::snprintf(byte, sizeof byte, "0x%02x", afd->byte);
            text += ", AFD " + std::to_string(afd->code) + " (" + byte + ", " + (afd->wideFrame ? "16:9" : "4:3") +
                    " frame)";
        } else {
            text += ", no AFD";
        }
        Line(out, 4, "Picture", 8, text);
        if (p->coding)
            Line(out, 4, "", 8, "coding " + p->coding->toString());
    } else {
        Line(out, 4, "Picture", 8, "no picture descriptor");
    }
    std::string sound = Counted(e.soundTracks, "track", "tracks");
    if (!e.sound.empty()) {
        std::uint64_t channels = 0;
        std::string split;
        for (const SoundFacts& s : e.sound) {
            // A track without a channel count adds 0 to the sum but shows as "?" in the split:
            // tracks of 2, 2 and unknown give "4 channels (2+2+?)". The question mark tells the
            // reader that the sum is a minimum.
            channels += s.channelCount.value_or(0);
            split += (split.empty() ? "" : "+") + (s.channelCount ? std::to_string(*s.channelCount) : std::string("?"));
        }
        sound += ", " + Counted(channels, "channel", "channels") + " (" + split + ")";
        // Sampling rate and bit depth are taken from the first track alone; the split above is the
        // part that covers all of them.
        const SoundFacts& first = e.sound.front();
        // A whole rate drops its denominator: 48000/1 prints as "48000 Hz". Other rates keep the
        // form FormatRational gives them.
        if (first.samplingRate && first.samplingRate->denominator == 1)
            sound += ", " + std::to_string(first.samplingRate->numerator) + " Hz";
        else if (first.samplingRate)
            sound += ", " + FormatRational(*first.samplingRate) + " Hz";
        if (first.quantizationBits)
            sound += ", " + std::to_string(*first.quantizationBits) + "-bit";
    }
    Line(out, 4, "Sound", 8, sound);
}

void AppendPartitions(std::string& out, const FileFacts& facts)
{
    out += "  Partitions\n";
    for (std::size_t i = 0; i < facts.partitions.size(); ++i) {
        const PartitionFacts& p = facts.partitions[i];
        std::string text;
        Column(text, PartitionStatusName(p), 18);
        Column(text, "at " + std::to_string(p.offset), 14);
        if (p.headerByteCount) {
            text += "header metadata " + std::to_string(p.headerByteCount) + " bytes";
            // Notes on metadata copies appear only under a non-zero headerByteCount. Unlike the
            // JSON report, which keeps one copy per partition, this adds a note for each copy that
            // names the partition.
            for (std::size_t c = 0; c < facts.copies.size(); ++c) {
                const MetadataCopyFacts& copy = facts.copies[c];
                if (copy.partition != i)
                    continue;
                // The texts for decoded copies leave their bracket open, because the next step
                // closes it with or without the "shown" mark: " (AS-11 core" becomes " (AS-11
                // core, final: shown)". The text for an undecoded copy closes its own, so that
                // step must skip it.
                if (!copy.decoded)
                    text += " (cannot be decoded)";
                else if (copy.hasCore)
                    text += copy.hasUKDPP ? " (AS-11 core + UK DPP" : " (AS-11 core";
                else if (copy.claims.as11)
                    text += " (AS-11";
                else
                    text += " (no AS-11";
                if (copy.decoded)
                    text += facts.valuesCopy == c ? (facts.valuesCopyIsFinal ? ", final: shown)" : ", shown)") : ")";
            }
            text += "  ";
        }
        if (p.indexByteCount)
            text += "index " + std::to_string(p.indexByteCount) + " bytes (IndexSID " + std::to_string(p.indexSID) + ")  ";
        if (p.bodySID)
            text += "essence (BodySID " + std::to_string(p.bodySID) + ")";
        // Sections end in two spaces to separate them from the next, and Column pads even when
        // nothing follows; this removes what is left at the end of the line.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        Line(out, 4, PartitionKindName(p), 7, text);
    }
    Line(out, 4, "RIP", 7, facts.rip.present ? Counted(facts.rip.entries.size(), "entry", "entries") : "none");
}

void AppendFinding(std::string& out, const Finding& f, bool profiles)
{
    out += "    ";
    Column(out, VerdictName(f.verdict), 10);
    Column(out, f.rule, 20);
    out += FindingText(f, profiles);
    out += '\n';
}

void AppendDocuments(std::string& out, const FileFacts& facts)
{
    if (facts.documents.empty())
        return;
    out += "  Embedded documents\n";
    for (const DocumentFacts& d : facts.documents) {
        std::string text = d.rootName.empty() ? std::string("(no root element)") : d.rootName;
        text += ", " + std::to_string(d.size) + " bytes, " + d.carriage;
        if (d.description)
            text += ", " + OneLine(*d.description);
        if (!d.language.empty())
            text += ", " + OneLine(d.language);
        if (!d.wellFormed)
            text += ", not well-formed";
        Line(out, 4, d.trackID ? "track " + std::to_string(*d.trackID) : std::string("track ?"), 10, text);
    }
}

std::string ProfilesText(const CheckReport& report)
{
    std::string text;
    for (const JudgedProfile& j : report.profiles) {
        text += text.empty() ? "" : "; ";
        text += std::string(j.profile->name);
        // The first match wins: a profile chosen by --shim shows only that, even if ShimName or
        // labels point to it too. The test for both must come before the single ones, or it would
        // never be reached.
        const char* why = j.chosen ? " (--shim)" : j.byShimName && j.byLabels ? " (ShimName and labels)"
                                              : j.byShimName                 ? " (ShimName)"
                                              : j.byLabels                   ? " (specification labels)"
                                                                             : "";
        text += why;
    }
    return text;
}


} // namespace

// Item and block always appear; the other pieces bring their own punctuation and vanish with it
// when empty. With neither value nor message nor asks, only "ITEM (BLOCK)" remains.
std::string FindingText(const Finding& f, bool withProfile)
{
    std::string text = f.item;
    if (!f.value.empty())
        text += " = " + OneLine(f.value);
    const std::string& why = f.message.empty() ? f.asks : f.message;
    if (!why.empty())
        text += ": " + OneLine(why);
    return text + " (" + f.block + (withProfile && !f.profile.empty() ? ", " + f.profile : std::string()) + ")";
}

std::string FormatCheckText(const CheckReport& report, const TextReportOptions& options)
{
    const FileFacts& facts = report.facts;
    const VerdictCounts& n = report.counts;
    std::string out = facts.path + ": " + std::string(VerdictName(report.Overall())) + " (" + std::to_string(n.fail) +
                      " FAIL, " + std::to_string(n.warn) + " WARN, " + std::to_string(n.pass) + " PASS";
    // FAIL, WARN and PASS are printed even at 0, while NOT JUDGED and NOTE appear only when there
    // are some.
    if (n.notJudged)
        out += ", " + std::to_string(n.notJudged) + " NOT JUDGED";
    if (n.note)
        out += ", " + Counted(n.note, "NOTE", "NOTEs");
    out += ")\n";
    // After a fatal error the sections on the contents are skipped, but the verdicts below are
    // still written, so the reader sees what was judged.
    if (facts.fatal.empty()) {
        const MetadataCopyFacts* copy = facts.values();
        const TimelineClock clock = ClockOf(facts.timeline);
        if (!report.profiles.empty())
            Line(out, 2, "Shim", 10, ProfilesText(report));
        else
            Line(out, 2, "Shim", 10, "no AS-11 metadata");
        if (copy && copy->hasCore) {
            std::string shim;
            // Name and version are joined in the order the core list has them, with a space
            // between.
            for (const ItemFacts& item : copy->core)
                if (item.rule->itemName == "ShimName" || item.rule->itemName == "ShimVersion")
                    shim += (shim.empty() ? "" : " ") + OneLine(DisplayValue(item, clock));
            Line(out, 2, "ShimName", 10, shim);
        }
        if (copy && !copy->claims.specificationLabels.empty()) {
            std::string labels;
            for (const UniversalLabel& l : copy->claims.specificationLabels)
                labels += (labels.empty() ? "" : " ") + l.toString();
            Line(out, 2, "Labels", 10, labels);
        }
        AppendTimeline(out, facts);
        if (copy && copy->hasCore)
            AppendItems(out, "AS-11 core", copy->core, clock);
        if (copy && copy->hasUKDPP)
            AppendItems(out, "UK DPP", copy->ukdpp, clock);
        AppendDocuments(out, facts);
        AppendParts(out, facts);
        AppendEssence(out, facts);
        AppendPartitions(out, facts);
    }
    out += "  Verdicts\n";
    // With a single profile its name would be the same on every line, so FindingText is asked for
    // it only when several were judged.
    const bool profiles = report.profiles.size() > 1;
    // One run over the findings per verdict gives the grouping and keeps the original order within
    // a group. PASS is handled below; any further Verdict value must be added to this list, or its
    // findings would not be printed.
    for (const Verdict shown : {Verdict::Fail, Verdict::Warn, Verdict::NotJudged, Verdict::Note})
        for (const Finding& f : report.findings)
            if (f.verdict == shown)
                AppendFinding(out, f, profiles);
    if (options.listPasses) {
        for (const Finding& f : report.findings)
            if (f.verdict == Verdict::Pass)
                AppendFinding(out, f, profiles);
    } else if (n.pass) {
        out += "    PASS " + Counted(n.pass, "verdict", "verdicts") + " (--verbose lists them)\n";
    }
    return out;
}

} // namespace mxfxmp::check
