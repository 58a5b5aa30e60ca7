// A packet as rows for people.

#include "check/PacketView.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "mapping/AS11ItemRules.hpp"
#include "mapping/PartMarkers.hpp"
#include "sdk/xmp/temporal/XMPDocOpsTemporal.hpp"

namespace mxfxmp::check {

namespace {

using XMP_PLUGIN::AS11ValueKind;

constexpr const char* kTemporalTracks = "temporal:tracks";
constexpr std::string_view kPartsGroup = "Parts";

// A known prefix gives its name and the prefix, "as11c" becoming "AS-11 core (as11c)"; an unknown
// one stands for itself. GroupRank recognises groups by how these names begin, so a name changed
// here must be changed there too.
std::string GroupOf(std::string_view prefix)
{
    static const std::map<std::string_view, std::string_view> kNames{
        {"as11c", "AS-11 core"}, {"as11u", "UK DPP"}, {"as11s", "AS-11 structural"}, {"dc", "Dublin Core"},
        {"xmp", "XMP basic"},    {"xmpMM", "XMP media management"},
    };
    const auto known = kNames.find(prefix);
    return known != kNames.end() ? std::string(known->second) + " (" + std::string(prefix) + ")" : std::string(prefix);
}

// Where a group comes: the AS-11 groups first, the parts after them, every other in its order.
int GroupRank(std::string_view group)
{
    // `rfind` with position 0 looks only at the start of the text, so the prefix in brackets after
    // the name does not matter.
    if (group.rfind("AS-11 core", 0) == 0)
        return 0;
    if (group.rfind("UK DPP", 0) == 0)
        return 1;
    if (group.rfind("AS-11 structural", 0) == 0)
        return 2;
    if (group == kPartsGroup)
        return 3;
    return 4;
}

// Takes the text only when all of it is a decimal number in range. "12 frames", "1.5", " 7" and
// "+7" give nothing, so such values are shown as they are.
std::optional<std::int64_t> Integer(std::string_view text)
{
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return n;
}

// A value's lines, one a line feed, carriage returns dropped.
void AppendLines(std::vector<std::string>& lines, std::string_view text)
{
    // The plain case also covers an empty value, which still adds one empty line and so keeps the
    // rule that a row has at least one.
    if (text.find_first_of("\r\n") == std::string_view::npos) {
        lines.emplace_back(text);
        return;
    }
    // The first line has to exist before the loop, which appends to `lines.back()`. "a\r\nb" gives
    // "a" and "b"; a line feed at the very end leaves an empty last line.
    lines.emplace_back();
    for (const char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
}

// A simple value of a mapped property as people read it.
std::string ShownValue(const XMP_PLUGIN::AS11PropertyInfo& info, std::string_view text,
                       const std::optional<PacketTimeline>& timeline)
{
    // The number is tried once for both uses below. Text that is not an integer passes through
    // unchanged, whatever kind the property has.
    const auto number = Integer(text);
    if (info.kind == AS11ValueKind::Position && number) {
        // A duration is a length and a position is a place, so only the position is counted from
        // the start timecode. Without a timeline 250 reads "250 frames" as a duration and "frame
        // 250" as a position.
        const bool duration = info.propertyPath == std::string_view("as11u:programmeDuration");
        if (!timeline)
            return duration ? std::to_string(*number) + " frames" : "frame " + std::to_string(*number);
        if (duration)
            return FormatTimecode(*number, timeline->base) + " (" + std::to_string(*number) + " frames)";
        return FormatTimecodeAt(timeline->start, *number, timeline->base) + " (frame " + std::to_string(*number) + ")";
    }
    // The text stays in front of the name, so the stored value remains visible. A number without a
    // name falls through to the bare text.
    if (number && !info.rule->namedValues.empty()) {
        const std::string_view name = XMP_PLUGIN::AS11ValueName(*info.rule, *number);
        if (!name.empty())
            return std::string(text) + " (" + std::string(name) + ")";
    }
    return std::string(text);
}

// Looked up for every property of every packet: hashed once, the first of a name kept.
const XMP_PLUGIN::AS11PropertyInfo* MappedInfo(std::string_view name)
{
    // Must come before `byName`, which is filled from it and keeps pointers to its elements. The
    // vector is const, so those pointers hold for the rest of the run.
    static const std::vector<XMP_PLUGIN::AS11PropertyInfo> all = XMP_PLUGIN::ListAS11Properties();
    static const std::unordered_map<std::string_view, const XMP_PLUGIN::AS11PropertyInfo*> byName = [] {
        std::unordered_map<std::string_view, const XMP_PLUGIN::AS11PropertyInfo*> map;
        for (const auto& info : all)
            map.emplace(info.propertyPath, &info);
        return map;
    }();
    const auto found = byName.find(name);
    return found != byName.end() ? found->second : nullptr;
}

// The parts of the packet's "Markers" track, start and duration as timecodes.
std::vector<PacketRow> PartRows(const SXMPMeta& packet, const std::optional<PacketTimeline>& timeline)
{
    std::vector<PacketRow> rows;
    // A packet whose temporal part cannot be opened simply has no part rows; its other properties
    // are still shown.
    orvtemporalxmp::XMPDocOpsTemporal doc;
    try {
        doc.OpenXMP(packet, "", 0);
    } catch (const orvtemporalxmp::TemporalError&) {
        return rows;
    }
    for (auto track = doc.TrackListIteratorBegin(); track != doc.TrackListIteratorEnd(); ++track) {
        if (track->TrackName() != XMP_PLUGIN::kMarkersTrackName)
            continue;
        // The marker times are ticks, and this rate of the track turns them into frames, even when
        // a timeline is given for the timecodes.
        const std::int64_t num = track->frameRateNumerator, den = track->frameRateDenominator;
        std::vector<std::pair<std::int64_t, std::int64_t>> parts;
        for (auto m = track->MarkerListIteratorBegin(); m != track->MarkerListIteratorEnd(); ++m) {
            // Markers of another type, or without one, are left out, and so do not count in "Part
            // 2 of 3" either.
            const std::string* type = m->second.GetMarkerFieldPtr(orvtemporalxmp::kMarkerFieldType);
            if (type && *type == XMP_PLUGIN::kSegmentationMarkerType)
                parts.emplace_back(m->first, m->second.duration);
        }
        const auto frames = [&](std::int64_t ticks) -> std::optional<std::int64_t> {
            // Frames are ticks * num / (den * ticks per second): two seconds at 25/1 give 50. The
            // product is made in 128 bits because a long position times the numerator can outgrow
            // 64. The rate is checked before the division, so a zero denominator never reaches it,
            // and a fraction of a frame is cut off.
            __int128 f = static_cast<__int128>(ticks) * num;
            const __int128 per = static_cast<__int128>(den) * orvtemporalxmp::kTicksPerSecond;
            if (num <= 0 || den <= 0)
                return std::nullopt;
            return static_cast<std::int64_t>(f / per);
        };
        // Without a timeline the counting rate is the track's rate rounded up to a whole number:
        // 30000/1001 gives (30000 + 1000) / 1001 = 30, and 25/1 stays 25. A rate that is not
        // positive gives 0, but then no frames are found and the base is not used.
        const TimecodeBase base = timeline ? timeline->base
                                           : TimecodeBase{static_cast<std::uint16_t>(num > 0 && den > 0 ? (num + den - 1) / den : 0), false};
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto start = frames(parts[i].first), duration = frames(parts[i].second);
            PacketRow row{std::string(kPartsGroup), "Part " + std::to_string(i + 1) + " of " + std::to_string(parts.size()), {}};
            // With no usable rate the start is shown as its bare tick, so the part still gets a
            // row.
            if (!start || !duration) {
                row.lines.push_back("at tick " + std::to_string(parts[i].first));
            } else {
                const std::string at = timeline ? FormatTimecodeAt(timeline->start, *start, base)
                                                : FormatTimecode(*start, base);
                // A duration of zero frames is shown as open-ended and not as an empty timecode;
                // the figures in brackets still show it, as in "frames 100+0".
                row.lines.push_back(at + ", duration " + (*duration > 0 ? FormatTimecode(*duration, base) : "up to the next part") +
                                    " (frames " + std::to_string(*start) + "+" + std::to_string(*duration) + ")");
            }
            rows.push_back(std::move(row));
        }
        // Only the first track with the markers name is read.
        break;
    }
    return rows;
}

} // namespace

// Works in three steps: the callback gathers a row for each property, the part rows are added, and
// the whole is put in group order.
std::vector<PacketRow> PacketRows(const SXMPMeta& packet, const std::optional<PacketTimeline>& timeline)
{
    std::vector<PacketRow> rows;
    // Holds indexes and not pointers, since `rows` moves its elements as it grows. The transparent
    // comparison lets a `string_view` be looked up without building a string.
    std::map<std::string, std::size_t, std::less<>> rowOf; // top-level property -> its row
    packet.ListProperties([&](const char*, const char* rawPath, const char* rawValue, XMP_OptionBits options) {
        const std::string_view path = rawPath != nullptr ? rawPath : "";
        const std::string_view value = rawValue != nullptr ? rawValue : "";
        // Composite nodes have no value of their own, as their items arrive separately; a path
        // with "/?" is a qualifier such as a language.
        if (path.empty() || (options & kXMP_PropCompositeMask) || path.find("/?") != std::string_view::npos)
            return;
        const std::string_view top = path.substr(0, path.find_first_of("[/"));
        if (top == kTemporalTracks || top.find(':') == std::string_view::npos)
            return; // the parts get rows of their own
        const std::string_view prefix = top.substr(0, top.find(':'));
        // A language alternative's items keep their language; a struct's fields their path.
        const bool item = path.size() > top.size() && path[top.size()] == '[';
        // "dc:subject[1]" and "dc:subject[2]" have no slash, so they share the row "dc:subject"
        // and add a line each. A field such as "xmpMM:History[1]/stEvt:action" keeps its full path
        // and gets its own row.
        const bool deeper = path.find('/', top.size()) != std::string_view::npos;
        const std::string_view name = deeper ? path : top;
        std::string shown;
        // Only a simple top-level property is looked up in the mapping; items and fields show
        // their raw value.
        const auto* info = item || deeper ? nullptr : MappedInfo(top);
        if (info)
            shown = ShownValue(*info, value, timeline);
        auto at = rowOf.find(name);
        if (at == rowOf.end()) {
            at = rowOf.emplace(std::string(name), rows.size()).first;
            rows.push_back(PacketRow{GroupOf(prefix), std::string(name), {}});
        }
        AppendLines(rows[at->second].lines, info ? std::string_view(shown) : value);
    });
    for (auto& row : PartRows(packet, timeline)) rows.push_back(std::move(row));
    // The sort must be stable: groups of the same rank, and the rows within a group, keep the
    // packet's order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PacketRow& a, const PacketRow& b) { return GroupRank(a.group) < GroupRank(b.group); });
    // Groups beyond the known ones stay together, in the order they first appear.
    std::vector<PacketRow> ordered;
    std::vector<std::string> groups;
    for (const auto& row : rows)
        if (std::find(groups.begin(), groups.end(), row.group) == groups.end())
            groups.push_back(row.group);
    // Gathers each group's scattered rows, so dc, xmp, dc becomes dc, dc, xmp.
    for (const auto& group : groups)
        for (auto& row : rows)
            if (row.group == group)
                ordered.push_back(std::move(row));
    return ordered;
}

std::string FormatPacketRows(const std::vector<PacketRow>& rows)
{
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.name.size());
    std::string text;
    std::string group;
    for (const auto& row : rows) {
        // The test for empty text gives the first row a heading even when its group is an empty
        // string, which equals the starting value of `group`.
        if (row.group != group || text.empty()) {
            group = row.group;
            text += "---- " + group + " ----\n";
        }
        for (std::size_t i = 0; i < row.lines.size(); ++i) {
            // Only the first line carries the name. Later lines get the full width in spaces and
            // three more, as wide as " : ", so the values stay in one column.
            text += (i == 0 ? row.name : std::string()) + std::string(width - (i == 0 ? row.name.size() : 0), ' ') +
                    (i == 0 ? " : " : "   ") + row.lines[i] + "\n";
        }
    }
    return text;
}

} // namespace mxfxmp::check
