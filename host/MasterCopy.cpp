// Copying a master's metadata onto its versions.

#include "host/MasterCopy.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "host/HostError.hpp"
#include "host/PacketCsv.hpp"
#include "host/PacketNamespaces.hpp"
#include "host/PropertyNames.hpp"
#include "mapping/AS11ItemRules.hpp"
#include "mapping/PartMarkers.hpp"
#include "mapping/SegmentationPlan.hpp"
#include "sdk/xmp/temporal/XMPDocOpsTemporal.hpp"

namespace mxfxmp::host {

namespace {

// Chooses which of a master's properties go to another packet and works out how they get there.
// RequireValidSelection judges the names without looking at a packet, SelectedProperties narrows
// the master's values to a list of names, and MasterEdits turns that list into edits against one
// target packet, which it leaves unchanged. Both property steps read the master through
// PacketCsvValues, so a value takes part only if it fits a sheet cell. CopyMasterParts stands
// apart: it handles the segmentation markers and writes into the target packet itself.
constexpr std::string_view kIdentifier = "dc:identifier";

constexpr std::string_view kIdentity = "the shim's identification";
constexpr std::string_view kOwnTimeline = "describes the file's own essence or timeline";
// AS-11 properties that the default set leaves out. The text beside each name ends up in the
// message that refuses a needless --except. The array's size is written out, so a new row needs a
// new count.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kNotByDefault{{
    {"as11c:shimName", kIdentity},
    {"as11c:shimVersion", kIdentity},
    {"as11c:audioTrackLayout", kOwnTimeline},
    {"as11u:totalNoOfParts", kOwnTimeline},
    {"as11u:programmeDuration", kOwnTimeline},
    {"as11u:lineUpStart", kOwnTimeline},
    {"as11u:identClockStart", kOwnTimeline},
    {"as11u:pictureRatio", kOwnTimeline},
    {"as11u:threeD", kOwnTimeline},
    {"as11u:threeDType", kOwnTimeline},
    {"as11s:afd", kOwnTimeline},
}};

bool IsAS11Property(std::string_view name)
{
    return name.rfind("as11c:", 0) == 0 || name.rfind("as11u:", 0) == 0 || name.rfind("as11s:", 0) == 0;
}

// The flag tells a markers track without segmentation markers from a packet without such a track,
// since the parts are empty in both cases.
struct Track {
    std::int64_t numerator = 0, denominator = 1;
    std::vector<orvtemporalxmp::XMPTemporalMetadataInfo> parts;
    bool found = false;
};

// Looks at the first track with the markers name and stops there. The markers are copied into the
// result because the document they come from ends with this function.
Track SegmentationTrackOf(const SXMPMeta& packet)
{
    Track result;
    orvtemporalxmp::XMPDocOpsTemporal doc;
    doc.OpenXMP(packet, "", 0);
    for (auto it = doc.TrackListIteratorBegin(); it != doc.TrackListIteratorEnd(); ++it) {
        if (it->TrackName() != XMP_PLUGIN::kMarkersTrackName)
            continue;
        result.found = true;
        result.numerator = it->frameRateNumerator;
        result.denominator = it->frameRateDenominator;
        for (auto m = it->MarkerListIteratorBegin(); m != it->MarkerListIteratorEnd(); ++m) {
            const std::string* type = m->second.GetMarkerFieldPtr(orvtemporalxmp::kMarkerFieldType);
            if (type != nullptr && *type == XMP_PLUGIN::kSegmentationMarkerType)
                result.parts.push_back(m->second);
        }
        break;
    }
    return result;
}

// A denominator of 1 is dropped: 25/1 reads as 25, while 30000/1001 stays as it is.
std::string Rate(std::int64_t numerator, std::int64_t denominator)
{
    return std::to_string(numerator) + (denominator == 1 ? "" : "/" + std::to_string(denominator));
}

} // namespace

// The table is searched before the prefix test, because its names carry AS-11 prefixes and would
// otherwise count as copied by default.
std::optional<std::string_view> NotCopiedByDefault(std::string_view property)
{
    for (const auto& [name, why] : kNotByDefault)
        if (name == property)
            return why;
    if (!IsAS11Property(property))
        return "outside the AS-11 metadata";
    return std::nullopt;
}

void RequireValidSelection(const MasterSelection& selection)
{
    std::set<std::string> only(selection.only.begin(), selection.only.end());
    // Both lists go through the same name checks, so a misspelt name is refused in --except as
    // well as in --only.
    for (const std::vector<std::string>* names : {&selection.only, &selection.except}) {
        for (const std::string& name : *names) {
            if (name == kIdentifier)
                throw HostError(name, "each file keeps its own identifier; it is never copied");
            if (name.find(':') == std::string::npos)
                throw HostError(name, "expected a prefixed property name such as as11c:programmeTitle");
            RequirePropertyNameForm(name);
            RequireKnownPropertyName(name);
        }
    }
    for (const std::string& name : selection.except) {
        if (only.count(name) != 0)
            throw HostError(name, "named by both --only and --except");
        // The default set matters only while --only is empty. With --only given, excepting a name
        // outside the default set is let through, as nothing is chosen by default then.
        if (const auto why = NotCopiedByDefault(name); why && selection.only.empty())
            throw HostError(name, "is not copied anyway (" + std::string(*why) + "); --except leaves out what would be");
    }
}

