#include "check/TimelineView.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace mxfxmp::check {

namespace {

constexpr std::int64_t kDayHours = 24;

// Frames the picture's arithmetic keeps to, so that no difference of two overflows: 2^61 frames
// are a billion years at any rate. A damaged file may give anything; its texts still show it.
constexpr std::int64_t kFarthest = std::int64_t{1} << 61;
std::int64_t Near(std::int64_t frame) { return std::clamp(frame, -kFarthest, kFarthest); }

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// Frames in one day of timecode at `base` (drop-frame days are shorter).
std::int64_t FramesPerDay(TimecodeBase base)
{
    const std::int64_t fps = base.framesPerSecond;
    std::int64_t frames = fps * 3600 * kDayHours;
    if (base.dropFrame && fps % 30 == 0)
        frames -= fps / 15 * (kDayHours * 60 - kDayHours * 6);
    return frames;
}

// The frame count of the first label of second `seconds` (counted from 00:00:00:00): in
// drop-frame counting the first labels of most minutes do not exist, so the tick goes to the
// first label that does.
std::int64_t FramesAtSecond(std::int64_t seconds, TimecodeBase base)
{
    const std::int64_t fps = base.framesPerSecond;
    std::int64_t frames = seconds * fps;
    if (base.dropFrame && fps % 30 == 0) {
        const std::int64_t dropped = fps / 15, minutes = seconds / 60;
        frames -= dropped * (minutes - minutes / 10);
        if (seconds % 60 == 0 && minutes % 10 != 0)
            frames += dropped;
    }
    return frames;
}

// Major ticks at a round step, at most this many across the picture, each with a label.
constexpr std::int64_t kMostMajorTicks = 6;

void AddTicks(TimelineView& view)
{
    const std::int64_t span = view.endFrame - view.firstFrame;
    if (span <= 0)
        return;
    const std::int64_t fps = view.base.framesPerSecond;
    // A start timecode no clock has (a damaged file's) gives the scale no start of its own.
    const std::int64_t origin = view.startTimecode && Near(*view.startTimecode) == *view.startTimecode
                                    ? *view.startTimecode
                                    : 0;
    auto label = [&](std::int64_t frame) {
        return fps ? FormatTimecodeAt(origin, frame, view.base) : "frame " + std::to_string(frame);
    };
    // Steps of a few frames first, then of round seconds and minutes.
    static constexpr std::array<std::int64_t, 6> kFrameSteps{1, 2, 5, 10, 20, 50};
    static constexpr std::array<std::int64_t, 14> kSecondSteps{1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200};
    for (const std::int64_t step : kFrameSteps) {
        if (fps && step >= fps)
            break;
        if (span / step > kMostMajorTicks)
            continue;
        const std::int64_t minor = step >= 10 ? step / 5 : step >= 2 ? 1 : 0;
        const std::int64_t tick = minor ? minor : step;
        // The first frame whose count from 00:00:00:00 is a multiple of the tick.
        std::int64_t frame = view.firstFrame;
        const std::int64_t rest = ((origin + frame) % tick + tick) % tick;
        if (rest)
            frame += tick - rest;
        for (; frame <= view.endFrame; frame += tick) {
            const bool major = ((origin + frame) % step + step) % step == 0;
            view.ticks.push_back({frame, major ? label(frame) : std::string()});
        }
        return;
    }
    if (!fps) {
        // No timecode base: frame counts only, in powers of ten.
        std::int64_t step = 100;
        while (span / step > kMostMajorTicks && step < std::numeric_limits<std::int64_t>::max() / 10)
            step *= 10;
        for (std::int64_t frame = view.firstFrame - (view.firstFrame % step + step) % step + step;
             frame <= view.endFrame && frame >= view.firstFrame; frame = SaturatingAdd(frame, step))
            view.ticks.push_back({frame, label(frame)});
        return;
    }
    std::int64_t stepSeconds = kSecondSteps.back();
    for (const std::int64_t s : kSecondSteps)
        if (span / (s * fps) <= kMostMajorTicks) {
            stepSeconds = s;
            break;
        }
    while (span / (stepSeconds * fps) > kMostMajorTicks)
        stepSeconds *= 2;
    static constexpr std::array<std::int64_t, 3> kMinorDivisions{5, 3, 2};
    std::int64_t minorSeconds = stepSeconds;
    for (const std::int64_t d : kMinorDivisions)
        if (stepSeconds % d == 0) {
            minorSeconds = stepSeconds / d;
            break;
        }
    // Seconds of the nominal clock, counted on from the first frame's label.
    const std::int64_t firstAbsolute = origin + view.firstFrame;
    std::int64_t second = firstAbsolute >= 0 ? firstAbsolute / fps : 0;
    if (view.base.dropFrame)
        while (second > 0 && FramesAtSecond(second, view.base) > firstAbsolute)
            --second;
    second -= second % minorSeconds;
    for (; second < std::numeric_limits<std::int32_t>::max(); second += minorSeconds) {
        // Past midnight the seconds count on (24:00:00:00 is the next day's 00:00:00:00).
        const std::int64_t frame = FramesAtSecond(second, view.base) - origin;
        if (frame > view.endFrame)
            break;
        if (frame < view.firstFrame)
            continue;
        view.ticks.push_back({frame, second % stepSeconds == 0 ? label(frame) : std::string()});
    }
}

std::string PartLabel(const TimelineInput::Part& part)
{
    return "part " + (part.number ? std::to_string(*part.number) : std::string("?")) + " of " +
           (part.total ? std::to_string(*part.total) : std::string("?"));
}

} // namespace

