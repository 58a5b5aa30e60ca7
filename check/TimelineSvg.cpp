/*
 * Draws a finished TimelineView as one <svg> element, appended piece by piece to the caller's
 * string. A small writer class turns frames into percentages of the width and escapes shown text,
 * while vertical places are fixed pixels. The picture is written from top to bottom: scale, strip,
 * then lanes. SVG paints later elements over earlier ones, so the order of the calls decides what
 * stays visible in the strip. The problems found on each part and mark are gathered once for the
 * strip and used again for the lanes.
 */
#include "check/TimelineSvg.hpp"

#include "check/HtmlText.hpp"

#include <algorithm>
#include <cstdio>

namespace mxfxmp::check {

namespace {

// Vertical layout, in CSS pixels.
constexpr int kScaleLabelY = 12;
constexpr int kStripTop = 20, kStripHeight = 24;
// The strip ends at 20 + 24 = 44 and the lanes start at 56; the gap leaves room for marks and the
// end line, which reach a little below the strip.
constexpr int kLanesTop = kStripTop + kStripHeight + 12;
// Within a lane the label's baseline is at 11 and the bar runs from 15 to 25, which leaves 5
// pixels before the next lane.
constexpr int kLaneHeight = 30, kLaneLabelY = 11, kLaneBarTop = 15, kLaneBarHeight = 10;
// Horizontal room left at each side, in percent of the width, so edge marks stay visible.
constexpr double kMargin = 0.5;
// Parts past this many share the strip but get no lane of their own.
constexpr std::size_t kMostPartLanes = 60;

std::string_view SeverityClass(bool fails) { return fails ? "fail" : "warn"; }

// Keeps references to the string and the view, so both must outlive it. Everything is appended at
// once, so calls must come in document order.
class Svg {
public:
    Svg(std::string& out, const TimelineView& view) : out_(out), view_(view) {}

    // Percent of the width at which `frame` lies, clamped to the picture.
    double X(std::int64_t frame) const
    {
        // The span must be above zero, which AppendTimelineSvg checks before it makes a writer. In
        // a picture from 0 to 1000, frame 250 lies at 0.5 + 99 * 0.25 = 25.25 percent.
        const double span = static_cast<double>(view_.endFrame - view_.firstFrame);
        const double f = static_cast<double>(std::clamp(frame, view_.firstFrame, view_.endFrame) - view_.firstFrame);
        return kMargin + (100.0 - 2 * kMargin) * f / span;
    }
    // A frame exactly on either edge is not cut; only one that X() has to move is.
    bool Cut(std::int64_t frame) const { return frame < view_.firstFrame || frame > view_.endFrame; }

    // Appends text as it stands, for markup, numbers and fixed words. Names, messages and other
    // shown text go through Text(), which escapes them.
    void Raw(std::string_view text) { out_ += text; }
    void Text(std::string_view text) { AppendHtmlText(out_, text); }
    void Number(double value)
    {
        // The values are percentages from 0 to 100, at most "100.0000", so 32 characters are
        // ample.
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", value);
        out_ += text;
    }
    void Int(std::int64_t value) { out_ += std::to_string(value); }

    // <rect> from frame `start` to `end` (clamped), `top` and `height` in pixels.
    void Rect(std::string_view cls, std::int64_t start, std::int64_t end, int top, int height,
              std::string_view data = {}, std::string_view title = {})
    {
        // An end before the start gives width 0, since a negative width is not valid in SVG. A
        // span wholly outside the picture also shrinks to width 0, at the nearer edge.
        const double x = X(start), w = std::max(X(end) - x, 0.0);
        Raw("<rect class=\"");
        Raw(cls);
        // Tells the style sheet that the drawn edge is not the true one, because the clamp moved
        // the start or the end.
        if (Cut(start) || Cut(end))
            Raw(" cut");
        Raw("\" x=\"");
        Number(x);
        Raw("%\" width=\"");
        Number(w);
        Raw("%\" y=\"");
        Int(top);
        Raw("\" height=\"");
        Int(height);
        Raw("\"");
        Raw(data);
        End("rect", title);
    }

