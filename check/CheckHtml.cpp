/*
 * Turns one CheckReport into a complete HTML page, appended piece by piece to a single string.
 * FormatCheckHtml owns that string and fixes the order of the sections; a Page refers to it, so
 * helpers that write through Page and those that take the string itself (head, timeline drawing,
 * foot) land in the order they are called. The findings are walked once for each verdict kind
 * shown and once more to place problems on the timeline. When facts.fatal is set, the sections
 * built from the file's facts are left out and the banner, the reason and the verdict tables
 * remain. IndexRowOf condenses the same report into one row of the index page.
 */
#include "check/CheckHtml.hpp"

#include "check/FactViews.hpp"
#include "check/HtmlStyle.hpp"
#include "check/HtmlText.hpp"
#include "check/ItemValues.hpp"
#include "check/PictureCoding.hpp"
#include "check/TimelineSvg.hpp"
#include "check/TimelineView.hpp"
#include "mapping/ShimProfile.hpp"

#include <algorithm>
#include <cstdio>

namespace mxfxmp::check {

namespace {

// Exactly 1 takes the singular, so 0 gives "0 frames" and 1 gives "1 frame".
std::string Counted(std::size_t n, std::string_view one, std::string_view many)
{
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Holds a reference, not a copy: the string must outlive the Page, and text appended to it
// directly falls between what the Page writes before and after. Raw appends unchanged, so it is
// given markup and fixed words; text that comes from the file goes through Text or Path instead.
class Page {
public:
    explicit Page(std::string& out) : out_(out) {}
    void Raw(std::string_view text) { out_ += text; }
    void Text(std::string_view text) { AppendHtmlText(out_, text); }
    void Path(std::string_view path) { AppendHtmlPath(out_, path); }
    // <td> with the column's name for the stacked layout of narrow windows.
    void Cell(std::string_view label, std::string_view text, std::string_view cls = {})
    {
        Open(label, cls);
        Text(text);
        Raw("</td>");
    }
    // The same, for a text that may be a path: it wraps at its folders first.
    void PathCell(std::string_view label, std::string_view text, std::string_view cls = {})
    {
        Open(label, cls);
        Path(text);
        Raw("</td>");
    }
    // The names go out unchanged. Their order must match the order in which the rows add their
    // cells, as nothing else ties a cell to its column.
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
    // The label and class are written as they are inside quotes, so both must be fixed words
    // without quotes or angle brackets. An empty class writes no attribute.
    void Open(std::string_view label, std::string_view cls)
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
    }

    std::string& out_;
};

// The profiles the file was judged against, as people name them: "UK DPP HD 1.1", "AS-11 X9
// (NABA DPP HD, AVC)"; several when the file claims several.
std::string ShimText(const CheckReport& report)
{
    // Keeps the report's order. A profile that is both chosen and a placeholder reads "(asked
    // for)", as that is tested first. The result is empty when no profile was judged, which the
    // banner uses to pick another text.
    std::string shim;
    for (const JudgedProfile& judged : report.profiles)
        shim += (shim.empty() ? "" : " + ") + std::string(judged.profile->name) +
                (judged.chosen ? " (asked for)" : judged.placeholder ? " (placeholder)" : "");
    return shim;
}

// Both separators count, on whichever platform the check runs. A path without one is returned
// whole; a path that ends in one gives an empty name.
std::string BaseName(std::string_view path)
{
    const auto slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Where a verdict lies on the timeline, when its rule names a place.
std::optional<TimelineSpot> PlaceOf(const Finding& f)
{
    // A place the rule gives itself wins over anything read from the texts below. The table is
    // indexed by the number of the place's kind, so it must follow the order of that enum and have
    // an entry for each of its values.
    if (f.place) {
        static constexpr TimelineSpot::Kind kKinds[] = {TimelineSpot::Kind::Part,    TimelineSpot::Kind::Overlap,
                                                        TimelineSpot::Kind::PastEnd, TimelineSpot::Kind::LineUp,
                                                        TimelineSpot::Kind::IdentClock, TimelineSpot::Kind::Break};
        return TimelineSpot{kKinds[static_cast<std::size_t>(f.place->kind)], f.place->part, f.place->other};
    }
    // Turns the item "part 3" into index 2. Anything but digits after the prefix gives nothing,
    // and so do "part 0" and a bare "part ", because n is then still 0 and there is no index
    // before it.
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
    // These two rules speak of a mark, not of a part, so they are settled before the item is read
    // as a part number.
    if (f.rule == "line-up")
        return TimelineSpot{TimelineSpot::Kind::LineUp};
    if (f.rule == "ident-clock")
        return TimelineSpot{TimelineSpot::Kind::IdentClock};
    const auto part = partIndex();
    if (!part)
        return std::nullopt;
    // An overlap lies between a part and the one before it: "part 3" gives the indexes 1 and 2.
    // Without the test for *part > 0 the subtraction would wrap for the first part, which goes on
    // to PastEnd instead. The kind hangs on the word "overlap" in the message, so rewording that
    // message changes what is drawn.
    if (f.rule == "part-span" && f.message.find("overlap") != std::string::npos && *part > 0)
        return TimelineSpot{TimelineSpot::Kind::Overlap, *part - 1, *part};
    if (f.rule == "part-span")
        return TimelineSpot{TimelineSpot::Kind::PastEnd, *part};
    if (f.rule == "part-number" || f.rule == "part-total")
        return TimelineSpot{TimelineSpot::Kind::Part, *part};
    // A finding of another rule gets no spot even when it names a part; its verdict still stands
    // in the tables.
    return std::nullopt;
}

// Gathers everything the drawing needs into one TimelineInput, so that BuildTimelineView depends
// on neither FileFacts nor the findings. The same clock gives the base and the start, which keeps
// the timecodes consistent with each other.
TimelineView TimelineOf(const CheckReport& result)
{
    const FileFacts& facts = result.facts;
    const TimelineClock clock = ClockOf(facts.timeline);
    TimelineInput in;
    in.duration = facts.timeline.duration;
    in.base = clock.base;
    in.startTimecode = clock.start;
    // Stays empty when the file gives no edit rate; AppendTimeline prints a rate only when its
    // view has one.
    if (facts.timeline.editRate)
        in.rateText = FormatRational(*facts.timeline.editRate) + (clock.base.dropFrame ? " drop frame" : "");
    const ProgrammeView programme = ProgrammeOf(facts);
    for (const PartView& p : programme.parts)
        in.parts.push_back({p.number, p.total, p.offset, p.duration});
    // The marks the rules judge: positions, or the X shims' timecode texts placed against the
    // material's start (the view counts them as the timecode does, drop frame included).
    in.timecodeCountsFrames = TimecodeCountsPictureFrames(facts);
    for (const LayoutMarkView& m : LayoutMarksOf(facts))
        in.marks.push_back({m.lineUp ? TimelineSpot::Kind::LineUp : TimelineSpot::Kind::IdentClock, m.name,
                            m.position, m.timecode});
    if (auto stated = StatedProgrammeDurationOf(facts))
        in.total = TimelineInput::Total{std::move(stated->name), stated->frames, std::move(stated->timecode)};
    // Only FAIL and WARN count as problems to draw. One without a place is passed over here but is
    // still listed in the verdict table above the timeline. The flag after the place is true for
    // FAIL and false for WARN.
    for (const Finding& f : result.findings) {
        if (f.verdict != Verdict::Fail && f.verdict != Verdict::Warn)
            continue;
        if (const auto place = PlaceOf(f))
            in.problems.push_back({*place, f.verdict == Verdict::Fail, std::string(f.rule), f.message});
    }
    return BuildTimelineView(in);
}

// "0 FAIL · 2 WARN · 34 PASS · 2 NOT JUDGED · 1 NOTE": NOT JUDGED and NOTE when there are some.
std::string CountsText(const VerdictCounts& n)
{
    std::string text = std::to_string(n.fail) + " FAIL · " + std::to_string(n.warn) + " WARN · " +
                       std::to_string(n.pass) + " PASS";
    if (n.notJudged)
        text += " · " + std::to_string(n.notJudged) + " NOT JUDGED";
    // NOTE is counted as a noun and takes a plural ("2 NOTES"); the other words stay the same for
    // any number.
    if (n.note)
        text += " · " + Counted(n.note, "NOTE", "NOTES");
    return text;
}

// Overall() also gives the verdict in the page's title and in the index row, so the three agree
// for one report.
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
    // With no profile to name, the text says which of two cases holds: a fatal error gives "not
    // read", a file that was read gives "no AS-11 metadata".
    page.Text(shim.empty() ? std::string(facts.fatal.empty() ? "no AS-11 metadata" : "not read") : shim);
    page.Raw("</span><span class=\"counts\">");
    page.Text(CountsText(result.counts));
    page.Raw("</span></header>\n");
}

// Walks all findings and writes those of one verdict, so rows of the same verdict keep the
// report's order. The last cell does not repeat itself: a message equal to what the rule asks is
// shown once, and when one of the two is empty the other stands alone.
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
        // A file judged against several profiles: which one each verdict is of.
        const XMP_PLUGIN::ShimProfile* profile =
            result.profiles.size() > 1 && !f.profile.empty() ? XMP_PLUGIN::FindShimProfile(f.profile) : nullptr;
        // The profile's name follows the block only when several profiles were judged and the
        // finding's own is found. Otherwise the pointer is null and the block stands alone.
        page.Cell("Block", profile ? f.block + " (" + std::string(profile->name) + ")" : f.block, "block");
        page.PathCell("Item", f.item, "item");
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
    // One walk over the findings for each kind: with {Fail, Warn} every FAIL row stands above the
    // first WARN row, whatever order the rules ran in.
    for (const Verdict v : shown)
        AppendFindingRows(page, result, v);
    page.Raw("</tbody></table>");
}

void AppendVerdicts(Page& page, const CheckReport& result)
{
    page.Raw("<section id=\"verdicts\"><h2>FAIL and WARN verdicts</h2>\n");
    // The section is written even when nothing is wrong, with a sentence in place of the table.
    // The choice rests on the counts while the rows come from the findings, so the two must agree,
    // or a table could appear without rows.
    if (result.counts.fail + result.counts.warn == 0) {
        page.Raw("<p>No rule fails or warns.</p>");
    } else {
        AppendVerdictTable(page, result, {Verdict::Fail, Verdict::Warn});
    }
    page.Raw("</section>\n");
}

// Takes the string beside the Page because the drawing is appended to it directly. Both must stand
// for the same string, or the SVG would not land between the sentence and its legend.
void AppendTimeline(Page& page, std::string& out, const TimelineView& view)
{
    page.Raw("<section id=\"timeline\"><h2>Timeline</h2>\n");
    // Without a positive duration there is no length to draw against, so the view's note says why.
    // The section is closed here because the return skips the closing tags at the end.
    if (view.duration <= 0) {
        page.Raw("<p class=\"note\">No timeline to draw: ");
        page.Text(view.note);
        page.Raw(".</p></section>\n");
        return;
    }
    page.Raw("<p>Material package: <span class=\"tc\">");
    page.Text(view.durationText);
    page.Raw("</span> (");
    // The early return above leaves only positive durations, so the cast to an unsigned count
    // cannot wrap.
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
    // Marks come before the parts. A mark is a point without a length, so its Duration and End
    // cells stay empty, but they are still written to keep the columns in line.
    for (const TimelineMark& m : view.marks) {
        page.Raw("<tr class=\"mark-row\">");
        page.Cell("What", m.name);
        // A mark without a frame could not be given a computed timecode, so it shows the text as
        // the file wrote it.
        page.Cell("Start", m.frame ? m.timecode : m.written, "tc");
        page.Cell("Duration", "");
        page.Cell("End", "");
        // Leaves out the quotes when nothing was written and the colon when there is no note, so
        // the shortest form is the source alone.
        page.Cell("Where the file says it",
                  m.source + (m.written.empty() ? std::string() : " \"" + m.written + "\"") +
                      (m.note.empty() ? std::string() : ": " + m.note));
        page.Raw("</tr>\n");
    }
    // Moves through the breaks once, alongside the parts, and does not go back. This needs
    // view.breaks in the order of the parts they follow: a break whose `after` matches none of the
    // remaining parts would hold back every break behind it.
    std::size_t nextBreak = 0;
    for (const TimelinePart& p : view.parts) {
        page.Raw("<tr class=\"part-row\">");
        page.Cell("What", p.label);
        page.Cell("Start", p.startTimecode, "tc");
        page.Cell("Duration", p.durationTimecode, "tc");
        page.Cell("End", p.endTimecode, "tc");
        // The index counts from 0 and the segments from 1, so index 0 reads "segment 1".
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
    // The view may list fewer parts than there are, and this row accounts for the rest. Its
    // colspan must equal the number of columns given to Head above.
    if (view.partsLeftOut) {
        page.Raw("<tr class=\"part-row\"><td colspan=\"5\" class=\"note\">");
        page.Text("and " + std::to_string(view.partsLeftOut) + " more parts, not shown");
        page.Raw("</td></tr>\n");
    }
    if (const auto& t = view.total) {
        // What the file states of the whole programme, beside what its own parts add up to (a
        // programme in several files states the whole; the rules judge which it should be).
        page.Raw("<tr class=\"total-row\">");
        page.Cell("What", "programme duration");
        page.Cell("Start", "");
        // As with the marks, a duration that has no frame count is shown as written.
        page.Cell("Duration", t->frames ? t->timecode : t->written, "tc");
        page.Cell("End", "");
        page.Cell("Where the file says it",
                  t->source + (t->written.empty() ? std::string() : " \"" + t->written + "\"") +
                      (t->note.empty() ? std::string() : ": " + t->note) + "; the parts here add up to " +
                      t->partsTimecode);
        page.Raw("</tr>\n");
    }
    page.Raw("</tbody></table></section>\n");
}

// One line of a two-column table. Name and value both go through Text, so callers hand over values
// from the file as they are.
void Row(Page& page, std::string_view name, std::string_view value)
{
    page.Raw("<tr><th scope=\"row\">");
    page.Text(name);
    page.Raw("</th><td>");
    page.Text(value);
    page.Raw("</td></tr>\n");
}

// The metadata as `read --text` shows it: the rows of the plug-in's packet, a table per group.
void AppendMetadata(Page& page, const FileFacts& facts)
{
    page.Raw("<section id=\"metadata\"><h2>Metadata</h2>\n");
    // The order of the tests matters: an error explains why nothing is shown, an unset packet says
    // only that it was not read, and an empty one says that there is no AS-11 metadata. Only after
    // these three may the packet be used as a list of rows.
    if (!facts.packetError.empty()) {
        page.Raw("<p class=\"note\">The plug-in reads none of the file's AS-11 metadata: ");
        page.Text(facts.packetError);
        page.Raw(".</p>\n");
    } else if (!facts.packet) {
        page.Raw("<p class=\"note\">The metadata was not read.</p>\n");
    } else if (facts.packet->empty()) {
        page.Raw("<p class=\"note\">No AS-11 metadata.</p>\n");
    } else {
        const std::vector<PacketRow>& rows = *facts.packet;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // A new table starts wherever the group differs from the row before, so rows of one
            // group must be adjacent: groups A, A, B, A would give three tables, two of them
            // headed A. Testing i == 0 first keeps rows[i - 1] from being reached for the first
            // row.
            if (i == 0 || rows[i].group != rows[i - 1].group) {
                // Closes the table of the group before. The first row has none to close, and the
                // last table is closed after the loop.
                if (i)
                    page.Raw("</tbody></table>\n");
                page.Raw("<h3>");
                page.Text(rows[i].group);
                page.Raw("</h3><table class=\"properties packet\"><tbody>\n");
            }
            page.Raw("<tr><th scope=\"row\">");
            page.Path(rows[i].name);
            page.Raw("</th><td class=\"value\">");
            // The line feed goes between two lines, so a value of one line gets none.
            for (std::size_t l = 0; l < rows[i].lines.size(); ++l) {
                if (l)
                    page.Raw("\n");
                page.Text(rows[i].lines[l]);
            }
            page.Raw("</td></tr>\n");
        }
        page.Raw("</tbody></table>\n");
    }
    // Written after any of the branches above, since single problems can stand beside metadata
    // that was read.
    for (const std::string& problem : facts.packetProblems) {
        page.Raw("<p class=\"note\">Not read into the metadata: ");
        page.Text(problem);
        page.Raw(".</p>\n");
    }
    page.Raw("</section>\n");
}

// The most of a document's text a page shows: a programme's document is a few KiB; one of many
// MiB (in a generic stream) is cut, and says so.
constexpr std::size_t kMostDocumentBytes = 1 << 20;

// A document's text for a <pre>: line ends as an XML parser reads them (CR LF and CR are line
// feeds), cut after kMostDocumentBytes at a character's start.
void AppendDocumentText(Page& page, std::string_view text)
{
    std::size_t shown = std::min(text.size(), kMostDocumentBytes);
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so the cut moves back while the
    // first byte left out is one. A three-byte character starting at 1048575 is split by the cut
    // at 1048576; one step back leaves it out whole. When the text fits, shown equals its size and
    // the loop does not run.
    while (shown < text.size() && shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xc0) == 0x80)
        --shown;
    std::string lines;
    lines.reserve(shown);
    // The CR of a CR LF is dropped and its LF kept, while a lone CR becomes a line feed:
    // "a\r\nb\rc" comes out as three lines. A CR that is the last byte shown also becomes a line
    // feed, as the LF that may follow it was cut off.
    for (std::size_t i = 0; i < shown; ++i) {
        if (text[i] != '\r')
            lines += text[i];
        else if (i + 1 >= shown || text[i + 1] != '\n')
            lines += '\n';
    }
    page.Text(lines);
    // Both branches close the <pre> that the caller opened, and the note stands outside it. The
    // number left out counts bytes of the text as held, before line ends were changed.
    if (shown < text.size()) {
        page.Raw("</pre><p class=\"note\">");
        page.Text("and " + Counted(text.size() - shown, "more byte", "more bytes") + ", not shown");
        page.Raw("</p>");
    } else {
        page.Raw("</pre>");
    }
}

