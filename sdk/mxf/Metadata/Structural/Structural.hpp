#pragma once
// Typed views of the ST 377-1 structural model over the sets of one header metadata: Preface,
// ContentStorage, packages, tracks, sequences and components. A view is a pointer to its set and
// may be empty (test it with operator bool); it is valid while the header metadata lives.

#include "sdk/mxf/Metadata/MetadataSet.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Types/Value.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace MXF::SDK::Metadata::Structural {

class SetView {
public:
    SetView() = default;
    explicit SetView(MetadataSet* set) : set_(set) {}
    explicit operator bool() const { return set_ != nullptr; }
    MetadataSet* set() const { return set_; }
    MetadataSet& operator*() const { return *set_; }
    MetadataSet* operator->() const { return set_; }
    const Types::UniversalLabel& key() const { return set_->key(); }
    const Types::UUID& instanceUID() const { return set_->instanceUID(); }

protected:
    // The item decoded as kind, or nullopt when the set does not hold it.
    std::optional<Types::Value> Item(const Types::UniversalLabel& label, Types::ValueKind kind) const;

    MetadataSet* set_ = nullptr;
};

class StructuralComponent : public SetView {
public:
    using SetView::SetView;
    std::optional<std::int64_t> duration() const;
    std::optional<Types::UniversalLabel> dataDefinition() const;
};

class DMSegment : public StructuralComponent {
public:
    // The view of a component when it is a DM segment, else an empty view.
    static DMSegment From(const StructuralComponent& component);
    using StructuralComponent::StructuralComponent;
    // The DM framework set it refers to, or null.
    MetadataSet* dmFramework() const;
    void dmFramework(const MetadataSet& framework);
};

class Sequence : public StructuralComponent {
public:
    using StructuralComponent::StructuralComponent;
    std::size_t structuralComponentsCount() const;
    // The component at index, an empty view when the reference there finds no set.
    StructuralComponent structuralComponent(std::size_t index) const;
    void removeStructuralComponent(std::size_t index);
    // Inserts a reference to component at index (0 to count).
    void addStructuralComponent(std::size_t index, const MetadataSet& component);
};

class GenericTrack : public SetView {
public:
    using SetView::SetView;
    bool isTimelineTrack() const;
    bool isStaticTrack() const;
    bool isEventTrack() const;
    std::optional<std::uint32_t> trackID() const;
    std::optional<std::uint32_t> trackNumber() const;
    std::optional<Types::UTF16String> name() const;
    // Edit rate of a timeline track (event edit rate of an event track).
    std::optional<Types::Rational> editRate() const;
    // The track's sequence: its segment when that is a Sequence, else an empty view.
    Sequence sequence() const;
    // Whatever component the track refers to.
    StructuralComponent segment() const;
};

using TimelineTrack = GenericTrack;

class GenericPackage : public SetView {
public:
    using SetView::SetView;
    bool isMaterialPackage() const;
    bool isSourcePackage() const;
    Types::UMID32 packageUID() const;
    std::optional<Types::UTF16String> name() const;
    std::vector<GenericTrack> tracks() const;
};

class MaterialPackage : public GenericPackage {
public:
    using GenericPackage::GenericPackage;
    // The package as a material package, or an empty view when it is not one.
    static MaterialPackage From(const GenericPackage& package);
};

class SourcePackage : public GenericPackage {
public:
    using GenericPackage::GenericPackage;
    static SourcePackage From(const GenericPackage& package);
};

class ContentStorage : public SetView {
public:
    using SetView::SetView;
    std::size_t packagesCount() const;
    // The package at index, an empty view when the reference there finds no set.
    GenericPackage package(std::size_t index) const;
    std::vector<GenericPackage> packages() const;
};

class Preface : public SetView {
public:
    using SetView::SetView;
    // The primary package (a weak reference), or an empty view.
    GenericPackage primaryPackage() const;
    ContentStorage contentStorage() const;
    // The Preface Version (1.2, 1.3 ...), nullopt when absent.
    std::optional<Types::VersionType> version() const;
    std::vector<Types::UniversalLabel> dmSchemes() const;
};

// The Preface of the header metadata, or an empty view.
Preface findPreface(const PartitionMetadata& metadata);
inline Preface findPreface(const PartitionMetadataHandle& metadata) { return findPreface(*metadata); }

// The package's tracks with a time line (timeline and event tracks), in the order it lists them.
std::vector<TimelineTrack> getAllTimelineTracks(const GenericPackage& package);

} // namespace MXF::SDK::Metadata::Structural
