/*
 * Turns raw metadata sets into typed getters and lets callers walk from the preface through
 * content storage, packages and tracks to sequences and their components. Scalar getters find an
 * item by label and decode it; links are instance UIDs that the owning metadata resolves to sets.
 * Views cache nothing, so a getter sees what an earlier edit wrote to the set. Many getters answer
 * an empty view with nullopt, zero or another empty view, which lets a walk be chained, but the
 * setters and the indexed calls of Sequence need a set behind them.
 */
#include "sdk/mxf/Metadata/Structural/Structural.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"

namespace MXF::SDK::Metadata::Structural {

namespace Keys = StructuralMetadataKeys;
namespace ULs = StructuralMetadataULs;
using Types::ValueKind;

// Decodes the bytes as the kind the getter asks for, whatever kind the dictionary declares. The
// getters dereference getIf without a null test, so the kind passed here and the type given to
// getIf must be changed together. Bytes that do not fit the kind make the getter throw rather than
// return nullopt.
std::optional<Types::Value> SetView::Item(const Types::UniversalLabel& label, ValueKind kind) const
{
    const SimpleElement* e = set_ ? set_->findElement(label) : nullptr;
    if (!e)
        return std::nullopt;
    return e->valueAs(kind);
}

std::optional<std::int64_t> StructuralComponent::duration() const
{
    auto v = Item(ULs::duration, ValueKind::kLength);
    return v ? std::optional<std::int64_t>(v->getIf<Types::Length>()->value()) : std::nullopt;
}

std::optional<Types::UniversalLabel> StructuralComponent::dataDefinition() const
{
    auto v = Item(ULs::dataDefinition, ValueKind::kUniversalLabel);
    return v ? std::optional<Types::UniversalLabel>(*v->getIf<Types::UniversalLabel>()) : std::nullopt;
}

// The component is tested first because key() dereferences the set pointer.
DMSegment DMSegment::From(const StructuralComponent& component)
{
    return component && component.key() == Keys::dmSegment ? DMSegment(component.set()) : DMSegment();
}

MetadataSet* DMSegment::dmFramework() const { return set_ ? set_->reference(ULs::dmFramework) : nullptr; }

// Unlike the getter, this needs a non-empty view. It links to a framework set and does not create
// one.
void DMSegment::dmFramework(const MetadataSet& framework) { set_->setReference(ULs::dmFramework, framework); }

// Counts the references, not the sets they lead to, so a reference that resolves to nothing still
// takes up an index.
std::size_t Sequence::structuralComponentsCount() const
{
    return set_ ? set_->referenceIDs(ULs::structuralComponents).size() : 0;
}

StructuralComponent Sequence::structuralComponent(std::size_t index) const
{
    const auto ids = set_->referenceIDs(ULs::structuralComponents);
    if (index >= ids.size())
        throw Exceptions::BaseException("sequence component index " + std::to_string(index) + " out of range");
    // An unresolved UID gives a null pointer and thus an empty view; only an index past the list
    // throws.
    return StructuralComponent(set_->metadata().findByInstanceUID(ids[index]));
}

// Takes the reference out of the list and writes the whole list back. The sequence's duration item
// is not recomputed here, so a caller that needs it to match must update it.
void Sequence::removeStructuralComponent(std::size_t index)
{
    auto ids = set_->referenceIDs(ULs::structuralComponents);
    // Here the index must name an existing entry: with 3 components, 2 is the last valid one.
    if (index >= ids.size())
        throw Exceptions::BaseException("sequence component index " + std::to_string(index) + " out of range");
    ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(index));
    set_->setReferenceIDs(ULs::structuralComponents, ids, true);
}

void Sequence::addStructuralComponent(std::size_t index, const MetadataSet& component)
{
    auto ids = set_->referenceIDs(ULs::structuralComponents);
    // An index equal to the count is allowed and appends: with 3 components, 3 adds at the end and
    // 4 throws.
    if (index > ids.size())
        throw Exceptions::BaseException("sequence component index " + std::to_string(index) + " out of range");
    // Only the component's instance UID is stored, so the component has to be findable by that UID
    // in the same metadata for structuralComponent to return it.
    ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(index), component.instanceUID());
    set_->setReferenceIDs(ULs::structuralComponents, ids, true);
}

bool GenericTrack::isTimelineTrack() const { return set_ && set_->key() == Keys::timelineTrack; }
bool GenericTrack::isStaticTrack() const { return set_ && set_->key() == Keys::staticTrack; }
bool GenericTrack::isEventTrack() const { return set_ && set_->key() == Keys::eventTrack; }

std::optional<std::uint32_t> GenericTrack::trackID() const
{
    auto v = Item(ULs::trackID, ValueKind::kUInt32);
    return v ? std::optional<std::uint32_t>(v->getIf<Types::UInt32>()->value()) : std::nullopt;
}

std::optional<std::uint32_t> GenericTrack::trackNumber() const
{
    auto v = Item(ULs::trackNumber, ValueKind::kUInt32);
    return v ? std::optional<std::uint32_t>(v->getIf<Types::UInt32>()->value()) : std::nullopt;
}

std::optional<Types::UTF16String> GenericTrack::name() const
{
    auto v = Item(ULs::trackName, ValueKind::kUTF16String);
    return v ? std::optional<Types::UTF16String>(*v->getIf<Types::UTF16String>()) : std::nullopt;
}

