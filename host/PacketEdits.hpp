#pragma once
// The changes `mxfxmp set` makes to a packet: simple properties, ordered array items, removals
// and the programme's parts as segmentation markers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/xmp/SXMPMeta.hpp"

namespace mxfxmp::host {

struct PropertyEdit {
    enum class Kind : std::uint8_t { Set, AppendItem, Remove };
    Kind kind = Kind::Set;
    std::string name;  // prefixed: "as11c:programmeTitle"
    std::string value; // Set and AppendItem
};

// One part of the programme, in frames of the marker track's rate.
struct PartEdit {
    std::int64_t startFrame = 0;
    std::int64_t durationFrames = 0;
};

struct PacketEdits {
    std::vector<PropertyEdit> properties;
    std::vector<PartEdit> parts;
    // The segmentation markers are replaced by `parts`; with no parts, by one part covering the
    // whole programme (--clear-parts).
    bool replaceParts = false;
    std::int64_t partRateNumerator = 25;
    std::int64_t partRateDenominator = 1;
};

// "PREFIX:NAME=VALUE" sets a text; "PREFIX:NAME[]=VALUE" appends an item to an ordered array
// (the first such item of a name replaces the array's old items). Raises HostError for a
// malformed one; a prefix the XMP core does not know is left for each file's packet to declare.
PropertyEdit ParseAssignment(std::string_view text);
// "START+DURATION" in frames, both whole numbers, DURATION 0 for an unmarked part.
PartEdit ParsePart(std::string_view text);
// "25", "50", "30000/1001".
void ParsePartRate(std::string_view text, PacketEdits& edits);

// Raises HostError naming the property when one call asks two things of it: two different
// values, a value and a removal, a value and list items. Repeating the same request is no conflict.
void RequireConsistentEdits(const std::vector<PropertyEdit>& edits);

// Raises HostError naming the property when an edit of an AS-11 property could not be stored
// whatever the file: a value that does not read as the property's kind or does not fit its item,
// or the removal of an item a delivery needs. What depends on the file (its current values,
// the rules applied to what changes) is left to the store.
void RequireStorableForms(const std::vector<PropertyEdit>& edits);

// One line per change, "name: old -> new", for the summary. Raises UsageError for a name whose
// prefix the packet does not declare, before the first change.
std::vector<std::string> ApplyEdits(const PacketEdits& edits, SXMPMeta& packet);

} // namespace mxfxmp::host
