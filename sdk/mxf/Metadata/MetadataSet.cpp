/*
 * Holds one local set as a list of labelled items and turns it back into KLV bytes. Items are
 * looked up by label; references are stored as the InstanceUID of their target and resolved
 * through the owning PartitionMetadata each time they are asked for. The bytes read from the file
 * stay beside the items: encode() returns them until an item reports a change, then rebuilds the
 * set from the items. The owner is held as a plain pointer and has to outlive the set.
 */
#include "sdk/mxf/Metadata/MetadataSet.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/BerLength.hpp"
#include "sdk/mxf/Metadata/DictionaryKinds.hpp"
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"
#include "sdk/mxf/Utils/ByteOrder.hpp"

namespace MXF::SDK::Metadata {

using Exceptions::BaseException;

MetadataSet::MetadataSet(PartitionMetadata& owner, const Types::UniversalLabel& key, const Types::UUID& instanceUID,
                         std::vector<std::uint8_t> original, std::uint8_t berWidth)
    : owner_(&owner), key_(key), instanceUID_(instanceUID), original_(std::move(original)), berWidth_(berWidth)
{
    // With no dictionary, or a set it does not know, definition_ stays null: name() then gives the
    // key, and element() accepts any label.
    if (const auto* dictionary = owner.dictionary())
        definition_ = dictionary->findSet(key.bytes());
}

std::string MetadataSet::name() const { return definition_ ? definition_->name : key_.toString(); }

bool MetadataSet::isKindOf(const Types::UniversalLabel& classKey) const
{
    if (key_ == classKey)
        return true;
    const auto* dictionary = owner_->dictionary();
    return definition_ && dictionary && dictionary->isKindOf(*definition_, classKey.bytes());
}

// Items without a value are skipped, so one that element() merely created still counts as absent
// here.
const SimpleElement* MetadataSet::findElement(const Types::UniversalLabel& label) const
{
    for (const auto& e : elements_)
        if (e->label() && *e->label() == label && e->hasValue())
            return e.get();
    return nullptr;
}

SimpleElement& MetadataSet::element(const Types::UniversalLabel& label)
{
    for (const auto& e : elements_)
        if (e->label() && *e->label() == label)
            return *e;
    const auto* dictionary = owner_->dictionary();
    // Checked before the item is added, so a refused label leaves the set as it was.
    if (definition_ && dictionary && !dictionary->findProperty(*definition_, label.bytes()))
        throw BaseException("a " + definition_->name + " set has no item " + label.toString());
    // The item starts with tag 0, which stands for no tag yet. Items are held by pointer, so the
    // reference returned stays valid when the list grows.
    elements_.push_back(std::make_unique<SimpleElement>(*this, label, 0, std::vector<std::uint8_t>{}, false,
                                                        detail::ValueKindOf(dictionary, label)));
    return *elements_.back();
}

std::vector<Types::UUID> MetadataSet::referenceIDs(const Types::UniversalLabel& label) const
{
    std::vector<Types::UUID> ids;
    const SimpleElement* e = findElement(label);
    if (!e)
        return ids;
    const auto bytes = e->bytes();
    // A lone UUID is 16 bytes. A batch of UUIDs has an 8-byte header and is 8, 24, 40 and so on,
    // so the size tells the two apart.
    if (bytes.size() == 16) {
        ids.push_back(Types::UUID::FromBytes(bytes));
        return ids;
    }
    const Types::Value list = Types::DecodeValue(Types::ValueKind::kBatch, bytes);
    const auto* batch = list.getIf<Types::Batch>();
    // An empty batch may state any element size, as no element is read from it.
    if (!batch->empty() && batch->elementSize() != 16)
        throw BaseException("reference list " + label.toString() + " of " + std::to_string(batch->elementSize()) +
                            "-byte elements");
    for (std::size_t i = 0; i < batch->count(); ++i)
        ids.push_back(Types::UUID::FromBytes(batch->element(i)));
    return ids;
}

MetadataSet* MetadataSet::reference(const Types::UniversalLabel& label) const
{
    const SimpleElement* e = findElement(label);
    // Only a single reference resolves here; a batch gives null, even one with a single entry.
    if (!e || e->bytes().size() != 16)
        return nullptr;
    return owner_->findByInstanceUID(Types::UUID::FromBytes(e->bytes()));
}

// Keeps the order of the stored IDs. IDs without a set are dropped, so positions need not match
// those in referenceIDs().
std::vector<MetadataSet*> MetadataSet::references(const Types::UniversalLabel& label) const
{
    std::vector<MetadataSet*> sets;
    for (const auto& id : referenceIDs(label))
        if (MetadataSet* s = owner_->findByInstanceUID(id))
            sets.push_back(s);
    return sets;
}

void MetadataSet::setReference(const Types::UniversalLabel& label, const MetadataSet& target)
{
    element(label).setBytes(std::vector<std::uint8_t>(target.instanceUID().bytes().begin(),
                                                      target.instanceUID().bytes().end()));
}

void MetadataSet::setReferenceIDs(const Types::UniversalLabel& label, const std::vector<Types::UUID>& ids, bool ordered)
{
    (void)ordered; // batches and arrays share one coding
    std::vector<std::uint8_t> bytes;
    // Batch header: element count, then element size. Two IDs give 00000002 00000010 and 32 bytes
    // of UUIDs, 40 in all; no IDs give the 8-byte header alone, which referenceIDs() reads as an
    // empty list.
    Utils::AppendBE32(bytes, static_cast<std::uint32_t>(ids.size()));
    Utils::AppendBE32(bytes, 16);
    for (const auto& id : ids)
        Utils::AppendBytes(bytes, id.bytes());
    element(label).setBytes(std::move(bytes));
}

bool MetadataSet::modified() const
{
    if (isNew())
        return true;
    for (const auto& e : elements_)
        if (e->modified())
            return true;
    return false;
}

std::vector<std::uint8_t> MetadataSet::encode() const
{
    // Returning the stored bytes also keeps the length field's width, which a rebuild may have to
    // change.
    if (!modified())
        return original_;
    std::vector<std::uint8_t> items;
    for (const auto& e : elements_) {
        // An item that was looked up but never given a value leaves no trace in the file.
        if (!e->hasValue())
            continue;
        Utils::AppendBE16(items, e->localTag());
        Utils::AppendBE16(items, static_cast<std::uint16_t>(e->bytes().size()));
        Utils::AppendBytes(items, e->bytes());
    }
    std::vector<std::uint8_t> out;
    // The key exactly as the file had it, version byte included.
    if (original_.size() >= 16)
        out.assign(original_.begin(), original_.begin() + 16);
    else
        out.assign(key_.bytes().begin(), key_.bytes().end());
    // The old width is kept while the new size fits, otherwise 0 is passed in its place. A 4-byte
    // field is one lead byte and three size bytes, so it holds up to 16777215.
    KLV::AppendBerLength(out, items.size(), KLV::FitsBerWidth(items.size(), berWidth_) ? berWidth_ : 0);
    Utils::AppendBytes(out, items);
    return out;
}

} // namespace MXF::SDK::Metadata
