#include "check/CheckHtml.hpp"

#include "check/FactViews.hpp"
#include "check/HtmlStyle.hpp"
#include "check/HtmlText.hpp"
#include "check/ItemValues.hpp"
#include "check/PictureCoding.hpp"
#include "check/TimelineSvg.hpp"
#include "check/TimelineView.hpp"
#include "mapping/AS11ItemRules.hpp"

#include <cstdio>

namespace mxfxmp::check {

namespace {

std::string_view VerdictClass(Verdict v)
{
    switch (v) {
    case Verdict::Fail: return "fail";
    case Verdict::Warn: return "warn";
    case Verdict::NotJudged: return "notjudged";
    case Verdict::Note: return "note";
    case Verdict::Pass: break;
    }
    return "pass";
}

std::string Counted(std::size_t n, std::string_view one, std::string_view many)
{
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

class Page {
public:
    explicit Page(std::string& out) : out_(out) {}
    void Raw(std::string_view text) { out_ += text; }
    void Text(std::string_view text) { AppendHtmlText(out_, text); }
    void Path(std::string_view path) { AppendHtmlPath(out_, path); }
    // <td> with the column's name for the stacked layout of narrow windows.
    void Cell(std::string_view label, std::string_view text, std::string_view cls = {})
    {
        Raw("<td data-label=\"");
        Raw(label);
        Raw("\"");
        if (!cls.empty()) {
            Raw(" class=\"");
            Raw(cls);
            Raw("\"");
        }
        Raw(">");
        Text(text);
        Raw("</td>");
    }
    void Head(std::initializer_list<std::string_view> columns)
    {
        Raw("<thead><tr>");
        for (const auto c : columns) {
            Raw("<th>");
            Raw(c);
            Raw("</th>");
        }
        Raw("</tr></thead>");
    }

private:
    std::string& out_;
};

// The profiles the file was judged against, as people name them: "UK DPP HD 1.1", "AS-11 X9
// (NABA DPP HD, AVC)"; several when the file claims several.
std::string ShimText(const CheckReport& report)
{
    std::string shim;
    for (const JudgedProfile& judged : report.profiles)
        shim += (shim.empty() ? "" : " + ") + std::string(judged.profile->name) +
                (judged.chosen ? " (asked for)" : judged.placeholder ? " (placeholder)" : "");
    return shim;
}

std::string BaseName(std::string_view path)
{
    const auto slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Where a verdict lies on the timeline, when its rule names a place.
std::optional<TimelineSpot> PlaceOf(const Finding& f)
{
    if (f.place) {
        static constexpr TimelineSpot::Kind kKinds[] = {TimelineSpot::Kind::Part,    TimelineSpot::Kind::Overlap,
                                                        TimelineSpot::Kind::PastEnd, TimelineSpot::Kind::LineUp,
                                                        TimelineSpot::Kind::IdentClock, TimelineSpot::Kind::Break};
        return TimelineSpot{kKinds[static_cast<std::size_t>(f.place->kind)], f.place->part, f.place->other};
    }
    const auto partIndex = [&]() -> std::optional<std::size_t> {
        constexpr std::string_view prefix = "part ";
        if (f.item.rfind(prefix, 0) != 0)
            return std::nullopt;
        std::size_t n = 0;
        for (std::size_t i = prefix.size(); i < f.item.size(); ++i) {
            if (f.item[i] < '0' || f.item[i] > '9')
                return std::nullopt;
            n = n * 10 + static_cast<std::size_t>(f.item[i] - '0');
        }
        return n ? std::optional<std::size_t>(n - 1) : std::nullopt;
    };
    if (f.rule == "line-up")
        return TimelineSpot{TimelineSpot::Kind::LineUp};
    if (f.rule == "ident-clock")
        return TimelineSpot{TimelineSpot::Kind::IdentClock};
    const auto part = partIndex();
    if (!part)
        return std::nullopt;
    if (f.rule == "part-span" && f.message.find("overlap") != std::string::npos && *part > 0)
        return TimelineSpot{TimelineSpot::Kind::Overlap, *part - 1, *part};
    if (f.rule == "part-span")
        return TimelineSpot{TimelineSpot::Kind::PastEnd, *part};
    if (f.rule == "part-number" || f.rule == "part-total")
        return TimelineSpot{TimelineSpot::Kind::Part, *part};
    return std::nullopt;
}

TimelineView TimelineOf(const CheckReport& result)
{
    const FileFacts& facts = result.facts;
    const TimelineClock clock = ClockOf(facts.timeline);
    TimelineInput in;
    in.duration = facts.timeline.duration;
    in.base = clock.base;
    in.startTimecode = clock.start;
    if (facts.timeline.editRate)
        in.rateText = FormatRational(*facts.timeline.editRate) + (clock.base.dropFrame ? " drop frame" : "");
    const ProgrammeView programme = ProgrammeOf(facts);
    for (const PartView& p : programme.parts)
        in.parts.push_back({p.number, p.total, p.offset, p.duration});
    if (const MetadataCopyFacts* copy = facts.values(); copy && copy->hasUKDPP) {
        for (const ItemFacts& item : copy->ukdpp) {
            const bool lineUp = item.rule->itemName == "LineUpStart";
            if (!lineUp && item.rule->itemName != "IdentClockStart")
                continue;
            const auto position = item.value ? IntegerValue(*item.value) : std::nullopt;
            if (!position)
                continue;
            in.marks.push_back({lineUp ? TimelineSpot::Kind::LineUp : TimelineSpot::Kind::IdentClock,
                                ItemName(*item.rule), position, std::nullopt});
        }
    }
    for (const Finding& f : result.findings) {
        if (f.verdict != Verdict::Fail && f.verdict != Verdict::Warn)
            continue;
        if (const auto place = PlaceOf(f))
            in.problems.push_back({*place, f.verdict == Verdict::Fail, std::string(f.rule), f.message});
    }
    return BuildTimelineView(in);
}

void AppendBanner(Page& page, const CheckReport& result)
{
    const FileFacts& facts = result.facts;
    const Verdict verdict = result.Overall();
    page.Raw("<header class=\"banner ");
    page.Raw(VerdictClass(verdict));
    page.Raw("\" id=\"banner\"><span class=\"verdict\">");
    page.Raw(VerdictName(verdict));
    page.Raw("</span><span class=\"file\">");
    page.Path(facts.path);
    page.Raw("</span><span class=\"shim\">");
    const std::string shim = ShimText(result);
    page.Text(shim.empty() ? std::string(facts.fatal.empty() ? "no AS-11 metadata" : "not read") : shim);
    page.Raw("</span><span class=\"counts\">");
    page.Text(std::to_string(result.counts.fail) + " FAIL · " + std::to_string(result.counts.warn) + " WARN · " +
              std::to_string(result.counts.pass) + " PASS" +
              (result.counts.notJudged ? " · " + std::to_string(result.counts.notJudged) + " NOT JUDGED" : std::string()));
    page.Raw("</span></header>\n");
}

void AppendFindingRows(Page& page, const CheckReport& result, Verdict shown)
{
    for (const Finding& f : result.findings) {
        if (f.verdict != shown)
            continue;
        page.Raw("<tr class=\"");
        page.Raw(VerdictClass(f.verdict));
        page.Raw("\">");
        page.Cell("Verdict", VerdictName(f.verdict), "v");
        page.Cell("Rule", f.rule, "rule");
        page.Cell("Block", f.block, "block");
        page.Cell("Item", f.item);
        page.Cell("Found", f.value, "value");
        // What the rule asks, then (for a verdict other than PASS) what is wrong or why.
        page.Cell("What the rule asks",
                  f.message.empty() || f.message == f.asks ? f.asks
                  : f.asks.empty()                         ? f.message
                                                           : f.asks + " — " + f.message);
        page.Raw("</tr>\n");
    }
}

// A table of the verdicts of the given kinds, in that order.
void AppendVerdictTable(Page& page, const CheckReport& result, std::initializer_list<Verdict> shown)
{
    page.Raw("<table class=\"stack verdicts\">");
    page.Head({"Verdict", "Rule", "Block", "Item", "Found", "What the rule asks"});
    page.Raw("<tbody>\n");
    for (const Verdict v : shown)
        AppendFindingRows(page, result, v);
    page.Raw("</tbody></table>");
}

void AppendVerdicts(Page& page, const CheckReport& result)
{
    page.Raw("<section id=\"verdicts\"><h2>FAIL and WARN verdicts</h2>\n");
    if (result.counts.fail + result.counts.warn == 0) {
        page.Raw("<p>No rule fails or warns.</p>");
    } else {
        AppendVerdictTable(page, result, {Verdict::Fail, Verdict::Warn});
    }
    page.Raw("</section>\n");
}

void AppendTimeline(Page& page, std::string& out, const TimelineView& view)
{
    page.Raw("<section id=\"timeline\"><h2>Timeline</h2>\n");
    if (view.duration <= 0) {
        page.Raw("<p class=\"note\">No timeline to draw: ");
        page.Text(view.note);
        page.Raw(".</p></section>\n");
        return;
    }
    page.Raw("<p>Material package: <span class=\"tc\">");
    page.Text(view.durationText);
    page.Raw("</span> (");
    page.Text(Counted(static_cast<std::size_t>(view.duration), "frame", "frames"));
    if (!view.rateText.empty()) {
        page.Raw(" at ");
        page.Text(view.rateText);
    }
    page.Raw(") from <span class=\"tc\">");
    page.Text(view.startText);
    page.Raw("</span> to <span class=\"tc\">");
    page.Text(view.endText);
    page.Raw("</span>.</p>\n");
    AppendTimelineSvg(out, view);
    page.Raw("\n<p class=\"legend\"><span><i class=\"swatch part\"></i>part</span><span><i class=\"swatch break\">"
             "</i>break</span><span><i class=\"swatch mark\"></i>line-up, ident clock</span><span><i class=\"swatch "
             "fail\"></i>a problem a rule places here</span></p>\n");

    page.Raw("<table class=\"stack layout\">");
    page.Head({"What", "Start", "Duration", "End", "Where the file says it"});
    page.Raw("<tbody>\n");
    for (const TimelineMark& m : view.marks) {
        page.Raw("<tr class=\"mark-row\">");
        page.Cell("What", m.name);
        page.Cell("Start", m.frame ? m.timecode : m.written, "tc");
        page.Cell("Duration", "");
        page.Cell("End", "");
        page.Cell("Where the file says it",
                  m.source + (m.written.empty() ? std::string() : " \"" + m.written + "\"") +
                      (m.note.empty() ? std::string() : ": " + m.note));
        page.Raw("</tr>\n");
    }
    std::size_t nextBreak = 0;
    for (const TimelinePart& p : view.parts) {
        page.Raw("<tr class=\"part-row\">");
        page.Cell("What", p.label);
        page.Cell("Start", p.startTimecode, "tc");
        page.Cell("Duration", p.durationTimecode, "tc");
        page.Cell("End", p.endTimecode, "tc");
        page.Cell("Where the file says it", "AS_11_Segmentation, segment " + std::to_string(p.index + 1));
        page.Raw("</tr>\n");
        for (; nextBreak < view.breaks.size() && view.breaks[nextBreak].after == p.index; ++nextBreak) {
            const TimelineBreak& b = view.breaks[nextBreak];
            page.Raw("<tr class=\"break-row\">");
            page.Cell("What", "break");
            page.Cell("Start", b.startTimecode, "tc");
            page.Cell("Duration", b.durationTimecode, "tc");
            page.Cell("End", "");
            page.Cell("Where the file says it", "between the parts");
            page.Raw("</tr>\n");
        }
    }
    if (view.partsLeftOut) {
        page.Raw("<tr class=\"part-row\"><td colspan=\"5\" class=\"note\">");
        page.Text("and " + std::to_string(view.partsLeftOut) + " more parts, not shown");
        page.Raw("</td></tr>\n");
    }
    page.Raw("</tbody></table></section>\n");
}

void AppendMetadata(Page& page, const FileFacts& facts)
{
    const MetadataCopyFacts* copy = facts.values();
    page.Raw("<section id=\"metadata\"><h2>Metadata</h2>\n");
    if (!copy || (!copy->hasCore && !copy->hasUKDPP)) {
        page.Raw("<p class=\"note\">No AS-11 metadata.</p></section>\n");
        return;
    }
    const TimelineClock clock = ClockOf(facts.timeline);
    auto group = [&](std::string_view heading, const std::vector<ItemFacts>& items) {
        page.Raw("<h3>");
        page.Text(heading);
        page.Raw("</h3><table class=\"properties\"><tbody>\n");
        for (const ItemFacts& item : items) {
            page.Raw("<tr><th scope=\"row\">");
            page.Text(item.rule->propertyPath.empty() ? item.rule->itemName : item.rule->propertyPath);
            page.Raw("</th>");
            if (item.present) {
                page.Raw("<td class=\"value\">");
                page.Text(DisplayValue(item, clock));
            } else {
                page.Raw("<td class=\"absent\">(absent)");
            }
            page.Raw("</td></tr>\n");
        }
        page.Raw("</tbody></table>\n");
    };
    if (copy->hasCore)
        group("AS-11 core", copy->core);
    if (copy->hasUKDPP)
        group("UK DPP", copy->ukdpp);
    page.Raw("</section>\n");
}

void Row(Page& page, std::string_view name, std::string_view value)
{
    page.Raw("<tr><th scope=\"row\">");
    page.Text(name);
    page.Raw("</th><td>");
    page.Text(value);
    page.Raw("</td></tr>\n");
}

std::string Optional(const std::optional<std::uint32_t>& v) { return v ? std::to_string(*v) : std::string("?"); }

void AppendEssence(Page& page, const FileFacts& facts)
{
    const EssenceFacts& e = facts.essence;
    page.Raw("<section id=\"essence\"><h2>Essence</h2><table class=\"properties\"><tbody>\n");
    if (const auto& p = e.picture) {
        const std::string name = p->coding ? PictureCodingName(*p->coding) : std::string();
        Row(page, "Picture coding", name.empty() ? (p->coding ? p->coding->toString() : std::string("not given")) : name);
        if (p->coding)
            Row(page, "Picture coding label", p->coding->toString());
        Row(page, "Frame", Optional(FrameWidth(*p)) + "x" + Optional(FrameHeight(*p)));
        if (p->sampleRate)
            Row(page, "Frame rate", FormatRational(*p->sampleRate));
        if (p->frameLayout)
            Row(page, "Scan", std::string(IsInterlaced(*p) ? "interlaced" : "progressive") + " (" +
                                  FrameLayoutName(*p->frameLayout) + ")");
        if (p->aspectRatio)
            Row(page, "Aspect ratio", FormatRational(*p->aspectRatio));
        if (const auto afd = ActiveFormatOf(facts)) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x", afd->byte);
            Row(page, "AFD", std::to_string(afd->code) + " (" + byte + ", " + (afd->wideFrame ? "16:9" : "4:3") + " frame)");
        } else {
            Row(page, "AFD", "none");
        }
    } else {
        Row(page, "Picture", "no picture descriptor");
    }
    Row(page, "Sound tracks", std::to_string(e.soundTracks));
    for (std::size_t i = 0; i < e.sound.size(); ++i) {
        const SoundFacts& s = e.sound[i];
        std::string text = Counted(s.channelCount.value_or(0), "channel", "channels");
        if (s.samplingRate)
            text += ", " + (s.samplingRate->denominator == 1 ? std::to_string(s.samplingRate->numerator)
                                                               : FormatRational(*s.samplingRate)) + " Hz";
        if (s.quantizationBits)
            text += ", " + std::to_string(*s.quantizationBits) + "-bit";
        if (s.linkedTrackID)
            text += ", track " + std::to_string(*s.linkedTrackID);
        Row(page, "Sound " + std::to_string(i + 1), text);
    }
    page.Raw("</tbody></table></section>\n");
}

void AppendPartitions(Page& page, const FileFacts& facts)
{
    page.Raw("<section id=\"partitions\"><h2>Partitions</h2><table class=\"stack partitions\">");
    page.Head({"Partition", "Status", "Offset", "Header metadata", "Index", "Essence"});
    page.Raw("<tbody>\n");
    for (std::size_t i = 0; i < facts.partitions.size(); ++i) {
        const PartitionFacts& p = facts.partitions[i];
        std::string metadata;
        if (p.headerByteCount) {
            metadata = Counted(p.headerByteCount, "byte", "bytes");
            for (std::size_t c = 0; c < facts.copies.size(); ++c) {
                const MetadataCopyFacts& copy = facts.copies[c];
                if (copy.partition != i)
                    continue;
                metadata += !copy.decoded ? ", cannot be decoded"
                            : copy.hasCore ? (copy.hasUKDPP ? ", AS-11 core + UK DPP" : ", AS-11 core")
                                           : ", no AS-11";
                if (copy.decoded && facts.valuesCopy == c)
                    metadata += facts.valuesCopyIsFinal ? " (final: shown)" : " (shown)";
            }
        }
        page.Raw("<tr>");
        page.Cell("Partition", PartitionKindName(p));
        page.Cell("Status", PartitionStatusName(p));
        page.Cell("Offset", std::to_string(p.offset), "num");
        page.Cell("Header metadata", metadata);
        page.Cell("Index", p.indexByteCount ? Counted(p.indexByteCount, "byte", "bytes") + " (IndexSID " +
                                                  std::to_string(p.indexSID) + ")"
                                            : std::string());
        page.Cell("Essence", p.bodySID ? "BodySID " + std::to_string(p.bodySID) : std::string());
        page.Raw("</tr>\n");
    }
    page.Raw("</tbody></table>\n<p>Random index pack: ");
    page.Text(facts.rip.present ? Counted(facts.rip.entries.size(), "entry", "entries") : "none");
    page.Raw(".</p></section>\n");
}

// Rules that apply but could not be judged (what they need is not read, or not in the file), and
// what optional rules note: neither PASS nor FAIL, folded like the PASS verdicts.
void AppendUnjudged(Page& page, const CheckReport& result)
{
    if (result.counts.notJudged + result.counts.note == 0)
        return;
    page.Raw("<section id=\"unjudged\"><details><summary>");
    std::string summary;
    if (result.counts.notJudged)
        summary = std::to_string(result.counts.notJudged) + " NOT JUDGED";
    if (result.counts.note)
        summary += (summary.empty() ? "" : ", ") + Counted(result.counts.note, "NOTE", "NOTES");
    page.Text(summary);
    page.Raw("</summary>");
    AppendVerdictTable(page, result, {Verdict::NotJudged, Verdict::Note});
    page.Raw("</details></section>\n");
}

void AppendPasses(Page& page, const CheckReport& result)
{
    if (result.counts.pass == 0)
        return;
    page.Raw("<section id=\"passes\"><details><summary>");
    page.Text(Counted(result.counts.pass, "PASS verdict", "PASS verdicts"));
    page.Raw("</summary>");
    AppendVerdictTable(page, result, {Verdict::Pass});
    page.Raw("</details></section>\n");
}

} // namespace

std::string FormatCheckHtml(const CheckReport& result, const HtmlReportOptions& options)
{
    std::string out;
    out.reserve(48 * 1024);
    Page page(out);
    const FileFacts& facts = result.facts;
    AppendHtmlHead(out, std::string(VerdictName(result.Overall())) + " — " + BaseName(facts.path) + " — mxfxmp check");
    page.Raw("<main>\n<h1>AS-11 check of ");
    page.Text(BaseName(facts.path));
    page.Raw("</h1>\n");
    AppendBanner(page, result);
    if (!facts.fatal.empty()) {
        page.Raw("<p class=\"note\">");
        page.Text(facts.fatal);
        page.Raw("</p>\n");
    }
    AppendVerdicts(page, result);
    if (facts.fatal.empty()) {
        AppendTimeline(page, out, TimelineOf(result));
        AppendMetadata(page, facts);
        AppendEssence(page, facts);
        AppendPartitions(page, facts);
    }
    AppendUnjudged(page, result);
    AppendPasses(page, result);
    page.Raw("</main>\n");
    AppendHtmlFoot(out, options.generator);
    return out;
}

HtmlIndexRow IndexRowOf(const CheckReport& result)
{
    HtmlIndexRow row;
    row.file = result.facts.path;
    row.verdict = result.Overall();
    row.fails = result.counts.fail;
    row.warns = result.counts.warn;
    row.passes = result.counts.pass;
    row.shim = ShimText(result);
    if (result.facts.fatal.empty() && result.facts.timeline.duration) {
        const TimelineClock clock = ClockOf(result.facts.timeline);
        row.duration = FormatTimecode(*result.facts.timeline.duration, clock.base);
        row.parts = ProgrammeOf(result.facts).parts.size();
    }
    return row;
}

} // namespace mxfxmp::check