std::optional<std::int64_t> FrameOfTimecode(std::string_view text, std::int64_t start, TimecodeBase base)
{
    const auto absolute = ParseTimecode(text, base);
    if (!absolute)
        return std::nullopt;
    std::int64_t frame = 0;
    if (__builtin_sub_overflow(*absolute, start, &frame))
        return std::nullopt;
    const std::int64_t day = FramesPerDay(base);
    if (frame < -day / 2)
        frame += day;
    else if (frame > day / 2)
        frame -= day;
    return frame;
}

TimelineView BuildTimelineView(const TimelineInput& input)
{
    TimelineView view;
    view.base = input.base;
    view.startTimecode = input.startTimecode;
    view.rateText = input.rateText;
    view.problems = input.problems;
    const std::int64_t origin = input.startTimecode.value_or(0);
    auto at = [&](std::int64_t frame) { return FormatTimecodeAt(origin, frame, input.base); };
    if (!input.duration || *input.duration <= 0) {
        view.note = input.duration ? "the material package's duration is " + std::to_string(*input.duration) + " frames"
                                   : "the material package's duration is not known";
    } else if (*input.duration > kFarthest / 2) {
        view.note = "the material package's duration, " + std::to_string(*input.duration) + " frames, is too long to draw";
    } else {
        view.duration = *input.duration;
    }
    view.startText = at(0);
    view.durationText = FormatTimecode(view.duration, input.base);
    view.endText = at(view.duration);

    for (const TimelineInput::Part& in : input.parts) {
        if (view.parts.size() == kMostTimelineParts) {
            view.partsLeftOut = input.parts.size() - kMostTimelineParts;
            break;
        }
        TimelinePart part;
        part.index = view.parts.size();
        part.number = in.number;
        part.total = in.total;
        part.start = Near(in.start);
        if (in.duration)
            part.duration = Near(*in.duration);
        part.label = PartLabel(in);
        part.startTimecode = at(in.start);
        if (in.duration) {
            part.durationTimecode = FormatTimecode(*in.duration, input.base);
            part.endTimecode = at(SaturatingAdd(in.start, *in.duration));
        }
        view.parts.push_back(std::move(part));
    }
    for (std::size_t i = 0; i + 1 < view.parts.size(); ++i) {
        const TimelinePart &a = view.parts[i], &b = view.parts[i + 1];
        if (!a.duration)
            continue;
        const std::int64_t end = SaturatingAdd(a.start, *a.duration);
        if (b.start <= end)
            continue;
        view.breaks.push_back({i, end, b.start - end, at(end), FormatTimecode(b.start - end, input.base)});
    }
    if (const auto& in = input.total) {
        TimelineTotal total;
        total.source = in->source;
        total.frames = in->frames;
        if (!in->frames && in->timecode) {
            total.written = *in->timecode;
            if (!input.timecodeCountsFrames)
                total.note = "the material's timecode does not count the picture's frames";
            else if (!(total.frames = ParseTimecode(*in->timecode, input.base, TimecodeForm::Duration)))
                total.note = "not a duration at " + std::to_string(input.base.framesPerSecond) +
                             (input.base.dropFrame ? " frames per second, drop frame" : " frames per second");
        }
        if (total.frames)
            total.timecode = FormatTimecode(*total.frames, input.base);
        for (const TimelineInput::Part& p : input.parts)
            total.partsFrames = SaturatingAdd(total.partsFrames, std::max<std::int64_t>(p.duration.value_or(0), 0));
        total.partsTimecode = FormatTimecode(total.partsFrames, input.base);
        view.total = std::move(total);
    }
    for (const TimelineInput::Mark& in : input.marks) {
        TimelineMark mark;
        mark.kind = in.kind;
        mark.name = in.kind == TimelineSpot::Kind::LineUp ? "line-up" : "ident clock";
        mark.source = in.source;
        if (in.position) {
            mark.frame = in.position;
        } else if (in.timecode) {
            mark.written = *in.timecode;
            if (!input.timecodeCountsFrames)
                mark.note = "the material's timecode does not count the picture's frames";
            else if (!input.startTimecode)
                mark.note = "the material has no start timecode to place it against";
            else if (!(mark.frame = FrameOfTimecode(*in.timecode, *input.startTimecode, input.base)))
                mark.note = "not a timecode at " + std::to_string(input.base.framesPerSecond) +
                            (input.base.dropFrame ? " frames per second, drop frame" : " frames per second");
        }
        if (mark.frame) {
            mark.timecode = at(*mark.frame);
            mark.frame = Near(*mark.frame);
        }
        view.marks.push_back(std::move(mark));
    }

    // The picture spans the material and whatever the file places outside it, but never more
    // than one material length beyond either end: a position far out would shrink the
    // material to a sliver. What lies further is drawn cut at the edge.
    if (view.duration > 0) {
        std::int64_t first = 0, end = view.duration;
        for (const TimelinePart& p : view.parts) {
            first = std::min(first, p.start);
            end = std::max(end, SaturatingAdd(p.start, std::max<std::int64_t>(p.duration.value_or(0), 1)));
        }
        for (const TimelineMark& m : view.marks)
            if (m.frame) {
                first = std::min(first, *m.frame);
                end = std::max(end, SaturatingAdd(*m.frame, 1));
            }
        view.firstFrame = std::max(first, -view.duration);
        view.endFrame = std::min(end, SaturatingAdd(view.duration, view.duration));
        AddTicks(view);
    }
    return view;
}

} // namespace mxfxmp::check
