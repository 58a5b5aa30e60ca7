/*
 * Carries programme parts from a packet's markers into the segmentation track of a file's header
 * metadata, and reads that track back. Markers are collected in ticks, converted to frames of the
 * track's own edit rate, compared with the parts already held and, where they differ, planned into
 * a row of segments and fillers. Planning reads the metadata and throws when the markers cannot be
 * used; applying then replaces the components and brings the sequence's duration into line.
 * Planning must therefore come first, so that a refusal leaves the metadata as it was.
 */
#include "mapping/Segmentation.hpp"

#include "mapping/MaterialPackage.hpp"
#include "mapping/PartMarkers.hpp"
#include "sdk/mxf/Metadata/MetadataSet.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf_as11/SegmentationMetadataKeys.hpp"
#include "sdk/xmp/XMP_Error.hpp"
#include "sdk/xmp/temporal/XMPDocOpsTemporal.hpp"

namespace XMP_PLUGIN {

namespace Types = MXF::SDK::Types;
namespace Metadata = MXF::SDK::Metadata;
namespace Structural = MXF::SDK::Metadata::Structural;
namespace DataDefinitionULs = Metadata::DataDefinitionULs;
namespace StructuralMetadataKeys = Metadata::StructuralMetadataKeys;
namespace StructuralMetadataULs = Metadata::StructuralMetadataULs;
using Metadata::AS11::SegmentationMetadataKeys;

namespace {

constexpr std::u16string_view kSegmentationTrackName = u"AS_11_Segmentation";

// Both values are in frames, with the start counted from the beginning of the layout.
struct PartSpan {
    std::int64_t start = 0;
    std::int64_t duration = 0;
    bool operator==(const PartSpan&) const = default;
};

// The parts of a layout where they lie, numbered 1 to N of N; nothing for a layout numbered otherwise.
std::optional<std::vector<PartSpan>> PartsWhereTheyLie(const std::vector<SegmentationComponent>& components)
{
    // Fillers move the position on but give no entry. Segment 1/2 of 100 frames, a filler of 50
    // and segment 2/2 of 200 give {0, 100} and {150, 200}.
    std::vector<PartSpan> parts;
    std::int64_t position = 0;
    std::size_t segments = 0;
    // The segments are counted ahead because each one's total is checked against the full number,
    // including the first one's.
    for (const SegmentationComponent& c : components)
        segments += c.kind == SegmentationComponent::Kind::Segment ? 1 : 0;
    for (const SegmentationComponent& c : components) {
        if (c.kind == SegmentationComponent::Kind::Segment) {
            // parts.size() + 1 is the number the next segment must bear, so gaps, repeats and a
            // wrong order all end here.
            if (c.partNumber != parts.size() + 1 || c.partTotal != segments)
                return std::nullopt;
            parts.push_back({position, c.duration});
        }
        // A negative duration would move later parts backwards, and a sum past 64 bits has no
        // valid position; either one voids the whole layout.
        if (c.duration < 0 || __builtin_add_overflow(position, c.duration, &position))
            return std::nullopt;
    }
    return parts;
}

// Whether markers that each give their duration describe exactly the parts the file holds.
bool SameParts(const std::vector<SegmentationComponent>& held, const std::vector<MarkerFrames>& markers)
{
    const auto parts = PartsWhereTheyLie(held);
    // A layout without parts matches nothing, so markers for a track that is still empty go on to
    // planning.
    if (!parts || parts->empty() || parts->size() != markers.size())
        return false;
    // Parts and markers are compared pair by pair in list order. A marker without a positive
    // duration does not state its own end, so it cannot count as equal.
    for (std::size_t i = 0; i < markers.size(); ++i)
        if (markers[i].duration <= 0 || (*parts)[i] != PartSpan{markers[i].start, markers[i].duration})
            return false;
    return true;
}

} // namespace

// Gathers the start and duration of each matching marker in ticks and leaves the conversion to the
// caller, who knows the file's edit rate.
CollectedMarkers CollectSegmentationMarkers(const SXMPMeta& packet)
{
    CollectedMarkers result;
    orvtemporalxmp::XMPDocOpsTemporal doc;
    doc.OpenXMP(packet, "", 0);
    for (auto track = doc.TrackListIteratorBegin(); track != doc.TrackListIteratorEnd(); ++track) {
        std::string name;
        track->GetTrackName(&name);
        if (name != kMarkersTrackName)
            continue;
        for (auto it = track->MarkerListIteratorBegin(); it != track->MarkerListIteratorEnd(); ++it) {
            const std::string* type = it->second.GetMarkerFieldPtr(orvtemporalxmp::kMarkerFieldType);
            if (type != nullptr && *type == kSegmentationMarkerType)
                result.markers.push_back({it->first, it->second.duration});
        }
        // The rate is recorded even when no marker matched. The loop ends at the first track of
        // that name, so a second one is not read.
        result.frameTicks = FrameDurationTicks(track->frameRateNumerator, track->frameRateDenominator);
        break;
    }
    return result;
}

Structural::TimelineTrack FindSegmentationTrack(const Metadata::PartitionMetadataHandle& metadata)
{
    const Structural::MaterialPackage package = FindMaterialPackage(*metadata);
    if (!package)
        return {};
    for (const Structural::TimelineTrack& track : Structural::getAllTimelineTracks(package)) {
        // Parts laid end to end with fillers belong on a timeline track; an event track of the
        // same name holds positioned segments, which this layout would corrupt.
        if (!track.isTimelineTrack())
            continue;
        // A track may lack a name; such a track is passed over.
        const auto name = track.name();
        if (name && name->value() == kSegmentationTrackName)
            return track;
    }
    return {};
}

Structural::Sequence FindSegmentationSequence(const Metadata::PartitionMetadataHandle& metadata)
{
    const Structural::TimelineTrack track = FindSegmentationTrack(metadata);
    return track ? track.sequence() : Structural::Sequence();
}

// Gives nullopt as soon as one component cannot be read as a filler or an AS-11 segment, while a
// sequence without components gives an empty list. PlanSegmentationUpdate depends on the
// difference: an unreadable layout cannot equal a plan and so leads to a rebuild.
std::optional<std::vector<SegmentationComponent>> ReadSegmentation(const Structural::Sequence& sequence)
{
    std::vector<SegmentationComponent> components;
    for (std::size_t i = 0, n = sequence.structuralComponentsCount(); i < n; ++i) {
        const Structural::StructuralComponent component = sequence.structuralComponent(i);
        const auto duration = component ? component.duration() : std::nullopt;
        if (!duration)
            return std::nullopt;
        // Fillers are told by their key and carry 0 for part number and total.
        if (component.key() == StructuralMetadataKeys::fillerObject) {
            components.push_back({SegmentationComponent::Kind::Filler, 0, 0, *duration});
            continue;
        }
        const Structural::DMSegment segment = Structural::DMSegment::From(component);
        const Metadata::MetadataSet* framework = segment ? segment.dmFramework() : nullptr;
        if (!framework || framework->key() != SegmentationMetadataKeys::as11_segmentation_framework)
            return std::nullopt;
        // Gives nullopt when the item is absent, has no value or holds a type other than UInt16,
        // so a damaged part number is not taken for 0.
        const auto number = [framework](const Types::UniversalLabel& label) -> std::optional<std::uint16_t> {
            const Metadata::SimpleElement* element = framework->findElement(label);
            const Types::Value* value = element ? element->value() : nullptr;
            const auto* v = value ? value->getIf<Types::UInt16>() : nullptr;
            return v ? std::optional<std::uint16_t>(v->value()) : std::nullopt;
        };
        const auto part = number(SegmentationMetadataKeys::as_11_part_number);
        const auto total = number(SegmentationMetadataKeys::as_11_part_total);
        if (!part || !total)
            return std::nullopt;
        components.push_back({SegmentationComponent::Kind::Segment, *part, *total, *duration});
    }
    return components;
}

// Empties the sequence but keeps the track and the sequence themselves, whose duration stays as it
// was until ApplySegmentationUpdate sets it.
void ClearSegmentation(const Metadata::PartitionMetadataHandle& metadata)
{
    {
        Structural::Sequence sequence = FindSegmentationSequence(metadata);
        if (!sequence)
            return;
        const std::size_t count = sequence.structuralComponentsCount();
        // Runs from the last index to 0, since removing an entry shifts those behind it: with
        // three components the order is 2, 1, 0.
        for (std::size_t index = count; index-- > 0;) {
            const Structural::StructuralComponent component = sequence.structuralComponent(index);
            if (component) {
                const Structural::DMSegment segment = Structural::DMSegment::From(component);
                if (segment) {
                    const Metadata::MetadataSet* framework = segment.dmFramework();
                    // The framework is reached through its segment, so it has to go before the
                    // segment's set does. A framework of another kind stays in the metadata.
                    if (framework && framework->key() == SegmentationMetadataKeys::as11_segmentation_framework) {
                        // A copy of the UID: the set, and the UID in it, go with the call.
                        const Types::UUID frameworkUID = framework->instanceUID();
                        metadata->removeMetadataSet(frameworkUID);
                    }
                }
                const Types::UUID componentUID = component.instanceUID();
                metadata->removeMetadataSet(componentUID);
            }
            // The reference is dropped even when it led to no component, otherwise the sequence
            // would not end up empty.
            sequence.removeStructuralComponent(index);
        }
    }
}

// Adds one component at the end of the sequence, so the order of calls is the order on the track.
// The part number and total are not used for a filler.
void AppendSegmentationComponent(const Metadata::PartitionMetadataHandle& metadata, SegmentationComponentKind kind,
                                 std::uint16_t partNumber, std::uint16_t partTotal, std::int64_t durationFrames)
{
    Structural::Sequence sequence = FindSegmentationSequence(metadata);
    // Leaving before any set is created keeps sets that nothing refers to out of the metadata.
    if (!sequence)
        return;
    Metadata::MetadataSet* component = nullptr;
    if (kind == SegmentationComponentKind::Segment) {
        component = metadata->createMetadataSet(StructuralMetadataKeys::dmSegment);
        component->element(StructuralMetadataULs::duration).set(Types::Length(durationFrames), false);
        Metadata::MetadataSet* framework =
            metadata->createMetadataSet(SegmentationMetadataKeys::as11_segmentation_framework);
        framework->element(SegmentationMetadataKeys::as_11_part_number).set(Types::UInt16(partNumber), false);
        framework->element(SegmentationMetadataKeys::as_11_part_total).set(Types::UInt16(partTotal), false);
        Structural::DMSegment(component).dmFramework(*framework);
    } else {
        component = metadata->createMetadataSet(StructuralMetadataKeys::fillerObject);
        component->element(StructuralMetadataULs::duration).set(Types::Length(durationFrames), false);
    }
    // Both kinds need the data definition of the descriptive track they lie on, the filler as well
    // as the segment.
    component->element(StructuralMetadataULs::dataDefinition).set(DataDefinitionULs::descriptiveMetadata, false);
    sequence.addStructuralComponent(sequence.structuralComponentsCount(), *component);
}

namespace {

// The part counts from 1. With 0, or a number past the list, the message speaks of the markers as
// a whole.
[[noreturn]] void RefuseMarkers(std::size_t part, const std::vector<MarkerFrames>& frames, const Types::Rational& rate,
                               const std::string& why)
{
    std::string where = "segmentation markers";
    if (part > 0 && part <= frames.size()) {
        const MarkerFrames& m = frames[part - 1];
        where = "segmentation marker " + std::to_string(part) + " (frame " + std::to_string(m.start) + ", " +
                std::to_string(m.duration) + " frames at " + std::to_string(rate.numerator) + "/" +
                std::to_string(rate.denominator) + " fps)";
    }
    throw XMP_Error(kXMPErr_BadValue, where + ": " + why);
}

[[noreturn]] void RefuseMarkers(const std::string& why)
{
    throw XMP_Error(kXMPErr_BadValue, "segmentation markers: " + why);
}

} // namespace

// Decides what has to change without changing it. An empty result means the file stays as it is,
// either because the packet has no segmentation markers or because they match the parts held;
// markers that cannot be stored raise XMP_Error.
std::optional<SegmentationUpdate> PlanSegmentationUpdate(const Metadata::PartitionMetadataHandle& metadata,
                                                         const SXMPMeta& packet,
                                                         MXF::SDK::Templates::Rational<std::int64_t> programmeSeconds)
{
    const CollectedMarkers collected = CollectSegmentationMarkers(packet);
    // This comes before the checks on the track, so a packet without such markers raises no error
    // for a file that has no segmentation track.
    if (collected.markers.empty())
        return std::nullopt;
    if (!collected.frameTicks)
        RefuseMarkers("the Markers track has no usable frame rate");

    const Structural::TimelineTrack track = FindSegmentationTrack(metadata);
    if (!track)
        RefuseMarkers("the file's material package has no AS_11_Segmentation timeline track to hold them");
    const Structural::Sequence sequence = track.sequence();
    const auto rate = track.editRate();
    // The edit rate is used to convert every time below, so zero or negative terms are refused
    // first.
    if (!sequence || !rate || rate->numerator <= 0 || rate->denominator <= 0)
        RefuseMarkers("the file's AS_11_Segmentation track has no usable sequence or edit rate");

    // Markers count time; the file counts frames of its own edit rate.
    std::vector<MarkerFrames> frames;
    frames.reserve(collected.markers.size());
    for (std::size_t i = 0; i < collected.markers.size(); ++i) {
        const auto start = TicksToFrames(collected.markers[i].startTicks, rate->numerator, rate->denominator);
        const auto duration = TicksToFrames(collected.markers[i].durationTicks, rate->numerator, rate->denominator);
        // The message counts markers from 1, hence i + 1.
        if (!start || !duration)
            RefuseMarkers("segmentation marker " + std::to_string(i + 1) + ": lies beyond any programme's length");
        frames.push_back({*start, *duration});
    }
    // Markers that give the file's own parts (a packet read from it and stored back) change
    // nothing, whatever fillers the two layouts differ in, and leave the totals as they are.
    const auto held = ReadSegmentation(sequence);
    if (held && SameParts(*held, frames))
        return std::nullopt;
    const auto endFrame = SecondsToFrames(programmeSeconds.numerator(), programmeSeconds.denominator(),
                                          rate->numerator, rate->denominator);
    if (!endFrame)
        RefuseMarkers("the programme's duration cannot be counted in frames of the segmentation track");

    SegmentationPlanResult planned = PlanSegmentation(frames, *endFrame);
    if (!planned.plan) {
        std::string why = planned.refusal.reason;
        // This hangs on the wording of the planner's reason: if that phrase changes there, the
        // frame number drops out of the message without any error.
        if (why.find("end of the programme") != std::string::npos)
            why += " at frame " + std::to_string(*endFrame);
        RefuseMarkers(planned.refusal.part, frames, *rate, why);
    }
    SegmentationUpdate update;
    update.plan = std::move(*planned.plan);
    // True also when the held layout could not be read, as an empty optional differs from any
    // plan. When the components are equal, applying the update touches at most the sequence's
    // duration.
    update.rebuild = held != std::optional(update.plan.components);
    return update;
}

// Returns true when the plan asked for a rebuild or when the sequence's duration had to be set, so
// a caller can tell an update that changed nothing.
bool ApplySegmentationUpdate(const Metadata::PartitionMetadataHandle& metadata, const SegmentationUpdate& update)
{
    if (update.rebuild) {
        // The old components must go first because the new ones are appended; otherwise the plan
        // would follow the old layout.
        ClearSegmentation(metadata);
        for (const SegmentationComponent& c : update.plan.components)
            AppendSegmentationComponent(metadata,
                                        c.kind == SegmentationComponent::Kind::Segment
                                            ? SegmentationComponentKind::Segment
                                            : SegmentationComponentKind::Filler,
                                        c.partNumber, c.partTotal, c.duration);
    }
    // A sequence lasts as long as its components together.
    Structural::Sequence sequence = FindSegmentationSequence(metadata);
    if (!sequence)
        return update.rebuild;
    // For components of 100, 50 and 200 frames the sequence must last 350.
    std::int64_t sum = 0;
    for (const SegmentationComponent& c : update.plan.components)
        sum += c.duration; // the plan keeps every component inside the programme
    const auto current = sequence.duration();
    // An absent duration counts as a difference and gets written, even if the components were left
    // alone.
    if (current && *current == sum)
        return update.rebuild;
    sequence->element(StructuralMetadataULs::duration).set(Types::Length(sum), false);
    return true;
}

// Plans and applies in one call. The totals keep their defaults when there is nothing to update,
// so they do not describe the parts a file already holds.
SegmentationTotals WriteSegmentation(const Metadata::PartitionMetadataHandle& metadata, const SXMPMeta& packet,
                                     MXF::SDK::Templates::Rational<std::int64_t> programmeSeconds)
{
    SegmentationTotals totals;
    const auto update = PlanSegmentationUpdate(metadata, packet, programmeSeconds);
    if (!update)
        return totals;
    // Reached only after planning succeeded; a refusal has thrown by now, with the old components
    // still in place.
    ApplySegmentationUpdate(metadata, *update);
    totals.partCount = update->plan.partCount;
    totals.partsDuration = update->plan.partsDuration;
    return totals;
}

} // namespace XMP_PLUGIN
