#pragma once
// One planned change of one item of the header metadata: a new value, or the item's removal,
// with what the change looks like for the report. Planned edits are applied only once every
// value of the packet has passed its checks.

#include "sdk/mxf/Metadata/MetadataSet.hpp"
#include "sdk/mxf/Types/UniversalLabel.hpp"
#include "sdk/mxf/Types/Value.hpp"

#include <optional>
#include <string>
#include <vector>

namespace XMP_PLUGIN {

// A property whose item value changes, in the packet's text forms; "(absent)" for no item.
struct AS11ItemChange {
    std::string property;
    std::string before;
    std::string after;
    bool operator==(const AS11ItemChange&) const = default;
};

struct AS11ItemEdit {
    MXF::SDK::Metadata::MetadataSet* set = nullptr;
    MXF::SDK::Types::UniversalLabel label;
    std::optional<MXF::SDK::Types::Value> value; // nothing: the item is removed
    AS11ItemChange change;
};

void ApplyItemEdits(const std::vector<AS11ItemEdit>& edits);

} // namespace XMP_PLUGIN
