/*
 * Turns the text arguments of a `set` call into edit records and applies them to an XMP packet in
 * memory. The parsers check form, RequireConsistentEdits compares the records with each other, and
 * RequireStorableForms plays them on an empty packet and hands the outcome to the mapping's
 * readers. ApplyEdits is the step that changes the caller's packet: properties in the order given,
 * then the parts. It returns its summary lines by comparing how each property reads before and
 * after. A refusal raised halfway through ApplyEdits leaves the edits already made in the packet.
 */
#include "host/PacketEdits.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <set>

#include "host/HostError.hpp"
#include "host/PacketNamespaces.hpp"
#include "host/PropertyNames.hpp"
#include "mapping/AS11ItemRules.hpp"
#include "mapping/AS11PacketValue.hpp"
#include "mapping/AS11PropertyMap.hpp"
#include "mapping/PartMarkers.hpp"
#include "sdk/xmp/temporal/XMPDocOpsTemporal.hpp"

namespace mxfxmp::host {

namespace {

// The form given to a list when the packet holds no array whose form could be kept.
constexpr XMP_OptionBits kOrderedArray = 0x400;
// The namespaces whose properties reach the MXF file: an empty value there removes the item.
constexpr std::string_view kAS11NamespaceStem = "http://www.amwa.tv/mxf/as/11/";
constexpr std::string_view kAS11StructuralNamespace = "http://ns.brimtarn.velto/mxf/as/11/structural/";

// The stem is matched as a prefix, so a namespace that continues after it counts too; the
// structural namespace must match whole. ApplyEdits asks this to choose between dropping a
// property and leaving an empty value in its place.
bool ReachesTheMXFFile(std::string_view ns)
{
    return ns.rfind(kAS11NamespaceStem, 0) == 0 || ns == kAS11StructuralNamespace;
}

// `what` is the whole --part text, so the message shows the argument as it was typed and `text`
// shows which half of it failed.
std::int64_t WholeNumber(std::string_view text, std::string_view what)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit and still reports success, so "12x"
    // is caught by comparing `end` with the end of the text. A number too large for 64 bits comes
    // back as an error, and "-5" parses but fails the sign test.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
        throw HostError("--part " + std::string(what), "expected a whole number of frames, not \"" +
                                                           std::string(text) + "\"");
    return value;
}

// Items of an array, 0 for anything that is not one.
XMP_Index ArrayCount(const SXMPMeta& packet, const std::string& ns, const std::string& name)
{
    try {
        return packet.ArrayItemCount(ns.c_str(), name.c_str());
    } catch (const XMP_Error&) {
        return 0;
    }
}

// Arrays longer than this are shown by their first items and their count: a summary line stays
// short, and building it costs the same for the 100,000th item as for the first.
constexpr XMP_Index kShownItems = 20;

// Gives the summary's view of a property: a simple value in quotes, an array as a bracketed list,
// and a word in parentheses for the rest. ApplyEdits calls it before and after a change, so it
// must leave the packet as it is.
std::string Quoted(const SXMPMeta& packet, const std::string& ns, const std::string& name)
{
    XMP_OptionBits form = 0;
    std::string value;
    const bool found = packet.ReadText(ns.c_str(), name.c_str(), &value, &form);
    if (found && !(form & (kXMP_PropValueIsArray | kXMP_PropValueIsStruct))) return "\"" + value + "\"";
    // Existence is asked first, so an absent property goes straight to "(absent)" without the
    // array count being tried.
    const XMP_Index count = packet.DoesPropertyExist(ns.c_str(), name.c_str()) ? ArrayCount(packet, ns, name) : 0;
    if (count > 0) {
        std::string items = "[";
        const XMP_Index shown = count > kShownItems ? kShownItems : count;
        // XMP array items are numbered from 1, hence the inclusive upper bound.
        for (XMP_Index i = 1; i <= shown; ++i) {
            std::string item;
            packet.ReadArrayItem(ns.c_str(), name.c_str(), i, &item);
            items += (i > 1 ? ", \"" : "\"") + item + "\"";
        }
        // With 25 items the first 20 are listed, then ", ... 5 more (25 items)".
        if (shown < count) items += ", ... " + std::to_string(count - shown) + " more (" + std::to_string(count) + " items)";
        return items + "]";
    }
    return packet.DoesPropertyExist(ns.c_str(), name.c_str()) ? "(structure)" : "(absent)";
}

// Works on the track list in `ops` and writes it back with StoreXMP at the end. The marker track
// is found by its name, or added when the packet has none. The result is a single summary line,
// returned as a vector so that ApplyEdits can append it like the others.
std::vector<std::string> ApplyParts(const PacketEdits& edits, SXMPMeta& packet)
{
    orvtemporalxmp::XMPDocOpsTemporal ops;
    ops.OpenXMP(packet, "", 0);
    orvtemporalxmp::XMPTrack* track = nullptr;
    for (auto it = ops.TrackListIteratorBegin(); it != ops.TrackListIteratorEnd(); ++it) {
        if (it->TrackName() == XMP_PLUGIN::kMarkersTrackName) {
            track = &*it;
            break;
        }
    }
    if (!track) track = &ops.AddTrack(XMP_PLUGIN::kMarkersTrackName);

    // Markers of other types stay; the segmentation markers are replaced.
    std::vector<orvtemporalxmp::XMPTemporalMetadataInfo> others;
    std::size_t removed = 0;
    for (auto it = track->MarkerListIteratorBegin(); it != track->MarkerListIteratorEnd(); ++it) {
        const std::string* type = it->second.GetMarkerFieldPtr(orvtemporalxmp::kMarkerFieldType);
        if (type && *type == XMP_PLUGIN::kSegmentationMarkerType) {
            ++removed;
        } else {
            // Kept as a copy, because ClearMarkers below empties the list this iterator walks. A
            // marker without a type field lands here as well and so survives.
            others.push_back(it->second);
        }
    }
    track->ClearMarkers();
    for (const auto& marker : others) track->AddMarker(marker);
    track->frameRateNumerator = edits.partRateNumerator;
    track->frameRateDenominator = edits.partRateDenominator;

    // Length of one frame in ticks: at 25/1 it is kTicksPerSecond / 25, at 30000/1001 it is 1001 *
    // kTicksPerSecond / 30000. Multiplying first keeps the whole-number division from losing more
    // than a fraction of a tick. ParsePartRate accepts a rate only if this comes out as at least
    // 1, which the divisions by frameTicks below depend on.
    const std::int64_t frameTicks =
        edits.partRateDenominator * orvtemporalxmp::kTicksPerSecond / edits.partRateNumerator;
    // No parts asked: the programme becomes one part from its start to its end (an unmarked
    // part at frame 0 runs to the end), since an AS-11 programme always has at least one.
    const std::vector<PartEdit> wholeProgramme{PartEdit{0, 0}};
    for (const auto& part : edits.parts.empty() ? wholeProgramme : edits.parts) {
        // Dividing the largest value by frameTicks tests each product without computing it, so the
        // two multiplications below cannot overflow.
        if (part.startFrame > std::numeric_limits<std::int64_t>::max() / frameTicks ||
            part.durationFrames > std::numeric_limits<std::int64_t>::max() / frameTicks)
            throw HostError("--part", "a part lies too far from the start of the programme");
        orvtemporalxmp::XMPTemporalMetadataInfo marker;
        marker.startTime = part.startFrame * frameTicks;
        marker.duration = part.durationFrames * frameTicks;
        marker.SetMarkerField(orvtemporalxmp::kMarkerFieldType, XMP_PLUGIN::kSegmentationMarkerType);
        track->AddMarker(marker);
    }
    ops.StoreXMP(packet);
    // Counts the markers taken out, not those left: two old segmentation markers and three new
    // parts read "2 segmentation marker(s) -> 3".
    if (edits.parts.empty())
        return {"parts: " + std::to_string(removed) + " segmentation marker(s) -> the whole programme as one part"};
    return {"parts: " + std::to_string(removed) + " segmentation marker(s) -> " + std::to_string(edits.parts.size())};
}

} // namespace