// The embedded documents (the X shims' XML): what carries them, then each text, folded.
void AppendDocuments(Page& page, const FileFacts& facts)
{
    // A file without documents gets no section at all, unlike the metadata section, which says
    // that there is none.
    if (facts.documents.empty())
        return;
    page.Raw("<section id=\"documents\"><h2>Embedded documents</h2>\n");
    for (std::size_t i = 0; i < facts.documents.size(); ++i) {
        const DocumentFacts& d = facts.documents[i];
        page.Raw("<div class=\"document\"><h3>");
        // Without a root name the heading falls back to the position, counted from 1: "Document 1"
        // for the first.
        page.Text(d.rootName.empty() ? "Document " + std::to_string(i + 1) : d.rootName);
        page.Raw("</h3><table class=\"properties\"><tbody>\n");
        Row(page, "Track", d.trackID ? std::to_string(*d.trackID) + (d.staticTrack ? " (static)" : "") : "not given");
        Row(page, "Carriage", d.carriage);
        Row(page, "Size", Counted(static_cast<std::size_t>(d.size), "byte", "bytes"));
        if (!d.rootNamespace.empty())
            Row(page, "Namespace", d.rootNamespace);
        if (!d.mimeType.empty())
            Row(page, "MIME type", d.mimeType);
        Row(page, "Language", d.language.empty() ? "not given" : d.language);
        // Each answer needs the one before it: the list of violations means something only once
        // the document was validated, so an empty list is not taken for "valid" when no schema was
        // applied.
        Row(page, "XML", !d.wellFormed ? "not well-formed: " + d.parseError
                         : !d.validated ? "well-formed; its schema is not known here"
                         : d.violations.empty() ? "well-formed, valid"
                                                : "well-formed, " + Counted(d.violations.size(), "schema rule broken",
                                                                            "schema rules broken"));
        page.Raw("</tbody></table>\n");
        if (!d.text.empty()) {
            page.Raw("<details><summary>");
            page.Text("The document as the file holds it (" + Counted(static_cast<std::size_t>(d.size), "byte", "bytes") + ")");
            // A line feed after <pre> is dropped by the parser: the text starts where it starts.
            page.Raw("</summary><pre class=\"xml\">\n");
            // This call also writes the closing </pre>, so only <details> is left to close here.
            AppendDocumentText(page, d.text);
            page.Raw("</details>");
        }
        page.Raw("</div>\n");
    }
    page.Raw("</section>\n");
}

