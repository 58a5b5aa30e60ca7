#include "sdk/mxf/Metadata/SimpleElement.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/Metadata/MetadataSet.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"

namespace MXF::SDK::Metadata {

SimpleElement::SimpleElement(MetadataSet& owner, std::optional<Types::UniversalLabel> label, std::uint16_t localTag,
                             std::vector<std::uint8_t> bytes, bool present, Types::ValueKind kind)
    : owner_(&owner), label_(std::move(label)), tag_(localTag), bytes_(std::move(bytes)), present_(present),
      kind_(kind)
{
}

const Types::Value* SimpleElement::value() const
{
    if (!present_)
        return nullptr;
    if (!cache_)
        cache_ = Types::DecodeValue(kind_, bytes_);
    return &*cache_;
}

Types::Value SimpleElement::valueAs(Types::ValueKind kind) const
{
    if (!present_)
        throw Exceptions::BaseException("item has no value");
    return Types::DecodeValue(kind, bytes_);
}

void SimpleElement::set(const Types::Value& value, bool checkType)
{
    if (checkType && kind_ != Types::ValueKind::kOpaque && value.kind() != kind_)
        throw Exceptions::BaseException("value of another type than the item's");
    Types::Value stored = value;
    if (const auto* text = value.getIf<Types::UTF16String>()) {
        // Keep the convention the file used for this item; new items are terminated, as the
        // writers of the files we meet do.
        bool terminated = text->terminated();
        if (present_ && (kind_ == Types::ValueKind::kUTF16String || kind_ == Types::ValueKind::kOpaque)) {
            try {
                terminated = valueAs(Types::ValueKind::kUTF16String).getIf<Types::UTF16String>()->terminated();
            } catch (const Exceptions::BaseException&) {
                // An old value that is no text sets no convention.
            }
        }
        Types::UTF16String copy = *text;
        copy.setTerminated(terminated);
        stored = copy;
    }
    std::vector<std::uint8_t> encoded = Types::EncodeValue(stored);
    if (encoded.size() > 0xffff)
        throw Exceptions::BaseException("value of " + std::to_string(encoded.size()) +
                                        " bytes does not fit a local set item");
    if (tag_ == 0) {
        if (!label_)
            throw Exceptions::BaseException("an item without label cannot be given a value");
        tag_ = owner_->metadata().AssignTag(*label_);
    }
    if (kind_ == Types::ValueKind::kOpaque)
        kind_ = stored.kind();
    bytes_ = std::move(encoded);
    // In memory the item holds the value as given, even where the dictionary declares another
    // type of the same coding (a Length written into a Position item).
    cache_ = stored;
    present_ = true;
    modified_ = true;
}

void SimpleElement::setBytes(std::vector<std::uint8_t> bytes)
{
    if (bytes.size() > 0xffff)
        throw Exceptions::BaseException("item of " + std::to_string(bytes.size()) + " bytes does not fit a local set");
    if (tag_ == 0) {
        if (!label_)
            throw Exceptions::BaseException("an item without label cannot be given a value");
        tag_ = owner_->metadata().AssignTag(*label_);
    }
    bytes_ = std::move(bytes);
    cache_.reset();
    present_ = true;
    modified_ = true;
}

void SimpleElement::clear()
{
    if (!present_)
        return;
    present_ = false;
    bytes_.clear();
    cache_.reset();
    modified_ = true;
}

} // namespace MXF::SDK::Metadata