// The cut is at the first "=", so a value may hold more of them: "a:b=c=d" sets a:b to "c=d". An
// empty value is accepted, an empty name is not.
PropertyEdit ParseAssignment(std::string_view text)
{
    const auto equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0)
        throw HostError("set " + std::string(text), "expected PREFIX:NAME=VALUE");
    PropertyEdit edit;
    edit.name = std::string(text.substr(0, equals));
    edit.value = std::string(text.substr(equals + 1));
    // The length test leaves a bare "[]" as a name, for RequirePropertyNameForm to judge.
    // Otherwise the brackets are cut off, so that list edits and plain edits of one property carry
    // the same name and can be compared.
    if (edit.name.size() > 2 && edit.name.compare(edit.name.size() - 2, 2, "[]") == 0) {
        edit.kind = PropertyEdit::Kind::AppendItem;
        edit.name.resize(edit.name.size() - 2);
    }
    RequirePropertyNameForm(edit.name);
    return edit;
}

// "100+250" gives start 100 and duration 250. A second "+" ends up in the duration, where
// WholeNumber refuses it, and a missing half is refused as empty text.
PartEdit ParsePart(std::string_view text)
{
    const auto plus = text.find('+');
    if (plus == std::string_view::npos)
        throw HostError("--part " + std::string(text), "expected START+DURATION in frames");
    return {WholeNumber(text.substr(0, plus), text), WholeNumber(text.substr(plus + 1), text)};
}