// An unknown number shows as "?", so a frame with only its width known reads "1920x?".
std::string Optional(const std::optional<std::uint32_t>& v) { return v ? std::to_string(*v) : std::string("?"); }

void AppendEssence(Page& page, const FileFacts& facts)
{
    const EssenceFacts& e = facts.essence;
    page.Raw("<section id=\"essence\"><h2>Essence</h2><table class=\"properties\"><tbody>\n");
    if (const auto& p = e.picture) {
        const std::string name = p->coding ? PictureCodingName(*p->coding) : std::string();
        // Falls back in two steps: a coding without a known name shows its label, and a descriptor
        // without a coding says "not given".
        Row(page, "Picture coding", name.empty() ? (p->coding ? p->coding->toString() : std::string("not given")) : name);
        if (p->coding)
            Row(page, "Picture coding label", p->coding->toString());
        Row(page, "Frame", Optional(FrameWidth(*p)) + "x" + Optional(FrameHeight(*p)));
        if (p->sampleRate)
            Row(page, "Frame rate", FormatRational(*p->sampleRate));
        // The scan is told only when the layout is known. Without this test a missing layout would
        // have to be shown as one of the two.
        if (p->frameLayout)
            Row(page, "Scan", std::string(IsInterlaced(*p) ? "interlaced" : "progressive") + " (" +
                                  FrameLayoutName(*p->frameLayout) + ")");
        if (p->aspectRatio)
            Row(page, "Aspect ratio", FormatRational(*p->aspectRatio));
        if (const auto afd = ActiveFormatOf(facts)) {
            // A byte written as "0x0a" takes five characters with its closing zero. snprintf is
            // given the size of the array and cannot write past it.
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x", afd->byte);
            Row(page, "AFD", std::to_string(afd->code) + " (" + byte + ", " + (afd->wideFrame ? "16:9" : "4:3") + " frame)");
        } else {
            // A missing AFD is stated, while a missing frame rate, scan or aspect ratio just has
            // no row.
            Row(page, "AFD", "none");
        }
    } else {
        Row(page, "Picture", "no picture descriptor");
    }
    // This number is a fact of its own and not the length of e.sound, so it can differ from the
    // number of rows that follow.
    Row(page, "Sound tracks", std::to_string(e.soundTracks));
    for (std::size_t i = 0; i < e.sound.size(); ++i) {
        const SoundFacts& s = e.sound[i];
        std::string text = Counted(s.channelCount.value_or(0), "channel", "channels");
        // A whole rate is shown as a plain number, such as "48000 Hz"; any other denominator keeps
        // the fraction.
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

// What AS-11 metadata a copy carries: "AS-11 core + UK DPP + segmentation", "AS-11 shim labels
// + segmentation" (an X shim's, whose documents the page lists apart), "no AS-11".
std::string AS11Content(const MetadataCopyFacts& copy)
{
    std::string text;
    // An empty text tells that nothing was added yet, so the first piece gets "AS-11 " before it
    // and later ones " + ". The order of the calls below is the order shown.
    const auto add = [&](bool has, std::string_view what) {
        if (has)
            text += (text.empty() ? "AS-11 " : " + ") + std::string(what);
    };
    add(copy.hasCore, "core");
    add(copy.hasUKDPP, "UK DPP");
    add(!copy.claims.specificationLabels.empty(), "shim labels");
    add(copy.claims.segmentationFramework, "segmentation");
    // With none of the four pieces found, a copy that still claims AS-11 reads plain "AS-11".
    return text.empty() ? (copy.claims.as11 ? "AS-11" : "no AS-11") : text;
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
            // A copy names its partition by index, so the whole list is searched for each
            // partition and the two lists need not run in step. The cell may end up as "1024
            // bytes, AS-11 core + UK DPP (final: shown)".
            for (std::size_t c = 0; c < facts.copies.size(); ++c) {
                const MetadataCopyFacts& copy = facts.copies[c];
                if (copy.partition != i)
                    continue;
                metadata += !copy.decoded ? ", cannot be decoded" : ", " + AS11Content(copy);
                // valuesCopy is a position in facts.copies, so it is compared with c and not with
                // the partition's i. It marks the copy whose values the page shows.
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
        // A BodySID of 0 means that the partition holds no essence, so the cell stays empty.
        page.Cell("Essence", p.bodySID ? "BodySID " + std::to_string(p.bodySID) : std::string());
        page.Raw("</tr>\n");
    }
    page.Raw("</tbody></table>\n<p>Random index pack: ");
    // A pack that is present but empty reads "0 entries", which differs from "none".
    page.Text(facts.rip.present ? Counted(facts.rip.entries.size(), "entry", "entries") : "none");
    page.Raw(".</p></section>\n");
}

// Rules that apply but could not be judged (what they need is not read, or not in the file), and
// what optional rules note: neither PASS nor FAIL, folded like the PASS verdicts.
void AppendUnjudged(Page& page, const CheckReport& result)
{
    // With nothing to fold the section is left out whole. Otherwise the summary tells what is
    // inside before it is opened: counts of 2 and 1 give "2 NOT JUDGED, 1 NOTE".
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
    // Only a starting size that saves early regrowth; a longer page grows the string as needed.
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
    // These sections describe what was read from the file, so a fatal error skips them all. The
    // verdict sections before and after come from the findings and are written either way.
    if (facts.fatal.empty()) {
        AppendTimeline(page, out, TimelineOf(result));
        AppendMetadata(page, facts);
        AppendDocuments(page, facts);
        AppendEssence(page, facts);
        AppendPartitions(page, facts);
    }
    AppendUnjudged(page, result);
    AppendPasses(page, result);
    page.Raw("</main>\n");
    AppendHtmlFoot(out, options.generator);
    return out;
}

// Leaves page and error unset, as the report does not know where its page is stored. The caller
// must set page, or the index counts the file as not checked.
HtmlIndexRow IndexRowOf(const CheckReport& result)
{
    HtmlIndexRow row;
    row.file = result.facts.path;
    row.verdict = result.Overall();
    row.fails = result.counts.fail;
    row.warns = result.counts.warn;
    row.passes = result.counts.pass;
    row.notJudged = result.counts.notJudged;
    row.notes = result.counts.note;
    row.shim = ShimText(result);
    // Without a duration the row keeps its empty text and 0 parts, while the verdict, counts and
    // shim above are filled in all the same.
    if (result.facts.fatal.empty() && result.facts.timeline.duration) {
        const TimelineClock clock = ClockOf(result.facts.timeline);
        row.duration = FormatTimecode(*result.facts.timeline.duration, clock.base);
        row.parts = ProgrammeOf(result.facts).parts.size();
    }
    return row;
}

} // namespace mxfxmp::check
