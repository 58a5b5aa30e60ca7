/*
 * Turns facts already read from a file into derived values and display texts, without touching the
 * file itself. The functions share no state and can be called in any order. Timeline arithmetic
 * takes its start and base from ClockOf, and picture geometry comes from whichever descriptor
 * fields are present. Where a fact is missing, the result is an empty list, an empty optional,
 * false or a text carrying the raw number, so callers must expect gaps.
 */
#include "check/FactViews.hpp"

#include "check/ItemValues.hpp"
#include "check/RuleSupport.hpp"
#include "check/Timecode.hpp"
#include "mapping/ActiveFormatCoding.hpp"

namespace mxfxmp::check {

ProgrammeView ProgrammeOf(const FileFacts& facts)
{
    ProgrammeView view;
    const MetadataCopyFacts* copy = facts.values();
    if (!copy)
        return view;
    const TimelineClock clock = ClockOf(facts.timeline);
    // An unknown start timecode counts as 0, so the texts then read as time from the start of the
    // timeline.
    const std::int64_t start = clock.start.value_or(0);
    for (const SegmentFacts& seg : copy->segmentation.components) {
        // Fillers get no entry, so part.index counts DM segments only and can be lower than the
        // component's position in the sequence.
        if (!seg.segment)
            continue;
        PartView part;
        part.index = view.parts.size();
        part.number = seg.partNumber;
        part.total = seg.partTotal;
        part.offset = seg.offset;
        part.duration = seg.duration;
        part.start = FormatTimecodeAt(start, seg.offset, clock.base);
        if (seg.duration) {
            part.durationText = FormatTimecode(*seg.duration, clock.base);
            std::int64_t end = 0;
            // When the sum overflows, the end text stays empty while the part itself is still
            // listed.
            if (!__builtin_add_overflow(seg.offset, *seg.duration, &end))
                part.end = FormatTimecodeAt(start, end, clock.base);
        }
        view.parts.push_back(std::move(part));
    }
    // Writing i + 1 < size keeps an empty list from wrapping the unsigned size, as size - 1 would.
    for (std::size_t i = 0; i + 1 < view.parts.size(); ++i) {
        const PartView &a = view.parts[i], &b = view.parts[i + 1];
        std::int64_t end = 0, gap = 0;
        // Only a positive gap between neighbours is a break; touching or overlapping parts, or a
        // part without a duration, give none. A part at 0 lasting 1500 frames, followed by one at
        // 1750, yields a break at 1500 of 250 frames.
        if (!a.duration || __builtin_add_overflow(a.offset, *a.duration, &end) ||
            __builtin_sub_overflow(b.offset, end, &gap) || gap <= 0)
            continue;
        BreakView br;
        br.after = i;
        br.offset = end;
        br.duration = gap;
        br.start = FormatTimecodeAt(start, end, clock.base);
        br.durationText = FormatTimecode(gap, clock.base);
        view.breaks.push_back(std::move(br));
    }
    return view;
}

std::vector<LayoutMarkView> LayoutMarksOf(const FileFacts& facts)
{
    std::vector<LayoutMarkView> marks;
    if (const MetadataCopyFacts* copy = UKDPPCopy(facts)) {
        for (const bool lineUp : {true, false}) {
            const ItemFacts* item = FindItem(copy->ukdpp, lineUp ? "LineUpStart" : "IdentClockStart");
            // The item is dereferenced only after IntegerOf has given a value.
            if (const auto at = IntegerOf(item))
                marks.push_back({lineUp, ItemName(*item->rule), item, at, std::nullopt});
        }
        // Returns even with no marks found: once the UK DPP framework is there, the documents are
        // not consulted.
        return marks;
    }
    for (const DocumentFacts& d : facts.documents) {
        if (d.rootName != "Programmes_DM")
            continue;
        if (d.lineUpStart)
            marks.push_back({true, "Programmes_DM Line_Up_Start", nullptr, std::nullopt, d.lineUpStart});
        if (d.identClockStart)
            marks.push_back({false, "Programmes_DM Ident_Clock_Start", nullptr, std::nullopt, d.identClockStart});
        // Only the first Programmes_DM document counts, even if it states neither clock.
        break;
    }
    return marks;
}

std::optional<StatedDurationView> StatedProgrammeDurationOf(const FileFacts& facts)
{
    if (const MetadataCopyFacts* copy = UKDPPCopy(facts)) {
        const ItemFacts* item = FindItem(copy->ukdpp, "TotalProgrammeDuration");
        if (const auto frames = IntegerOf(item))
            return StatedDurationView{ItemName(*item->rule), frames, std::nullopt};
        return std::nullopt;
    }
    for (const DocumentFacts& d : facts.documents)
        if (d.rootName == "Programmes_DM")
            return d.totalProgrammeDuration ? std::optional(StatedDurationView{"Programmes_DM Total_Programme_Duration",
                                                                               std::nullopt, d.totalProgrammeDuration})
                                            : std::nullopt;
    return std::nullopt;
}

// Adding half the denominator before the integer division rounds to the nearest rate: 30000/1001
// gives 30500 / 1001 = 30, which matches a base of 30. A missing or non-positive rate, or a base
// of 0, gives false.
bool TimecodeCountsPictureFrames(const FileFacts& facts)
{
    const auto rate = facts.timeline.editRate;
    const TimelineClock tc = ClockOf(facts.timeline);
    return rate && rate->denominator > 0 && rate->numerator > 0 && tc.base.framesPerSecond != 0 &&
           (rate->numerator + rate->denominator / 2) / rate->denominator == tc.base.framesPerSecond;
}

namespace {
// Heights of separate fields and of segmented frames count the lines of one field.
bool FieldHeights(const PictureFacts& p) { return p.frameLayout && (*p.frameLayout == 1 || *p.frameLayout == 4); }
} // namespace

// The display size wins over the sampled size, and that over the stored one. With layout 1 or 4 a
// height of 540 becomes 1080.
std::optional<std::uint32_t> FrameHeight(const PictureFacts& p)
{
    auto height = p.displayHeight ? p.displayHeight : p.sampledHeight ? p.sampledHeight : p.storedHeight;
    if (height && FieldHeights(p))
        height = *height * 2;
    return height;
}

std::optional<std::uint32_t> FrameWidth(const PictureFacts& p)
{
    return p.displayWidth ? p.displayWidth : p.sampledWidth ? p.sampledWidth : p.storedWidth;
}

std::string FrameLayoutName(std::uint8_t layout)
{
    switch (layout) {
    case 0: return "full frame";
    case 1: return "separate fields";
    case 2: return "single field";
    case 3: return "mixed fields";
    case 4: return "segmented frame";
    }
    return "layout " + std::to_string(layout);
}

// Segmented frames (4) have their height doubled like separate fields but are not interlaced, so
// the two tests must stay apart. An absent layout counts as not interlaced.
bool IsInterlaced(const PictureFacts& p) { return p.frameLayout && (*p.frameLayout == 1 || *p.frameLayout == 3); }

std::optional<ActiveFormatView> ActiveFormatOf(const FileFacts& facts)
{
    const auto& p = facts.essence.picture;
    if (!p || !p->activeFormat.value)
        return std::nullopt;
    const auto n = IntegerValue(*p->activeFormat.value);
    if (!n)
        return std::nullopt;
    // Without a known file version, the default-constructed one decides how the byte is read.
    XMP_PLUGIN::FileVersion version;
    if (facts.mxfVersion)
        version = {facts.mxfVersion->major, facts.mxfVersion->minor};
    ActiveFormatView afd;
    afd.byte = static_cast<std::uint8_t>(*n);
    afd.code = XMP_PLUGIN::DecodeActiveFormat(afd.byte, version);
    // The low-bit layout of early files flags a 16:9 frame with bit 4, the shifted one with bit 2.
    const bool lowBits = XMP_PLUGIN::UsesEarlyAFDCoding(version) && (afd.byte & 0x60) == 0;
    // A byte with bit 5 or 6 set is read as shifted whatever the version: 0x44 is tested against
    // 0x04 and is wide. With early coding, 0x14 has neither bit, so 0x10 is tested, and it is wide
    // too.
    afd.wideFrame = (afd.byte & (lowBits ? 0x10 : 0x04)) != 0;
    return afd;
}

std::string PartitionKindName(const PartitionFacts& p)
{
    return p.isHeader() ? "header" : p.isFooter() ? "footer" : p.isBody() ? "body" : "unknown";
}

std::string PartitionStatusName(const PartitionFacts& p)
{
    switch (p.status) {
    case 1: return "open, incomplete";
    case 2: return "closed, incomplete";
    case 3: return "open, complete";
    case 4: return "closed, complete";
    }
    // Values outside 1 to 4 keep their number, so 0 reads "status 0".
    return "status " + std::to_string(p.status);
}

} // namespace mxfxmp::check