    // A frame outside the picture is drawn at the edge, without the "cut" class that Rect adds.
    void VerticalLine(std::string_view cls, std::int64_t frame, int top, int bottom, std::string_view data = {},
                      std::string_view title = {})
    {
        Raw("<line class=\"");
        Raw(cls);
        Raw("\" x1=\"");
        Number(X(frame));
        Raw("%\" x2=\"");
        Number(X(frame));
        Raw("%\" y1=\"");
        Int(top);
        Raw("\" y2=\"");
        Int(bottom);
        Raw("\"");
        Raw(data);
        End("line", title);
    }

    // Ends the open tag of an element, with a tooltip when `title` is not empty.
    void End(std::string_view element, std::string_view title)
    {
        // Without a title the element closes itself; with one it needs a child and an end tag, so
        // `element` must be the name the caller opened.
        if (title.empty()) {
            Raw("/>");
            return;
        }
        Raw("><title>");
        Text(title);
        Raw("</title></");
        Raw(element);
        Raw(">");
    }

    // A label at `frame`: anchored so that it stays inside the picture near either edge.
    void Label(std::string_view cls, std::int64_t frame, int y, std::string_view text)
    {
        const double x = X(frame);
        Raw("<text class=\"");
        Raw(cls);
        Raw("\" x=\"");
        Number(x);
        Raw("%\" y=\"");
        Int(y);
        // Below 8 percent the text starts at the frame (the SVG default), above 92 it ends there,
        // and between them it is centred.
        Raw(x < 8 ? "\">" : x > 92 ? "\" text-anchor=\"end\">" : "\" text-anchor=\"middle\">");
        Text(text);
        Raw("</text>");
    }

private:
    std::string& out_;
    const TimelineView& view_;
};

// Part numbers in the data attributes count from 1, while `index` counts from 0. An unknown
// duration leaves its attribute out instead of writing 0.
std::string PartData(const TimelinePart& part)
{
    std::string data = " data-part=\"" + std::to_string(part.index + 1) + "\" data-start=\"" +
                       std::to_string(part.start) + "\"";
    if (part.duration)
        data += " data-duration=\"" + std::to_string(*part.duration) + "\"";
    return data;
}

std::string ProblemText(const TimelineProblem& p)
{
    return std::string(p.fails ? "FAIL " : "WARN ") + p.rule + ": " + p.message;
}

// Whether problems lie on `matches` (and whether one fails), with their texts for a tooltip.
template <class Match>
std::optional<bool> Worst(const TimelineView& view, Match matches, std::string& titles)
{
    // Three states: empty for no problem, false for warnings only, true once one of them fails.
    // Callers test the optional first and then its value.
    std::optional<bool> fails;
    for (const TimelineProblem& p : view.problems) {
        if (!matches(p.spot))
            continue;
        fails = fails.value_or(false) || p.fails;
        // Each text begins with a line break, so the result can be appended directly to a
        // tooltip's own first line.
        titles += "\n" + ProblemText(p);
    }
    return fails;
}

// A mark without a frame says "(not placed)" in place of a timecode. The quoted text is what was
// written in the source, added only when there is some.
std::string MarkTitle(const TimelineMark& m)
{
    std::string title = m.name + (m.frame ? " " + m.timecode : std::string(" (not placed)")) + " — " + m.source;
    if (!m.written.empty())
        title += " \"" + m.written + "\"";
    return title;
}

} // namespace

void AppendTimelineSvg(std::string& out, const TimelineView& view)
{
    // The second test keeps the division in X() from a span of zero. BuildTimelineView leaves the
    // duration at 0 when it is unknown, not positive or too long.
    if (view.duration <= 0 || view.endFrame <= view.firstFrame)
        return;
    Svg svg(out, view);
    const std::size_t partLanes = std::min(view.parts.size(), kMostPartLanes);
    // Parts can be missing from the lanes for two reasons: they are past the lane limit, or the
    // view left them out. Either one adds a closing row.
    const bool moreParts = partLanes < view.parts.size() || view.partsLeftOut > 0;
    std::size_t lanes = partLanes + (moreParts ? 1 : 0);
    // Marks that were not placed get no lane. This count must agree with the lane loops below, or
    // the last rows fall outside the height.
    for (const TimelineMark& m : view.marks)
        lanes += m.frame ? 1 : 0;
    // Two placed marks and three parts make 5 lanes: 56 + 5 * 30 = 206 pixels, with the major grid
    // lines ending at 202.
    const int height = kLanesTop + static_cast<int>(lanes) * kLaneHeight;
    const int bottom = height - 4;

    svg.Raw("<svg class=\"timeline\" xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" height=\"");
    svg.Int(height);
    svg.Raw("\" role=\"img\" aria-labelledby=\"timeline-title\"><title id=\"timeline-title\">");
    svg.Text("Timeline of the material package: " + view.durationText + " from " + view.startText + ", " +
             std::to_string(view.parts.size()) + (view.parts.size() == 1 ? " part" : " parts"));
    svg.Raw("</title><defs>"
            "<pattern id=\"hatch-break\" patternUnits=\"userSpaceOnUse\" width=\"6\" height=\"6\" "
            "patternTransform=\"rotate(45)\"><rect width=\"2\" height=\"6\" class=\"hatch-break\"/></pattern>"
            "<pattern id=\"hatch-fail\" patternUnits=\"userSpaceOnUse\" width=\"6\" height=\"6\" "
            "patternTransform=\"rotate(45)\"><rect width=\"3\" height=\"6\" class=\"hatch-fail\"/></pattern>"
            "<pattern id=\"hatch-warn\" patternUnits=\"userSpaceOnUse\" width=\"6\" height=\"6\" "
            "patternTransform=\"rotate(45)\"><rect width=\"3\" height=\"6\" class=\"hatch-warn\"/></pattern>"
            "</defs>");

    // The scale: a grid line per tick, a label per major tick.
    // Every other label gives way in a narrow window.
    std::size_t labels = 0;
    // An empty label is what makes a tick minor: its line is a short stroke above the strip, while
    // a major one runs down through all the lanes.
    for (const TimelineTick& t : view.ticks) {
        svg.VerticalLine(t.label.empty() ? "tick minor" : "tick major", t.frame, t.label.empty() ? kStripTop - 3 : kStripTop - 6,
                         t.label.empty() ? kStripTop : bottom);
        // The counter moves only on labelled ticks, so the classes alternate between labels
        // however many minor ticks lie between them.
        if (!t.label.empty())
            svg.Label(labels++ % 2 ? "tick-label odd" : "tick-label", t.frame, kScaleLabelY, t.label);
    }

    // The strip: the material, its breaks and parts, what the rules found on them, the marks.
    svg.Rect("material", 0, view.duration, kStripTop, kStripHeight,
             " data-first=\"0\" data-end=\"" + std::to_string(view.duration) + "\"",
             "material " + view.startText + " to " + view.endText + ", " + view.durationText);
    // `after` is the index of the part before the break, and a problem's spot names a break by
    // that same index.
    for (const TimelineBreak& b : view.breaks) {
        std::string titles;
        const auto worst = Worst(view, [&](const TimelineSpot& p) {
            return p.kind == TimelineSpot::Kind::Break && p.part == b.after;
        }, titles);
        std::string cls = "break";
        if (worst)
            cls += " problem " + std::string(SeverityClass(*worst));
        svg.Rect(cls, b.start, b.start + b.duration, kStripTop, kStripHeight,
                 " data-after=\"" + std::to_string(b.after + 1) + "\" data-start=\"" + std::to_string(b.start) +
                     "\" data-duration=\"" + std::to_string(b.duration) + "\"",
                 "break after part " + std::to_string(b.after + 1) + ": " + b.startTimecode + ", " +
                     b.durationTimecode + titles);
    }
    // Both lists are indexed by `index`, which BuildTimelineView sets to the part's place in
    // `view.parts`. They are filled before any drawing because the strip and the lanes both read
    // them.
    std::vector<std::optional<bool>> partWorst(view.parts.size());
    std::vector<std::string> partTitles(view.parts.size());
    for (const TimelinePart& p : view.parts) {
        // An overlap counts against both of its parts, so each gets the problem's class and its
        // text.
        partWorst[p.index] = Worst(view, [&](const TimelineSpot& place) {
            return ((place.kind == TimelineSpot::Kind::Part || place.kind == TimelineSpot::Kind::PastEnd) &&
                    place.part == p.index) ||
                   (place.kind == TimelineSpot::Kind::Overlap && (place.part == p.index || place.other == p.index));
        }, partTitles[p.index]);
    }
    // An unknown or negative duration counts as zero, so such a part ends where it starts and its
    // block has no width.
    auto partEnd = [](const TimelinePart& p) { return p.start + std::max<std::int64_t>(p.duration.value_or(0), 0); };
    auto partTitle = [&](const TimelinePart& p) {
        return p.label + ": " + p.startTimecode + (p.duration ? ", " + p.durationTimecode : std::string(", no duration")) +
               partTitles[p.index];
    };
    for (const TimelinePart& p : view.parts) {
        std::string cls = "part-block";
        if (partWorst[p.index])
            cls += " problem " + std::string(SeverityClass(*partWorst[p.index]));
        // The block is 3 pixels shorter than the strip at top and bottom, so the material behind
        // it still shows.
        svg.Rect(cls, p.start, partEnd(p), kStripTop + 3, kStripHeight - 6, PartData(p), partTitle(p));
    }
    // Drawn where a rule placed a problem: the overlap of two parts, the span of a part outside
    // the material.
    for (const TimelineProblem& problem : view.problems) {
        const std::string cls = "problem-area " + std::string(SeverityClass(problem.fails));
        const std::string title = ProblemText(problem);
        const TimelineSpot& spot = problem.spot;
        // The indexes are checked because a spot may name a part the view does not hold:
        // BuildTimelineView stops adding parts at its limit but copies every problem.
        if (spot.kind == TimelineSpot::Kind::Overlap && spot.part < view.parts.size() && spot.other < view.parts.size()) {
            const TimelinePart &a = view.parts[spot.part], &b = view.parts[spot.other];
            // The shared span runs from the later start to the earlier end: parts 0 to 100 and 80
            // to 150 give 80 to 100. Parts that only touch give nothing to draw.
            const std::int64_t from = std::max(a.start, b.start), to = std::min(partEnd(a), partEnd(b));
            if (to > from)
                svg.Rect(cls + " overlap", from, to, kStripTop, kStripHeight,
                         " data-parts=\"" + std::to_string(a.index + 1) + " " + std::to_string(b.index + 1) + "\"", title);
        } else if ((spot.kind == TimelineSpot::Kind::Part || spot.kind == TimelineSpot::Kind::PastEnd) &&
                   spot.part < view.parts.size()) {
            const TimelinePart& p = view.parts[spot.part];
            // In a material of 1000 frames, a part from 900 to 1100 is shaded from 1000 to 1100;
            // one that starts at 1050 is shaded from its own start.
            if (partEnd(p) > view.duration)
                svg.Rect(cls + " outside", std::max(p.start, view.duration), partEnd(p), kStripTop, kStripHeight,
                         " data-part=\"" + std::to_string(p.index + 1) + "\"", title);
            // Not an else: a part may stick out at both ends and then gets two areas. One from -20
            // to 10 is shaded from -20 to 0.
            if (p.start < 0)
                svg.Rect(cls + " outside", p.start, std::min<std::int64_t>(partEnd(p), 0), kStripTop, kStripHeight,
                         " data-part=\"" + std::to_string(p.index + 1) + "\"", title);
        }
    }
    std::vector<std::string> markTitles(view.marks.size());
    std::vector<std::optional<bool>> markWorst(view.marks.size());
    for (std::size_t i = 0; i < view.marks.size(); ++i) {
        const TimelineMark& m = view.marks[i];
        // Problems are matched by kind alone, so one on the line-up shows on every line-up mark.
        // The lists keep a place for marks that are not drawn, so the lane loop can use the same
        // index.
        markWorst[i] = Worst(view, [&](const TimelineSpot& p) { return p.kind == m.kind; }, markTitles[i]);
        if (!m.frame)
            continue;
        std::string cls = "mark";
        if (markWorst[i])
            cls += " problem " + std::string(SeverityClass(*markWorst[i]));
        svg.VerticalLine(cls, *m.frame, kStripTop - 2, kStripTop + kStripHeight + 2,
                         " data-kind=\"" + std::string(m.kind == TimelineSpot::Kind::LineUp ? "line-up" : "ident-clock") +
                             "\" data-frame=\"" + std::to_string(*m.frame) + "\"",
                         MarkTitle(m) + markTitles[i]);
    }
    // Drawn after the parts and marks so that it lies over them. It is not always the right edge,
    // since the picture may reach past the material.
    svg.VerticalLine("material-end", view.duration, kStripTop - 4, kStripTop + kStripHeight + 4);

    // The lanes: each mark and each part on a row of its own, with its label, so that marks a
    // frame apart and overlapping parts stay apart.
    int top = kLanesTop;
    // Goes through the marks in the same order as the strip did; `top` moves down only for a lane
    // that is drawn.
    for (std::size_t i = 0; i < view.marks.size(); ++i) {
        const TimelineMark& m = view.marks[i];
        if (!m.frame)
            continue;
        std::string cls = "lane-mark";
        if (markWorst[i])
            cls += " problem " + std::string(SeverityClass(*markWorst[i]));
        svg.Raw("<g class=\"lane\">");
        svg.Raw("<text class=\"lane-label\" x=\"0.5%\" y=\"");
        svg.Int(top + kLaneLabelY);
        svg.Raw("\">");
        svg.Text(m.name + " · " + m.timecode);
        svg.Raw("</text>");
        // A mark stands for a single frame, so its bar runs from that frame to the next.
        svg.Rect(cls, *m.frame, *m.frame + 1, top + kLaneBarTop, kLaneBarHeight,
                 " data-kind=\"" + std::string(m.kind == TimelineSpot::Kind::LineUp ? "line-up" : "ident-clock") + "\"",
                 MarkTitle(m) + markTitles[i]);
        svg.Raw("</g>");
        top += kLaneHeight;
    }
    for (const TimelinePart& p : view.parts) {
        // Stops at the first part without a lane. When every part has one, no index equals
        // `partLanes` and the loop runs to its end.
        if (p.index == partLanes)
            break;
        std::string cls = "lane-block";
        if (partWorst[p.index])
            cls += " problem " + std::string(SeverityClass(*partWorst[p.index]));
        svg.Raw("<g class=\"lane\">");
        svg.Raw("<text class=\"lane-label\" x=\"0.5%\" y=\"");
        svg.Int(top + kLaneLabelY);
        svg.Raw("\">");
        svg.Text(p.label + " · " + p.startTimecode + (p.duration ? " · duration " + p.durationTimecode : std::string()));
        svg.Raw("</text>");
        svg.Rect(cls, p.start, partEnd(p), top + kLaneBarTop, kLaneBarHeight, PartData(p), partTitle(p));
        svg.Raw("</g>");
        top += kLaneHeight;
    }
    if (moreParts) {
        svg.Raw("<text class=\"lane-label\" x=\"0.5%\" y=\"");
        svg.Int(top + kLaneLabelY);
        svg.Raw("\">");
        // With 75 parts in the view and 60 lanes, 15 remain, and the parts the view left out are
        // added to that. `partLanes` is at most the number of parts, so the unsigned subtraction
        // cannot wrap.
        svg.Text("and " + std::to_string(view.parts.size() - partLanes + view.partsLeftOut) + " more parts");
        svg.Raw("</text>");
    }
    svg.Raw("</svg>");
}

} // namespace mxfxmp::check
