#include "mapping/Segmentation.hpp"

#include "sdk/mxf/Metadata/MetadataSet.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf_as11/SegmentationMetadataKeys.hpp"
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

constexpr const char* kMarkerTrackName = "Markers";
constexpr const char* kSegmentationMarkerType = "Segmentation";
constexpr std::u16string_view kSegmentationTrackName = u"AS_11_Segmentation";

} // namespace

CollectedMarkers CollectSegmentationMarkers(const SXMPMeta& packet)
{
    CollectedMarkers result;
    orvtemporalxmp::XMPDocOpsTemporal doc;
    doc.OpenXMP(packet, "", 0);
    for (auto track = doc.TrackListIteratorBegin(); track != doc.TrackListIteratorEnd(); ++track) {
        std::string name;
        track->GetTrackName(&name);
        if (name != kMarkerTrackName)
            continue;
        for (auto it = track->MarkerListIteratorBegin(); it != track->MarkerListIteratorEnd(); ++it) {
            const std::string* type = it->second.GetMarkerFieldPtr(orvtemporalxmp::kMarkerFieldType);
            if (type != nullptr && *type == kSegmentationMarkerType)
                result.markers.push_back({it->first, it->second.duration});
        }
        result.frameTicks = FrameDurationTicks(track->frameRateNumerator, track->frameRateDenominator);
        break;
    }
    return result;
}

Structural::Sequence FindSegmentationSequence(const Metadata::PartitionMetadataHandle& metadata)
{
    const Structural::Preface preface = Structural::findPreface(metadata);
    if (!preface)
        return {};
    const Structural::ContentStorage storage = preface.contentStorage();
    if (!storage)
        return {};
    Structural::GenericPackage package;
    for (std::size_t i = 0, n = storage.packagesCount(); i < n && !package; ++i)
        package = storage.package(i);
    if (!package)
        return {};
    for (const Structural::TimelineTrack& track : Structural::getAllTimelineTracks(package)) {
        // Parts laid end to end with fillers belong on a timeline track; an event track of the
        // same name holds positioned segments, which this layout would corrupt.
        if (!track.isTimelineTrack())
            continue;
        const auto name = track.name();
        if (name && name->value() == kSegmentationTrackName)
            return track.sequence();
    }
    return {};
}

void ClearSegmentation(const Metadata::PartitionMetadataHandle& metadata) noexcept
{
    try {
        Structural::Sequence sequence = FindSegmentationSequence(metadata);
        if (!sequence)
            return;
        const std::size_t count = sequence.structuralComponentsCount();
        for (std::size_t index = count; index-- > 0;) {
            const Structural::StructuralComponent component = sequence.structuralComponent(index);
            if (component) {
                const Structural::DMSegment segment = Structural::DMSegment::From(component);
                if (segment) {
                    const Metadata::MetadataSet* framework = segment.dmFramework();
                    if (framework && framework->key() == SegmentationMetadataKeys::as11_segmentation_framework) {
                        // A copy of the UID: the set, and the UID in it, go with the call.
                        const Types::UUID frameworkUID = framework->instanceUID();
                        metadata->removeMetadataSet(frameworkUID);
                    }
                }
                const Types::UUID componentUID = component.instanceUID();
                metadata->removeMetadataSet(componentUID);
            }
            sequence.removeStructuralComponent(index);
        }
    } catch (...) {
        // What was removed so far stays removed; the rebuild appends after what is left.
    }
}

void AppendSegmentationComponent(const Metadata::PartitionMetadataHandle& metadata, SegmentationComponentKind kind,
                                 std::uint16_t partNumber, std::uint16_t partTotal, std::int64_t durationFrames)
{
    Structural::Sequence sequence = FindSegmentationSequence(metadata);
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
    component->element(StructuralMetadataULs::dataDefinition).set(DataDefinitionULs::descriptiveMetadata, false);
    sequence.addStructuralComponent(sequence.structuralComponentsCount(), *component);
}

SegmentationTotals WriteSegmentation(const Metadata::PartitionMetadataHandle& metadata, const SXMPMeta& packet,
                                     std::int64_t endFrame)
{
    const CollectedMarkers collected = CollectSegmentationMarkers(packet);
    SegmentationTotals totals;
    if ((collected.markers.size() & 0xFFFF) == 0)
        return totals;

    // Plan before touching anything, so refused markers leave the file's segmentation whole.
    SegmentationPlanResult planned = PlanSegmentation(collected.markers, collected.frameTicks.value_or(0), endFrame);
    if (!planned.plan) {
        totals.refusal = std::move(planned.refusal.reason);
        return totals;
    }
    const SegmentationPlan& plan = *planned.plan;

    ClearSegmentation(metadata);
    for (const SegmentationComponent& c : plan.components)
        AppendSegmentationComponent(metadata,
                                    c.kind == SegmentationComponent::Kind::Segment ? SegmentationComponentKind::Segment
                                                                                  : SegmentationComponentKind::Filler,
                                    c.partNumber, c.partTotal, c.duration);
    totals.partCount = plan.partCount;
    totals.partsDuration = plan.partsDuration;
    return totals;
}

} // namespace XMP_PLUGIN