std::vector<std::string> SelectedProperties(const SXMPMeta& master, const MasterSelection& selection)
{
    std::vector<std::string> chosen;
    const std::set<std::string> only(selection.only.begin(), selection.only.end());
    const std::set<std::string> except(selection.except.begin(), selection.except.end());
    for (const auto& [name, value] : PacketCsvValues(master)) {
        if (name == kIdentifier || except.count(name) != 0)
            continue;
        // With an empty --only the default rules decide; otherwise membership in the list alone
        // does. So as11u:threeD is skipped by default but chosen when named.
        if (only.empty() ? NotCopiedByDefault(name).has_value() : only.count(name) == 0)
            continue;
        chosen.push_back(name);
    }
    // A name asked by --only that gives nothing would leave every file "unchanged" as if copied.
    for (const std::string& name : selection.only) {
        if (std::find(chosen.begin(), chosen.end(), name) != chosen.end())
            continue;
        const std::optional<std::string> ns = PacketNamespaces(master).Find(name);
        // Cuts the name at its first bracket or slash, so a field's path is looked up by the
        // structure that holds it. If the master has that top-level property, the message explains
        // that its form is the obstacle rather than that it is missing.
        const std::string top = name.substr(0, name.find_first_of("[/"));
        if (ns && master.DoesPropertyExist(ns->c_str(), top.c_str()))
            throw UsageError("--only " + name, "the master holds it " +
                                                   std::string(top == name ? "as a structure or language alternatives"
                                                                           : "inside a structure") +
                                                   ", which --from does not copy (it copies values and lists); set it "
                                                   "by name or write a packet");
        throw UsageError("--only " + name, "the master holds no value of it; nothing would be copied");
    }
    return chosen;
}

std::vector<PropertyEdit> MasterEdits(const SXMPMeta& master, const std::vector<std::string>& properties,
                                      const SXMPMeta& packet)
{
    std::vector<PropertyEdit> edits;
    const auto values = PacketCsvValues(master);
    for (const std::string& name : properties) {
        const auto value = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
        // A property the master does not give as a cell value yields no edit, which leaves the
        // file's own value in place.
        if (value == values.end())
            continue;
        // A value goes over as its sheet cell would: the same comparison, the same edits.
        const CsvColumn column{name, value->second.array || IsMappedListProperty(name)};
        const std::string cell = CsvCell(value->second, column.list);
        if (cell.empty())
            continue; // an empty value or list of the master's: nothing to give
        // CsvCellEdits compares the cell with the packet and returns nothing when they agree. A
        // master value that happens to read as the delete marker was escaped by CsvCell, so it is
        // set as text and does not remove the property.
        for (auto& edit : CsvCellEdits(column, cell, packet))
            edits.push_back(std::move(edit));
    }
    return edits;
}

// The checks come before the first change, so an error raised by them leaves the packet as it was.
std::optional<std::string> CopyMasterParts(const SXMPMeta& master, SXMPMeta& packet)
{
    const Track from = SegmentationTrackOf(master);
    if (from.parts.empty())
        throw HostError("--parts", "the master has no parts to give (no segmentation it could read)");
    // Rates are compared by cross-multiplying, which needs no division: 50/2 equals 25/1 because
    // 50 * 1 = 25 * 2, while 30/1 and 30000/1001 differ because 30 * 1001 = 30030 is not 30000.
    // The comparison is skipped when the file has no parts yet or a numerator is not positive.
    const Track to = SegmentationTrackOf(packet);
    // A part is a run of frames: at another rate the same times would be other frames.
    if (to.found && !to.parts.empty() && to.numerator > 0 && from.numerator > 0 &&
        to.numerator * from.denominator != from.numerator * to.denominator)
        throw HostError("--parts", "the master's timeline runs at " + Rate(from.numerator, from.denominator) +
                                       " frames per second, this file's at " + Rate(to.numerator, to.denominator) +
                                       "; its parts are not copied");
    // Parts are matched by position, on start and duration only; a difference in other marker
    // fields does not count as a change.
    const auto sameTimes = [](const auto& a, const auto& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].startTime != b[i].startTime || a[i].duration != b[i].duration)
                return false;
        return true;
    };
    if (to.found && sameTimes(from.parts, to.parts))
        return std::nullopt;

    orvtemporalxmp::XMPDocOpsTemporal doc;
    doc.OpenXMP(packet, "", 0);
    orvtemporalxmp::XMPTrack* track = nullptr;
    for (auto it = doc.TrackListIteratorBegin(); it != doc.TrackListIteratorEnd(); ++it) {
        if (it->TrackName() == XMP_PLUGIN::kMarkersTrackName) {
            track = &*it;
            break;
        }
    }
    if (!track)
        track = &doc.AddTrack(XMP_PLUGIN::kMarkersTrackName);
    // ClearMarkers empties the whole track, so markers of other types, or of no type, are set
    // aside here and added back ahead of the master's parts.
    std::vector<orvtemporalxmp::XMPTemporalMetadataInfo> others;
    for (auto it = track->MarkerListIteratorBegin(); it != track->MarkerListIteratorEnd(); ++it) {
        const std::string* type = it->second.GetMarkerFieldPtr(orvtemporalxmp::kMarkerFieldType);
        if (type == nullptr || *type != XMP_PLUGIN::kSegmentationMarkerType)
            others.push_back(it->second);
    }
    track->ClearMarkers();
    for (const auto& marker : others) track->AddMarker(marker);
    for (const auto& marker : from.parts) track->AddMarker(marker);
    // The copied times are counted in the master's frames, so its rate has to come with them.
    track->frameRateNumerator = from.numerator;
    track->frameRateDenominator = from.denominator;
    // The edits above were made on the document; this step writes them into the packet.
    doc.StoreXMP(packet);
    return "parts: " + std::to_string(to.parts.size()) + " -> " + std::to_string(from.parts.size()) + " (the master's)";
}

} // namespace mxfxmp::host