void ParsePartRate(std::string_view text, PacketEdits& edits)
{
    const auto slash = text.find('/');
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;
    // Requiring more than zero matters for the tick test below, which divides by the numerator;
    // that test is reached only when `ok` holds.
    const auto parse = [&](std::string_view part, std::int64_t& out) {
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), out);
        return !part.empty() && error == std::errc() && end == part.data() + part.size() && out > 0;
    };
    // Without a slash the denominator keeps its 1, so "25" means 25/1.
    const bool ok = slash == std::string_view::npos
                        ? parse(text, numerator)
                        : parse(text.substr(0, slash), numerator) && parse(text.substr(slash + 1), denominator);
    // A frame must last at least one tick.
    if (!ok || denominator > std::numeric_limits<std::int64_t>::max() / orvtemporalxmp::kTicksPerSecond ||
        denominator * orvtemporalxmp::kTicksPerSecond / numerator <= 0)
        throw HostError("--part-rate " + std::string(text), "expected frames per second such as 25 or 30000/1001");
    // Stored after all checks have passed, so a refused rate leaves `edits` as it was.
    edits.partRateNumerator = numerator;
    edits.partRateDenominator = denominator;
}

namespace {

// Writes an edit back much as it was typed, so that the conflict message can quote both requests.
std::string Asked(const PropertyEdit& edit)
{
    switch (edit.kind) {
    case PropertyEdit::Kind::Set: return edit.name + "=" + edit.value;
    case PropertyEdit::Kind::AppendItem: return edit.name + "[]=" + edit.value;
    case PropertyEdit::Kind::Remove: return "--delete " + edit.name;
    }
    return edit.name;
}

} // namespace

// Comparing each edit with the first one of its name is enough: if all agree with the first, they
// agree with each other. The map's pointers lead into `edits`, which must not change while it is
// in use.
void RequireConsistentEdits(const std::vector<PropertyEdit>& edits)
{
    std::map<std::string, const PropertyEdit*> first;
    for (const PropertyEdit& edit : edits) {
        const auto [at, added] = first.emplace(edit.name, &edit);
        if (added)
            continue;
        const PropertyEdit& earlier = *at->second;
        // Values count for Set alone: x=A with x=B is refused, while x[]=A with x[]=B is two items
        // of one list and passes.
        const bool same = earlier.kind == edit.kind && (edit.kind != PropertyEdit::Kind::Set || earlier.value == edit.value);
        if (!same)
            throw HostError(edit.name, "asked two things at once (" + Asked(earlier) + " and " + Asked(edit) +
                                           "); give one");
    }
}

void RequireStorableForms(const std::vector<PropertyEdit>& edits)
{
    SXMPMeta scratch;
    // replaceParts keeps its default of false, so the trial run below touches no markers.
    PacketEdits asked;
    // Names each file's packet resolves are no AS-11 items: nothing to judge of them here.
    for (const PropertyEdit& edit : edits)
        if (!IsResolvedPerFile(edit.name))
            asked.properties.push_back(edit);
    try {
        (void)ApplyEdits(asked, scratch);
    } catch (const XMP_Error& e) {
        // A value the XMP core cannot hold at all (a control character XML cannot carry).
        const bool oneName = std::all_of(asked.properties.begin(), asked.properties.end(),
                                         [&](const PropertyEdit& edit) { return edit.name == asked.properties.front().name; });
        throw HostError(oneName && !asked.properties.empty() ? asked.properties.front().name : "", e.GetErrMsg());
    }
    for (const PropertyEdit& edit : asked.properties) {
        const XMP_PLUGIN::AS11PropertyEntry* entry = XMP_PLUGIN::FindAS11PropertyEntry(edit.name);
        // as11s:afd is read by a function of its own, so it is judged even if the table has no
        // entry for it.
        const bool afd = edit.name == "as11s:afd";
        if (entry == nullptr && !afd)
            continue;
        try {
            const XMP_PLUGIN::AS11PacketRequest request = afd ? XMP_PLUGIN::ReadActiveFormatRequest(scratch)
                                                              : XMP_PLUGIN::ReadPacketRequest(scratch, *entry);
            const XMP_PLUGIN::AS11ItemRule* rule = XMP_PLUGIN::FindAS11ItemRule(edit.name);
            // Judged by what the reader makes of the scratch packet, where ApplyEdits left an
            // empty value for a removal, and not by the kind of the edit.
            if (request.what == XMP_PLUGIN::AS11PacketRequest::What::Remove && rule &&
                rule->requirement == XMP_PLUGIN::AS11Requirement::Required)
                throw HostError(edit.name, "a required item cannot be removed");
        } catch (const XMP_Error& e) {
            // The refusal names the property first already.
            const std::string message = e.GetErrMsg();
            // HostError is given the name separately, so a leading "NAME: " is cut from the
            // message to avoid printing it twice.
            const std::string prefix = edit.name + ": ";
            throw HostError(edit.name, message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message);
        }
    }
}