// Event tracks store their rate under a label of their own, so the set's key picks which one to
// look up. Any other track, static ones included, is asked for the plain edit rate.
std::optional<Types::Rational> GenericTrack::editRate() const
{
    auto v = Item(isEventTrack() ? ULs::eventEditRate : ULs::editRate, ValueKind::kRational);
    return v ? std::optional<Types::Rational>(*v->getIf<Types::Rational>()) : std::nullopt;
}

StructuralComponent GenericTrack::segment() const
{
    return StructuralComponent(set_ ? set_->reference(ULs::trackSegment) : nullptr);
}

// A track may refer directly to a single component, such as a source clip, without a sequence
// around it. That gives an empty view here, and segment() still reaches the component.
Sequence GenericTrack::sequence() const
{
    StructuralComponent s = segment();
    return s && s.key() == Keys::sequence ? Sequence(s.set()) : Sequence();
}

bool GenericPackage::isMaterialPackage() const { return set_ && set_->key() == Keys::materialPackage; }
bool GenericPackage::isSourcePackage() const { return set_ && set_->key() == Keys::sourcePackage; }

// The UID is treated as mandatory, so a missing item throws instead of giving nullopt. An empty
// view throws the same way, because Item finds nothing in it.
Types::UMID32 GenericPackage::packageUID() const
{
    auto v = Item(ULs::packageUID, ValueKind::kUMID32);
    if (!v)
        throw Exceptions::BaseException("package without a Package UID");
    return *v->getIf<Types::UMID32>();
}

std::optional<Types::UTF16String> GenericPackage::name() const
{
    auto v = Item(ULs::packageName, ValueKind::kUTF16String);
    return v ? std::optional<Types::UTF16String>(*v->getIf<Types::UTF16String>()) : std::nullopt;
}

std::vector<GenericTrack> GenericPackage::tracks() const
{
    std::vector<GenericTrack> result;
    if (set_)
        for (MetadataSet* s : set_->references(ULs::tracks))
            result.emplace_back(s);
    return result;
}

MaterialPackage MaterialPackage::From(const GenericPackage& package)
{
    return package.isMaterialPackage() ? MaterialPackage(package.set()) : MaterialPackage();
}

SourcePackage SourcePackage::From(const GenericPackage& package)
{
    return package.isSourcePackage() ? SourcePackage(package.set()) : SourcePackage();
}

std::size_t ContentStorage::packagesCount() const { return set_ ? set_->referenceIDs(ULs::packages).size() : 0; }

GenericPackage ContentStorage::package(std::size_t index) const
{
    // An empty view counts as an empty list, so the range check below rejects any index and the
    // later use of set_ never meets a null pointer.
    const auto ids = set_ ? set_->referenceIDs(ULs::packages) : std::vector<Types::UUID>{};
    if (index >= ids.size())
        throw Exceptions::BaseException("package index " + std::to_string(index) + " out of range");
    return GenericPackage(set_->metadata().findByInstanceUID(ids[index]));
}

std::vector<GenericPackage> ContentStorage::packages() const
{
    std::vector<GenericPackage> result;
    if (set_)
        for (MetadataSet* s : set_->references(ULs::packages))
            result.emplace_back(s);
    return result;
}

GenericPackage Preface::primaryPackage() const
{
    return GenericPackage(set_ ? set_->reference(ULs::primaryPackage) : nullptr);
}

ContentStorage Preface::contentStorage() const
{
    return ContentStorage(set_ ? set_->reference(ULs::contentStorage) : nullptr);
}

std::optional<Types::VersionType> Preface::version() const
{
    auto v = Item(ULs::version, ValueKind::kVersionType);
    return v ? std::optional<Types::VersionType>(*v->getIf<Types::VersionType>()) : std::nullopt;
}

std::vector<Types::UniversalLabel> Preface::dmSchemes() const
{
    std::vector<Types::UniversalLabel> result;
    auto v = Item(ULs::dmSchemes, ValueKind::kBatch);
    if (!v)
        return result;
    const auto* batch = v->getIf<Types::Batch>();
    // The element size matters only when there are elements, so an empty batch passes with
    // whatever size it states. Otherwise it must be 16, the length of a label, before the elements
    // go to FromBytes.
    if (!batch->empty() && batch->elementSize() != 16)
        throw Exceptions::BaseException("DM schemes batch of " + std::to_string(batch->elementSize()) + "-byte labels");
    for (std::size_t i = 0; i < batch->count(); ++i)
        result.push_back(Types::UniversalLabel::FromBytes(batch->element(i)));
    return result;
}

Preface findPreface(const PartitionMetadata& metadata)
{
    return Preface(metadata.findFirst(Keys::preface));
}

// TimelineTrack is an alias of GenericTrack, so the type does not tell the two kinds apart;
// callers that care must ask isEventTrack(). An empty package view gives an empty list.
std::vector<TimelineTrack> getAllTimelineTracks(const GenericPackage& package)
{
    std::vector<TimelineTrack> result;
    // Event tracks carry time too (an event edit rate and positioned segments); writers put
    // DM segmentation on either kind, so both count. Static tracks have no time line.
    for (const GenericTrack& track : package.tracks())
        if (track.isTimelineTrack() || track.isEventTrack())
            result.push_back(track);
    return result;
}

} // namespace MXF::SDK::Metadata::Structural
