#pragma once
// One local set of header metadata (ST 377-1): key, InstanceUID and items. A set nobody changes
// keeps the bytes it was read with, unknown items and all.

#include "sdk/mxf/Metadata/SimpleElement.hpp"
#include "sdk/mxf/MetaMetadata/Dictionary.hpp"
#include "sdk/mxf/Types/UUID.hpp"
#include "sdk/mxf/Types/UniversalLabel.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace MXF::SDK::Metadata {

class PartitionMetadata;

class MetadataSet {
public:
    MetadataSet(PartitionMetadata& owner, const Types::UniversalLabel& key, const Types::UUID& instanceUID,
                std::vector<std::uint8_t> original, std::uint8_t berWidth);
    MetadataSet(const MetadataSet&) = delete;
    MetadataSet& operator=(const MetadataSet&) = delete;

    const Types::UniversalLabel& key() const { return key_; }
    const Types::UUID& instanceUID() const { return instanceUID_; }
    // The dictionary's definition of the set, null for sets it does not know.
    const MetaMetadata::SetDefinition* definition() const { return definition_; }
    std::string name() const;
    // Whether the set is of that class or derives from it (the dictionary decides).
    bool isKindOf(const Types::UniversalLabel& classKey) const;

    // The item with this label. An item the set does not hold yet comes back empty (no value) and
    // is written only once it is given one. A label the dictionary says the set cannot hold
    // throws BaseException.
    SimpleElement& element(const Types::UniversalLabel& label);
    // The item when the set holds it, else null.
    const SimpleElement* findElement(const Types::UniversalLabel& label) const;
    const std::vector<std::unique_ptr<SimpleElement>>& elements() const { return elements_; }

    // Strong or weak reference items resolved within the same header metadata. A reference whose
    // target is not there resolves to null (or is left out of the list).
    MetadataSet* reference(const Types::UniversalLabel& label) const;
    std::vector<MetadataSet*> references(const Types::UniversalLabel& label) const;
    void setReference(const Types::UniversalLabel& label, const MetadataSet& target);
    // Reference batches and arrays, element by element.
    std::vector<Types::UUID> referenceIDs(const Types::UniversalLabel& label) const;
    void setReferenceIDs(const Types::UniversalLabel& label, const std::vector<Types::UUID>& ids, bool ordered);

    bool modified() const;
    bool isNew() const { return original_.empty(); }
    // The KLV bytes as read (empty for a set created in memory) and the width of its length field.
    const std::vector<std::uint8_t>& original() const { return original_; }
    std::uint8_t berWidth() const { return berWidth_; }
    // Key, length and items as they are now.
    std::vector<std::uint8_t> encode() const;

    PartitionMetadata& metadata() const { return *owner_; }

    // Used while reading.
    void AddParsedElement(std::unique_ptr<SimpleElement> element) { elements_.push_back(std::move(element)); }

private:
    PartitionMetadata* owner_;
    Types::UniversalLabel key_;
    Types::UUID instanceUID_;
    const MetaMetadata::SetDefinition* definition_ = nullptr;
    std::vector<std::unique_ptr<SimpleElement>> elements_;
    std::vector<std::uint8_t> original_;
    std::uint8_t berWidth_;
};

} // namespace MXF::SDK::Metadata
