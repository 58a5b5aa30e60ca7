/*
 * Works out which metadata items a packet changes, then applies those changes in memory.
 * ApplyPacketToHeaderMetadata drives the work: the property names are checked, the planning
 * functions gather AS11ItemEdit records, and ApplyItemEdits carries them out. Later planning steps
 * read the earlier edits: the package name follows a planned title, and the totals are either
 * replaced from the segmentation plan or compared with the parts in the file. Each edit points at
 * the set it belongs to, so the sets must stay in place until the edits are applied.
 */
#include "mapping/AS11Export.hpp"

#include "mapping/AS11ItemCheck.hpp"
#include "mapping/AS11ItemRules.hpp"
#include "mapping/AS11ItemValue.hpp"
#include "mapping/AS11Namespaces.hpp"
#include "mapping/MaterialPackage.hpp"
#include "mapping/AS11PacketValue.hpp"
#include "mapping/ActiveFormatExport.hpp"
#include "mapping/DocumentExport.hpp"
#include "mapping/ShimValueRules.hpp"
#include "sdk/mxf/Metadata/MetadataSet.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <string>

namespace XMP_PLUGIN {

namespace Types = MXF::SDK::Types;
namespace Metadata = MXF::SDK::Metadata;
using Metadata::AS11::CoreMetadataKeys;
using Metadata::AS11::UKDPPMetadataKeys;

namespace {

using What = AS11PacketRequest::What;

constexpr const char* kPartsProperty = "parts";

// The item's value as the file holds it; nothing when it holds none or bytes that do not decode
// (such an item is replaced by any value the packet gives).
std::optional<Types::Value> CurrentValue(const Metadata::SimpleElement* element)
{
    return ItemValue(element);
}

// Plans one property without touching the set. An edit with a value sets the item and an edit
// without one clears it; no edit means that the item stays as it is.
std::optional<AS11ItemEdit> PlanEntry(Metadata::MetadataSet& set, const SXMPMeta& packet, const AS11PropertyEntry& entry)
{
    const AS11PacketRequest request = ReadPacketRequest(packet, entry);
    if (request.what == What::Keep)
        return std::nullopt;
    const AS11ItemRule* rule = FindAS11ItemRule(entry.propertyPath);
    const Metadata::SimpleElement* element = set.findElement(entry.elementLabel);
    // `held` and `current` differ for an item whose bytes do not decode: it is held, so it can be
    // removed, but it has no current value to compare with.
    const bool held = element && element->hasValue();
    const std::optional<Types::Value> current = CurrentValue(element);

    AS11ItemEdit edit;
    edit.set = &set;
    edit.label = entry.elementLabel;
    edit.change.property = entry.propertyPath;
    edit.change.before = held ? ShowItemValue(entry.kind, current) : "(absent)";

    if (request.what == What::Remove) {
        if (!held)
            return std::nullopt;
        // An item that holds only an empty text reads as nothing already.
        if (current && HoldsEmptyText(*current))
            return std::nullopt;
        // Asked only when there is something to remove, so a packet without a required item is not
        // refused if the file lacks the item too.
        if (rule && rule->requirement == AS11Requirement::Required)
            RefuseValue(entry.propertyPath, request.shown, "a required item cannot be removed");
        // `edit.value` stays empty, which ApplyItemEdits takes as the order to clear the item.
        edit.change.after = "(absent)";
        return edit;
    }

    // From here on the request must carry a value: it is dereferenced without a test, since Keep
    // and Remove have already returned.
    if (current && HoldsSameValue(entry.kind, *current, *request.value, request.dateHasTime))
        return std::nullopt;
    // The rules apply to what changes: values a file already holds pass as they are.
    if (rule) {
        if (const auto broken = BrokenItemRule(*rule, *request.value))
            RefuseValue(entry.propertyPath, request.shown, *broken);
    }
    edit.value = request.value;
    edit.change.after = ShowItemValue(entry.kind, request.value);
    return edit;
}

std::string_view TopLevelName(std::string_view path)
{
    return path.substr(0, path.find_first_of("[/"));
}

// The empty string stands for a label that is not in the UK DPP list.
const char* UKDPPPath(const Types::UniversalLabel& label)
{
    for (const AS11PropertyEntry& entry : GetAS11PropertyMap().ukdpp) {
        if (entry.elementLabel == label)
            return entry.propertyPath;
    }
    return "";
}

// A total the packet gives must agree with the parts the file holds; changing the parts is what
// changes the totals.
void CheckTotalsAgainstParts(const std::vector<AS11ItemEdit>& edits, const Metadata::PartitionMetadataHandle& metadata)
{
    const Metadata::Structural::Sequence sequence = FindSegmentationSequence(metadata);
    const auto components = sequence ? ReadSegmentation(sequence) : std::nullopt;
    // Without a sequence, or with one that cannot be read, there is nothing to compare with and
    // the packet's totals pass.
    if (!components)
        return;
    std::int64_t parts = 0, duration = 0;
    for (const SegmentationComponent& c : *components) {
        // Only segments count. A segment of 100, another component of 50 and a segment of 200 make
        // 2 parts and 300 frames.
        if (c.kind != SegmentationComponent::Kind::Segment)
            continue;
        ++parts;
        // The durations come from the file and may add up past 64 bits; the comparison then ends
        // without a refusal.
        if (__builtin_add_overflow(duration, c.duration, &duration))
            return;
    }
    if (parts == 0)
        return;
    for (const AS11ItemEdit& edit : edits) {
        // A removal carries no value, so there is no number to compare.
        if (!edit.value)
            continue;
        std::int64_t asked = 0, held = 0;
        std::string what;
        if (edit.label == UKDPPMetadataKeys::ukdpp_total_number_of_parts) {
            // The result of getIf is used untested, so the map has to keep this item as a UInt16
            // and the duration below as a Position.
            asked = edit.value->getIf<Types::UInt16>()->value();
            held = parts;
            what = " parts";
        } else if (edit.label == UKDPPMetadataKeys::ukdpp_total_programme_duration) {
            asked = edit.value->getIf<Types::Position>()->value();
            held = duration;
            what = " frames of parts";
        } else {
            continue;
        }
        // Only a total that changes has an edit. One that the file already holds never gets here,
        // even if it disagrees with the parts.
        if (asked != held)
            RefuseValue(edit.change.property, edit.change.after,
                        "the file's segmentation has " + std::to_string(held) + what +
                            "; the totals follow the parts (give segmentation markers to change them)");
    }
}

// The totals the parts give replace whatever the packet's properties asked for them.
void PlanTotals(std::vector<AS11ItemEdit>& edits, Metadata::MetadataSet* ukdpp, const SegmentationPlan& plan)
{
    // Without a UK DPP set there is no place for the totals.
    if (ukdpp == nullptr)
        return;
    const std::pair<Types::UniversalLabel, Types::Value> totals[] = {
        {UKDPPMetadataKeys::ukdpp_total_number_of_parts, Types::UInt16(plan.partCount)},
        {UKDPPMetadataKeys::ukdpp_total_programme_duration, Types::Position(plan.partsDuration)},
    };
    for (const auto& total : totals) {
        const Types::UniversalLabel& label = total.first;
        const Types::Value& value = total.second;
        // The packet's edit goes first, even if no new one follows. If the file holds 2 parts, the
        // packet asks for 5 and the markers give 2, the edit to 5 is dropped and the item stays
        // untouched.
        std::erase_if(edits, [&](const AS11ItemEdit& e) { return e.set == ukdpp && e.label == label; });
        const Metadata::SimpleElement* element = ukdpp->findElement(label);
        const std::optional<Types::Value> current = CurrentValue(element);
        // The entry is used without a null test, so both total labels have to stay in the UK DPP
        // map.
        const AS11ValueKind kind = FindAS11PropertyEntry(UKDPPPath(label))->kind;
        if (current && HoldsSameValue(kind, *current, value, false))
            continue;
        AS11ItemEdit edit;
        edit.set = ukdpp;
        edit.label = label;
        edit.value = value;
        edit.change = {UKDPPPath(label), element && element->hasValue() ? ShowItemValue(kind, current) : "(absent)",
                       ShowItemValue(kind, value)};
        edits.push_back(std::move(edit));
    }
}

// Writers name the material package after the programme: the independent tool does, and keeps
// the two equal when it wraps again. A new title renames the package when the package had the
// old title's name; a package named otherwise keeps its name.
std::optional<AS11ItemEdit> PlanPackageName(const Metadata::PartitionMetadata& metadata, const Metadata::MetadataSet& core,
                                            const std::vector<AS11ItemEdit>& edits)
{
    // Looks for the title among the planned edits, so the core set must be planned before this is
    // called. A title that is unchanged or removed gives no match.
    const auto title = std::find_if(edits.begin(), edits.end(), [&](const AS11ItemEdit& e) {
        return e.set == &core && e.label == CoreMetadataKeys::as_11_programme_title && e.value;
    });
    if (title == edits.end())
        return std::nullopt;
    // The set still holds the old title, because no edit is applied until all planning is done.
    const std::optional<Types::Value> oldTitle = CurrentValue(core.findElement(CoreMetadataKeys::as_11_programme_title));
    const Metadata::Structural::MaterialPackage package = FindMaterialPackage(metadata);
    if (!oldTitle || !package)
        return std::nullopt;
    const std::optional<Types::Value> oldName =
        CurrentValue(package->findElement(Metadata::StructuralMetadataULs::packageName));
    // With the old title "A" and the new title "B", a package named "A" becomes "B", while one
    // named "A 2" is left alone.
    if (!oldName || !HoldsSameValue(AS11ValueKind::Text, *oldName, *oldTitle, false))
        return std::nullopt;
    AS11ItemEdit edit;
    edit.set = package.set();
    edit.label = Metadata::StructuralMetadataULs::packageName;
    edit.value = title->value;
    edit.change = {"material package name", ShowItemValue(AS11ValueKind::Text, oldName),
                   ShowItemValue(AS11ValueKind::Text, title->value)};
    return edit;
}

AS11ItemChange PartsChange(const std::optional<std::vector<SegmentationComponent>>& before,
                           const SegmentationPlan& after)
{
    const auto describe = [](const std::vector<SegmentationComponent>& components) -> std::string {
        std::string text;
        std::int64_t position = 0;
        for (const SegmentationComponent& c : components) {
            // Each segment is shown as start+duration. Other components are not listed but still
            // move the position: a segment of 100, a gap of 50 and a segment of 200 read "[0+100,
            // 150+200]".
            if (c.kind == SegmentationComponent::Kind::Segment)
                text += (text.empty() ? "" : ", ") + std::to_string(position) + "+" + std::to_string(c.duration);
            // The file's own components may claim any duration; positions past 2^63 mean nothing.
            if (__builtin_add_overflow(position, c.duration, &position))
                return "(unreadable)";
        }
        return "[" + text + "]";
    };
    return {kPartsProperty, before ? describe(*before) : "(unreadable)", describe(after.components)};
}

} // namespace

// Carries out the edits in list order. Nothing here can be undone, so every check must have passed
// before the call.
void ApplyItemEdits(const std::vector<AS11ItemEdit>& edits)
{
    for (const AS11ItemEdit& edit : edits) {
        Metadata::SimpleElement& element = edit.set->element(edit.label);
        if (edit.value)
            element.set(*edit.value, false);
        else
            element.clear();
    }
}

void CheckAS11PropertyNames(const SXMPMeta& packet)
{
    // Holds its own copy of the name and a pointer to one of our constants, so nothing in it
    // depends on the callback's pointers once the listing is over.
    struct Unknown {
        std::string name;
        const char* ns;
    };
    std::optional<Unknown> unknown;
    // The callback cannot end the listing, so after the first unknown name the others are passed
    // over, and the refusal comes once the listing is done.
    packet.ListProperties([&](const char* ns, const char* path, const char*, XMP_OptionBits) {
        if (unknown)
            return;
        const std::string_view uri(ns);
        const char* prefix = uri == kAS11CoreNS         ? kAS11CorePrefix
                             : uri == kAS11UKDPPNS      ? kAS11UKDPPPrefix
                             : uri == kAS11StructuralNS ? kAS11StructuralPrefix
                                                        : nullptr;
        // Properties of other namespaces are none of this check's business.
        if (prefix == nullptr)
            return;
        // Only the top-level name is checked: "p:items[2]/q" is cut to "p:items" and then to
        // "items". A name without a colon is kept whole, because npos + 1 wraps to 0.
        const std::string_view top = TopLevelName(path);
        // Named with our own prefix, whatever prefix the packet bound to the namespace.
        std::string name = std::string(prefix) + ":" + std::string(top.substr(top.find(':') + 1));
        if (!FindAS11ItemRule(name))
            unknown = Unknown{std::move(name), uri == kAS11CoreNS    ? kAS11CoreNS
                                               : uri == kAS11UKDPPNS ? kAS11UKDPPNS
                                                                     : kAS11StructuralNS};
    });
    if (!unknown)
        return;
    std::string value;
    XMP_OptionBits options = 0;
    // The value is read only to be shown in the message; an array or a struct has no single text
    // to show.
    if (!packet.ReadText(unknown->ns, unknown->name.c_str(), &value, &options) || (options & kXMP_PropCompositeMask))
        value = "(not a simple value)";
    std::string why = "no such AS-11 property";
    const auto nearest = SuggestPropertyNames(unknown->name);
    // Three names give "; did you mean a, b or c?", and a single one gives "; did you mean a?".
    for (std::size_t i = 0; i < nearest.size(); ++i)
        why += (i == 0 ? "; did you mean " : i + 1 == nearest.size() ? " or " : ", ") + nearest[i];
    if (!nearest.empty())
        why += "?";
    RefuseValue(unknown->name, value, why);
}

// Edits come out in entry order. The set is not const because each edit keeps a pointer to it for
// the later write.
std::vector<AS11ItemEdit> PlanAS11Set(Metadata::MetadataSet& set, const SXMPMeta& packet,
                                      std::span<const AS11PropertyEntry> entries)
{
    std::vector<AS11ItemEdit> edits;
    for (const AS11PropertyEntry& entry : entries) {
        if (auto edit = PlanEntry(set, packet, entry))
            edits.push_back(std::move(*edit));
    }
    return edits;
}

AS11StoreChanges ApplyPacketToHeaderMetadata(const Metadata::PartitionMetadataHandle& metadata, const SXMPMeta& packet,
                                             MXF::SDK::Templates::Rational<std::int64_t> programmeSeconds,
                                             const StreamTextReader& streams)
{
    if (!metadata)
        throw XMP_Error(kXMPErr_BadParam, "no header metadata to store the packet in");
    // Planning walks the map's entries and looks each one up in the packet, so a misspelt property
    // would go unnoticed without this check.
    CheckAS11PropertyNames(packet);

    // Plan everything before the first change, so a refusal leaves the metadata whole.
    const AS11PropertyMap& map = GetAS11PropertyMap();
    std::vector<AS11ItemEdit> edits;
    // Either framework set may be missing. It is not created here, and the packet's properties for
    // it are not planned.
    Metadata::MetadataSet* core = metadata->findFirst(CoreMetadataKeys::as11coreFramework);
    Metadata::MetadataSet* ukdpp = metadata->findFirst(UKDPPMetadataKeys::ukdpp_framework);
    if (core)
        edits = PlanAS11Set(*core, packet, map.core);
    if (ukdpp) {
        auto more = PlanAS11Set(*ukdpp, packet, map.ukdpp);
        edits.insert(edits.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    if (auto afd = PlanActiveFormatExport(metadata, packet))
        edits.push_back(std::move(*afd));
    // Must follow the planning of the core set, whose title edit it looks for.
    if (core)
        if (auto name = PlanPackageName(*metadata, *core, edits))
            edits.push_back(std::move(*name));
    AS11StoreChanges result;
    const auto segmentation = PlanSegmentationUpdate(metadata, packet, programmeSeconds);
    std::optional<AS11ItemChange> partsChange;
    std::optional<RebuiltPartsDuration> rebuiltParts;
    // A plan may leave the parts as they are. No parts change is then reported, but the totals
    // below are still set from the plan.
    if (segmentation && segmentation->rebuild) {
        const auto sequence = FindSegmentationSequence(metadata);
        // Reads the old parts for the report, so this has to come before ApplySegmentationUpdate.
        partsChange = PartsChange(ReadSegmentation(sequence), segmentation->plan);
        if (const auto rate = FindSegmentationTrack(metadata).editRate())
            rebuiltParts = RebuiltPartsDuration{segmentation->plan.partsDuration, rate->numerator, rate->denominator};
    }
    std::vector<AS11ItemChange> documentChanges;
    // Comes after the segmentation plan because it takes the duration of the rebuilt parts, which
    // stays empty without a rebuild or an edit rate.
    const std::vector<AS11ItemEdit> documentEdits = PlanDocumentExport(*metadata, packet, documentChanges, rebuiltParts, streams);

    // With a segmentation plan the totals come from its parts, whatever the packet asks for;
    // without one, the packet's totals must match the parts in the file.
    if (segmentation) {
        PlanTotals(edits, ukdpp, segmentation->plan);
        result.segmentation = {segmentation->plan.partCount, segmentation->plan.partsDuration};
    } else {
        CheckTotalsAgainstParts(edits, metadata);
    }

    // The rules of the file's shim on what changes: a UK DPP shim's layouts and ratios, AFD codes.
    CheckEditsAgainstShims(*metadata, edits);
    // The first step that changes the metadata. Any new check that can refuse the packet belongs
    // above it.
    ApplyItemEdits(edits);
    ApplyItemEdits(documentEdits);
    result.metadataChanged = !edits.empty() || !documentEdits.empty();
    // The result only ever raises the flag, so a segmentation that changes nothing does not hide
    // the item edits.
    if (segmentation && ApplySegmentationUpdate(metadata, *segmentation))
        result.metadataChanged = true;

    // The report lists items first, then documents, then the parts. The change records are moved
    // out, so `edits` must not be reported from again.
    for (AS11ItemEdit& edit : edits)
        result.changed.push_back(std::move(edit.change));
    for (AS11ItemChange& change : documentChanges)
        result.changed.push_back(std::move(change));
    if (partsChange)
        result.changed.push_back(std::move(*partsChange));
    return result;
}

AS11StoreChanges ApplyPacketToHeaderMetadata(const Metadata::PartitionMetadataHandle& metadata,
                                             std::string_view packetUtf8,
                                             MXF::SDK::Templates::Rational<std::int64_t> programmeSeconds,
                                             const StreamTextReader& streams)
{
    // Without this test the cast below would cut the length short and only part of the packet
    // would be parsed.
    if (packetUtf8.size() > std::numeric_limits<XMP_StringLen>::max())
        throw XMP_Error(kXMPErr_BadParam, "packet longer than 4 GiB");
    SXMPMeta packet;
    packet.ParsePacket(packetUtf8.data(), static_cast<XMP_StringLen>(packetUtf8.size()), 0);
    return ApplyPacketToHeaderMetadata(metadata, packet, programmeSeconds, streams);
}

} // namespace XMP_PLUGIN
