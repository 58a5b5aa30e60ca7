#pragma once
// One item of a local set: its label, local tag and value bytes. The bytes are kept as read and
// decoded on request, so an item nobody changes is written back exactly as it came.

#include "sdk/mxf/Types/UniversalLabel.hpp"
#include "sdk/mxf/Types/Value.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace MXF::SDK::Metadata {

class MetadataSet;

class SimpleElement {
public:
    SimpleElement(MetadataSet& owner, std::optional<Types::UniversalLabel> label, std::uint16_t localTag,
                  std::vector<std::uint8_t> bytes, bool present, Types::ValueKind kind);

    // Unknown when the primer does not name the item's tag (such items are kept as raw bytes).
    const std::optional<Types::UniversalLabel>& label() const { return label_; }
    // The tag it had in the file; 0 for an item that has none yet.
    std::uint16_t localTag() const { return tag_; }
    // How the dictionary says the value is coded (Opaque when it does not know the item).
    Types::ValueKind kind() const { return kind_; }

    // Whether the set holds the item.
    bool hasValue() const { return present_; }
    // The decoded value, null when the set does not hold the item. Bytes that do not match the
    // item's type throw BaseException.
    const Types::Value* value() const;
    // The bytes decoded as another kind than the dictionary declares.
    Types::Value valueAs(Types::ValueKind kind) const;
    std::span<const std::uint8_t> bytes() const { return bytes_; }

    // Replaces the value. A text keeps the terminator convention of the value it replaces.
    // With checkType set, a value of another kind than the dictionary declares throws.
    void set(const Types::Value& value, bool checkType = false);
    void setBytes(std::vector<std::uint8_t> bytes);
    // Removes the item from the set.
    void clear();

    bool modified() const { return modified_; }
    void assignTag(std::uint16_t tag) { tag_ = tag; }
    MetadataSet& owner() const { return *owner_; }

private:
    MetadataSet* owner_;
    std::optional<Types::UniversalLabel> label_;
    std::uint16_t tag_;
    std::vector<std::uint8_t> bytes_;
    bool present_;
    bool modified_ = false;
    Types::ValueKind kind_;
    mutable std::optional<Types::Value> cache_;
};

} // namespace MXF::SDK::Metadata