std::vector<std::string> ApplyEdits(const PacketEdits& edits, SXMPMeta& packet)
{
    std::vector<std::string> changes;
    // Names whose old items are already gone in this call; a later item of such a name is added
    // instead of starting the list afresh.
    std::set<std::string> arraysStarted;
    std::map<std::string, XMP_OptionBits> arrayForms;
    const auto& all = edits.properties;
    // Every name is resolved in the packet as read, before the first change.
    const PacketNamespaces namespaces(packet);
    // Runs parallel to `all`: entry e is the namespace of edit e.
    std::vector<std::string> namespaceOf;
    namespaceOf.reserve(all.size());
    for (const PropertyEdit& edit : all) namespaceOf.push_back(namespaces.Of(edit.name));
    for (std::size_t e = 0; e < all.size(); ++e) {
        const PropertyEdit& edit = all[e];
        const std::string& ns = namespaceOf[e];
        const std::string before = Quoted(packet, ns, edit.name);
        switch (edit.kind) {
        case PropertyEdit::Kind::Set: {
            // A list given one plain value becomes a list of that one item, in the list's form.
            XMP_OptionBits form = 0;
            std::string old;
            const bool held = packet.ReadText(ns.c_str(), edit.name.c_str(), &old, &form);
            if (held && (form & kXMP_PropValueIsStruct))
                throw HostError(edit.name, "is a structure in this file's packet; it takes no single value");
            if ((held && (form & kXMP_PropValueIsArray)) || IsMappedListProperty(edit.name)) {
                const XMP_OptionBits arrayForm =
                    held && (form & kXMP_PropValueIsArray) ? (form & kXMP_PropArrayFormMask) : kOrderedArray;
                // AppendItem adds to what is there, so the old items must go first. The form was
                // read above, since it is lost with the array.
                packet.RemoveProperty(ns.c_str(), edit.name.c_str());
                packet.AppendItem(ns.c_str(), edit.name.c_str(), arrayForm, edit.value);
                arraysStarted.insert(edit.name);
            } else {
                packet.WriteText(ns.c_str(), edit.name.c_str(), edit.value);
            }
            break;
        }
        case PropertyEdit::Kind::AppendItem: {
            // The first item replaces the array's old items; the array keeps its form (a bag
            // stays a bag), a new one is ordered.
            XMP_OptionBits form = 0;
            std::string old;
            // Must come before the removal below, which would take the form with it.
            if (packet.ReadText(ns.c_str(), edit.name.c_str(), &old, &form) && (form & kXMP_PropValueIsArray))
                arrayForms.emplace(edit.name, form & kXMP_PropArrayFormMask);
            // insert reports true for the first item of a name alone. With [X, Y] in the packet, A
            // then B gives [A] and then [A, B].
            if (arraysStarted.insert(edit.name).second) packet.RemoveProperty(ns.c_str(), edit.name.c_str());
            const auto known = arrayForms.find(edit.name);
            const XMP_OptionBits arrayForm = known != arrayForms.end() ? known->second : kOrderedArray;
            packet.AppendItem(ns.c_str(), edit.name.c_str(), arrayForm, edit.value);
            // Items given one after another make one change: one line for the whole run.
            while (e + 1 < all.size() && all[e + 1].kind == PropertyEdit::Kind::AppendItem && all[e + 1].name == edit.name)
                packet.AppendItem(ns.c_str(), edit.name.c_str(), arrayForm, all[++e].value);
            break;
        }
        case PropertyEdit::Kind::Remove:
            // Removing comes before the empty text is written, so an array or structure does not
            // stay behind under the name.
            packet.RemoveProperty(ns.c_str(), edit.name.c_str());
            // Absent leaves the file's item as it is; an empty value is what removes it.
            if (ReachesTheMXFFile(ns)) {
                packet.WriteText(ns.c_str(), edit.name.c_str(), "");
                changes.push_back(edit.name + ": " + before + (before == "(absent)" ? ", nothing to remove" : " -> (removed)"));
                // Skips the common line below, which would show the stored empty text as the new
                // value instead of "(removed)".
                continue;
            }
            break;
        }
        changes.push_back(edit.name + ": " + before + " -> " + Quoted(packet, ns, edit.name));
    }
    if (edits.replaceParts) {
        for (auto& line : ApplyParts(edits, packet)) changes.push_back(std::move(line));
    }
    return changes;
}

} // namespace mxfxmp::host
