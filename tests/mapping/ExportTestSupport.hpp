#pragma once
// Header metadata and packets for the export tests: a fixture file's final header metadata
// decoded with the AS-11 dictionary, and packets with properties and temporal markers.

#include "sdk/mxf/Metadata/MetadataSet.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/xmp/SXMPMeta.hpp"
#include "tests/fixtures/FixtureOptions.hpp"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace mxfxmp::exporttest {

using MXF::SDK::Metadata::PartitionMetadataHandle;

// The AS-11 dictionary the build compiles, loaded once.
MXF::SDK::Metadata::DictionaryHandle AS11Dictionary();

// The final header metadata of a fixture file written with these options.
PartitionMetadataHandle FixtureMetadata(const fixtures::FixtureOptions& options = {});

// Serialises and decodes again: what a later read of the rewritten file sees.
PartitionMetadataHandle Reparse(const PartitionMetadataHandle& metadata);

// The value of the first set's element, or nullopt when it holds none.
std::optional<MXF::SDK::Types::Value> ElementValue(const PartitionMetadataHandle& metadata,
                                                   const MXF::SDK::Types::UniversalLabel& setKey,
                                                   const MXF::SDK::Types::UniversalLabel& element);
std::u16string ElementText(const PartitionMetadataHandle& metadata, const MXF::SDK::Types::UniversalLabel& setKey,
                           const MXF::SDK::Types::UniversalLabel& element);

struct Marker {
    std::int64_t startFrame = 0;
    std::int64_t durationFrames = 0;
    std::string type = "Segmentation";
};

// Adds a track of markers to the packet, the times given in frames at frameRate.
void AddMarkerTrack(SXMPMeta& packet, const std::string& trackName, const std::vector<Marker>& markers,
                    std::int64_t rateNumerator = 25, std::int64_t rateDenominator = 1);

std::string Serialize(const SXMPMeta& packet);

// One component of the segmentation sequence as a reader sees it.
struct Component {
    bool segment = false;
    std::int64_t duration = 0;
    int part = 0, total = 0; // segments only
    bool operator==(const Component&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Component& c);
inline Component Filler(std::int64_t d) { return {false, d, 0, 0}; }
inline Component Segment(int part, int total, std::int64_t d) { return {true, d, part, total}; }

// The components of the segmentation sequence. Throws for a sequence that is not there and
// for a component a reader could not take as a segment or filler of descriptive metadata.
std::vector<Component> Components(const PartitionMetadataHandle& metadata);

} // namespace mxfxmp::exporttest
