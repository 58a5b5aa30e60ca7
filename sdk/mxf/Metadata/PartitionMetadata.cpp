/*
 * Decodes a partition's header metadata into sets that can be edited, and writes it back. Parse
 * reads the primer pack first, because the tags in the sets mean nothing without it, then cuts the
 * rest into chunks in file order and ends with a check for reference cycles. Three containers
 * describe the same sets: owned_ keeps them alive, chunks_ gives their place in the output, and
 * byInstanceUID_ resolves references, so adding or removing a set must touch all three. serialize
 * walks chunks_ and lets each set encode itself, while AssignTag extends the primer that is
 * written in front.
 */
#include "sdk/mxf/Metadata/PartitionMetadata.hpp"

#include "sdk/mxf/DataIO/Memory/MemoryDataSink.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/BerLength.hpp"
#include "sdk/mxf/Metadata/DictionaryKinds.hpp"
#include "sdk/mxf/Metadata/StructuralMetadataKeys.hpp"
#include "sdk/mxf/Utils/ByteOrder.hpp"
#include "sdk/mxf/Utils/Fill.hpp"

#include <algorithm>
#include <string>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace MXF::SDK::Metadata {

using Exceptions::BaseException;

namespace {

// Used to recognise the InstanceUID only when neither primer nor dictionary gives the tag a label.
constexpr std::uint16_t kInstanceUIDTag = 0x3c0a;

// Positions are counted from the start of the bytes handed to Parse, not from the start of the
// file.
struct RawKLV {
    Types::UniversalLabel key;
    KLV::BerLength ber;
    std::size_t offset;
    std::size_t valueOffset;
    std::size_t end;
};

// Reads key and length at one position and works out where the packet ends. at must not lie beyond
// the bytes, since the unsigned subtraction below would wrap; Parse passes 0 or a position it has
// just compared with the size.
RawKLV ReadRawKLV(std::span<const std::uint8_t> bytes, std::size_t at)
{
    if (bytes.size() - at < 17)
        throw BaseException("header metadata truncated in a KLV key at byte " + std::to_string(at));
    RawKLV klv;
    klv.offset = at;
    klv.key = Types::UniversalLabel::FromBytes(bytes.subspan(at, 16));
    // A wrong length earlier on would land the walk in the middle of a value; this test stops it
    // there rather than decoding noise.
    if (!klv.key.isSMPTE())
        throw BaseException("header metadata holds no KLV key at byte " + std::to_string(at));
    auto ber = KLV::ParseBerLength(bytes.subspan(at + 16));
    if (!ber)
        throw BaseException("header metadata truncated in a length field at byte " + std::to_string(at));
    klv.ber = *ber;
    klv.valueOffset = at + 16 + ber->width;
    // The length is held against the bytes that remain, as adding a huge length to the position
    // could wrap.
    if (ber->value > bytes.size() - klv.valueOffset) {
        if (!Utils::IsFillKey(klv.key))
            throw BaseException("KLV " + klv.key.toString() + " at byte " + std::to_string(at) + " of " +
                                std::to_string(ber->value) + " bytes runs past the end of the header metadata (" +
                                std::to_string(bytes.size()) + " bytes)");
    }
    // Only a trailing fill may straddle the end; it is cut at the end of the bytes.
    klv.end = static_cast<std::size_t>(std::min<std::uint64_t>(klv.valueOffset + ber->value, bytes.size()));
    return klv;
}

} // namespace

PartitionMetadata::PartitionMetadata(DictionaryHandle dictionary) : dictionary_(std::move(dictionary)) {}

PartitionMetadata::~PartitionMetadata() = default;

PartitionMetadataHandle PartitionMetadata::Parse(std::span<const std::uint8_t> bytes, DictionaryHandle dictionary)
{
    // Each set stores the address of its owner, so the object is created at its final place before
    // the first set is built.
    PartitionMetadataHandle handle(new PartitionMetadata(std::move(dictionary)));
    PartitionMetadata& md = *handle;
    const MetaMetadata::Dictionary* dict = md.dictionary();

    if (bytes.empty())
        throw BaseException("header metadata is empty");
    const RawKLV primer = ReadRawKLV(bytes, 0);
    if (!IsPrimerPackKey(primer.key))
        throw BaseException("header metadata does not start with a primer pack (found " + primer.key.toString() + ")");
    if (primer.end > bytes.size())
        throw BaseException("primer pack runs past the end of the header metadata");
    // Has to come before the loop below, which asks the primer for the label of every item.
    md.primer_ = Primer::Parse(bytes.subspan(primer.valueOffset, primer.end - primer.valueOffset));
    // Key and length field are kept along with the value, so serialize can copy the whole pack
    // while primerChanged_ is false. An object not made by Parse has no such bytes, which is why
    // the flag starts out true.
    md.primerOriginal_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(primer.end));
    md.primerBerWidth_ = primer.ber.width;
    md.primerChanged_ = false;

    // Runs parallel to chunks_, one entry for each chunk. It is needed because kOther covers both
    // fill and unknown packets, and only fill may be trimmed from the end.
    std::vector<bool> isFill;
    for (std::size_t at = primer.end; at < bytes.size();) {
        const RawKLV klv = ReadRawKLV(bytes, at);
        const auto value = bytes.subspan(klv.valueOffset, klv.end - klv.valueOffset);
        const auto whole = bytes.subspan(at, klv.end - at);
        // 0x53 in the sixth key byte marks a local set with 2-byte tags and 2-byte lengths.
        // Packets coded in another way are kept as plain bytes. An unknown key with 0x53 is still
        // decoded as a set and so needs an InstanceUID.
        if (Utils::IsFillKey(klv.key) || klv.key[5] != 0x53) {
            md.chunks_.push_back({Chunk::Kind::kOther, nullptr, std::vector<std::uint8_t>(whole.begin(), whole.end())});
            isFill.push_back(Utils::IsFillKey(klv.key));
            at = klv.end;
            continue;
        }

        // A local set: 2-byte tags and 2-byte lengths, each item bounded by the set.
        struct Item {
            std::uint16_t tag;
            std::optional<Types::UniversalLabel> label;
            std::span<const std::uint8_t> value;
        };
        // Items are gathered before the set exists, because the set is constructed with its
        // InstanceUID and that item may stand anywhere among them. The values are views into the
        // caller's bytes until they are copied further down.
        std::vector<Item> items;
        std::optional<Types::UUID> instanceUID;
        for (std::size_t off = 0; off < value.size();) {
            // Tag and length take 4 bytes. An InstanceUID item is 3c0a 0010 and 16 bytes of value,
            // so off moves on by 20.
            if (value.size() - off < 4)
                throw BaseException("set " + klv.key.toString() + " at byte " + std::to_string(at) +
                                    " ends inside an item header");
            const std::uint16_t tag = Utils::LoadBE16(value.data() + off);
            const std::uint16_t length = Utils::LoadBE16(value.data() + off + 2);
            if (length > value.size() - off - 4)
                throw BaseException("item " + std::to_string(tag) + " of set " + klv.key.toString() + " at byte " +
                                    std::to_string(at) + " claims " + std::to_string(length) +
                                    " bytes beyond the end of its set");
            std::optional<Types::UniversalLabel> label = md.primer_.label(tag);
            // Tags from 0x8000 up are dynamic: only this file's primer can say what they mean, so
            // the dictionary is not asked about them.
            if (!label && dict && tag < 0x8000) {
                // Some writers leave static tags out of the primer; the dictionary knows them.
                if (const auto* p = dict->findPropertyByTag(tag))
                    label = Types::UniversalLabel(p->label);
            }
            const auto itemValue = value.subspan(off + 4, length);
            // The label decides when there is one. A primer that gives tag 0x3c0a to another label
            // makes it an ordinary item.
            if ((label && *label == StructuralMetadataULs::instanceUID) || (!label && tag == kInstanceUIDTag)) {
                if (length != 16)
                    throw BaseException("InstanceUID of " + std::to_string(length) + " bytes in set " +
                                        klv.key.toString());
                if (instanceUID)
                    throw BaseException("set " + klv.key.toString() + " holds two InstanceUIDs");
                instanceUID = Types::UUID::FromBytes(itemValue);
            }
            items.push_back({tag, label, itemValue});
            off += 4 + length;
        }
        if (!instanceUID)
            throw BaseException("set " + klv.key.toString() + " at byte " + std::to_string(at) + " has no InstanceUID");
        // The index holds one set for each InstanceUID; with two, references to it would be
        // ambiguous.
        if (md.byInstanceUID_.count(*instanceUID))
            throw BaseException("two sets share the InstanceUID " + instanceUID->toString());

        // Passing the packet's bytes is what makes the set count as read rather than new.
        auto set = std::make_unique<MetadataSet>(md, klv.key, *instanceUID,
                                                 std::vector<std::uint8_t>(whole.begin(), whole.end()), klv.ber.width);
        // Items without a label are kept as opaque values under the tag they were read with, so
        // they survive when another item of the set changes.
        for (const Item& item : items) {
            const Types::ValueKind kind =
                item.label ? detail::ValueKindOf(dict, *item.label) : Types::ValueKind::kOpaque;
            set->AddParsedElement(std::make_unique<SimpleElement>(
                *set, item.label, item.tag, std::vector<std::uint8_t>(item.value.begin(), item.value.end()), true,
                kind));
        }
        // The raw pointers here and in chunks_ stay valid after the move into owned_, since only
        // the unique_ptr moves and not the set.
        md.byInstanceUID_[*instanceUID] = set.get();
        md.chunks_.push_back({Chunk::Kind::kSet, set.get(), {}});
        isFill.push_back(false);
        md.owned_.push_back(std::move(set));
        at = klv.end;
    }

    // Fill after the last set belongs to the room around the metadata, not to the metadata.
    while (!md.chunks_.empty() && isFill.back()) {
        // Counts whole packets as far as they lie within the bytes: fills of 200 and 300 bytes at
        // the end give 500. An unknown packet among them stops the trimming, and fill before it
        // stays in chunks_.
        md.trailingFill_ += md.chunks_.back().bytes.size();
        md.chunks_.pop_back();
        isFill.pop_back();
    }
    // Has to wait until each set is in the index, because a set may refer to one that comes later
    // in the file.
    md.CheckStrongReferenceCycles();
    return handle;
}

// Refuses metadata in which a chain of strong references leads back to its own start, since code
// that follows ownership downwards would never finish. The references are first flattened into
// index lists, then searched depth first.
void PartitionMetadata::CheckStrongReferenceCycles() const
{
    const MetaMetadata::Dictionary* dict = dictionary();
    // The sets by their place in owned_, each one's strong references as a run of `targets`.
    const std::size_t n = owned_.size();
    std::unordered_map<const MetadataSet*, std::size_t> index;
    index.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        index.emplace(owned_[i].get(), i);
    // The targets of set i are targets[begin[i]] up to, but not including, targets[begin[i + 1]].
    // If set 0 refers to 1 and 2, and set 1 to 2, targets is 1, 2, 2 and begin is 0, 2, 3, 3. The
    // extra last entry closes the run of the last set.
    std::vector<std::size_t> begin(n + 1, 0);
    std::vector<std::size_t> targets;
    for (std::size_t i = 0; i < n; ++i) {
        begin[i] = targets.size();
        for (const auto& e : owned_[i]->elements()) {
            // Weak references may point back up the tree, so they are left out.
            if (!e->label() || !e->hasValue() || !detail::IsStrongReference(dict, *e->label()))
                continue;
            for (MetadataSet* target : owned_[i]->references(*e->label()))
                if (const auto it = index.find(target); it != index.end())
                    targets.push_back(it->second);
        }
    }
    begin[n] = targets.size();
    // Iterative depth-first search: 1 = on the current path, 2 = finished.
    std::vector<std::uint8_t> state(n, 0);
    // An explicit stack keeps a long chain of references in the file from using up the call stack.
    std::vector<std::pair<std::size_t, std::size_t>> stack; // set, next of its targets
    // Each set gets its turn as a start, because some may not be reachable from the first one.
    for (std::size_t start = 0; start < n; ++start) {
        if (state[start])
            continue;
        stack.assign(1, {start, begin[start]});
        state[start] = 1;
        while (!stack.empty()) {
            // Both names refer into the top of the stack. next is advanced before push_back, which
            // may move the stack's storage, and neither is used after that.
            auto& [node, next] = stack.back();
            if (next == begin[node + 1]) {
                state[node] = 2;
                stack.pop_back();
                continue;
            }
            const std::size_t target = targets[next++];
            // A target still on the path closes a cycle, and a set that refers to itself is caught
            // the same way. A finished target (2) is merely shared: in the example above, set 2 is
            // reached again from set 0 and skipped.
            if (state[target] == 1)
                throw BaseException("strong references form a cycle through set " + owned_[target]->instanceUID().toString());
            if (state[target] == 0) {
                state[target] = 1;
                stack.push_back({target, begin[target]});
            }
        }
    }
}

std::vector<MetadataSet*> PartitionMetadata::sets() const
{
    std::vector<MetadataSet*> result;
    for (const auto& c : chunks_)
        if (c.kind == Chunk::Kind::kSet)
            result.push_back(c.set);
    return result;
}

// Goes through chunks_ rather than the index, as the index is sorted by InstanceUID and would lose
// the file order.
std::vector<MetadataSet*> PartitionMetadata::find(const Types::UniversalLabel& key) const
{
    std::vector<MetadataSet*> result;
    for (const auto& c : chunks_)
        if (c.kind == Chunk::Kind::kSet && c.set->key() == key)
            result.push_back(c.set);
    return result;
}

MetadataSet* PartitionMetadata::findFirst(const Types::UniversalLabel& key) const
{
    for (const auto& c : chunks_)
        if (c.kind == Chunk::Kind::kSet && c.set->key() == key)
            return c.set;
    return nullptr;
}

MetadataSet* PartitionMetadata::findByInstanceUID(const Types::UUID& instanceUID) const
{
    auto it = byInstanceUID_.find(instanceUID);
    return it == byInstanceUID_.end() ? nullptr : it->second;
}

MetadataSet* PartitionMetadata::createMetadataSet(const Types::UniversalLabel& key)
{
    Types::UUID id = Types::UUID::Generate();
    while (byInstanceUID_.count(id))
        id = Types::UUID::Generate();
    // Empty original bytes mark the set as new, so encode() always builds it from its items. 4 is
    // the width wanted for its length field.
    auto set = std::make_unique<MetadataSet>(*this, key, id, std::vector<std::uint8_t>{}, 4);
    // The InstanceUID has to be an item too, since encode() writes nothing but items after key and
    // length. This comes before the set is registered, so an exception here leaves no half-made
    // set in the containers.
    set->element(StructuralMetadataULs::instanceUID)
        .setBytes(std::vector<std::uint8_t>(id.bytes().begin(), id.bytes().end()));
    MetadataSet* raw = set.get();
    byInstanceUID_[id] = raw;
    chunks_.push_back({Chunk::Kind::kSet, raw, {}});
    owned_.push_back(std::move(set));
    return raw;
}

bool PartitionMetadata::removeMetadataSet(const Types::UUID& instanceUID)
{
    MetadataSet* set = findByInstanceUID(instanceUID);
    if (!set)
        return false;
    // The argument may be a reference to the set's own InstanceUID. This is its last use, before
    // the set is destroyed.
    byInstanceUID_.erase(instanceUID);
    // Other chunks have a null set and so never match. owned_ comes last, because erasing there
    // destroys the set the others point to.
    std::erase_if(chunks_, [set](const Chunk& c) { return c.set == set; });
    std::erase_if(owned_, [set](const std::unique_ptr<MetadataSet>& p) { return p.get() == set; });
    return true;
}

std::uint16_t PartitionMetadata::AssignTag(const Types::UniversalLabel& label)
{
    // A label that is already in the primer keeps its tag, so asking again adds nothing.
    if (auto tag = primer_.tag(label))
        return *tag;
    // A tag is taken when the primer lists it or when any item carries it: a file whose primer
    // lacks an entry still has items under that tag, and a second item there would read as the
    // first one's label.
    std::unordered_set<std::uint16_t> carried;
    // Tag 0 means that an item has no tag yet, so it reserves nothing.
    for (const auto& set : owned_)
        for (const auto& element : set->elements())
            if (element->localTag() != 0) carried.insert(element->localTag());
    const auto taken = [&](std::uint16_t candidate) { return primer_.usesTag(candidate) || carried.count(candidate) != 0; };
    std::uint16_t tag = 0;
    // The dictionary's static tag is preferred, but gives way when this file already uses it for
    // something else.
    if (const auto* dict = dictionary()) {
        if (const auto* p = dict->findProperty(label.bytes()); p && p->localTag != 0 && !taken(p->localTag))
            tag = p->localTag;
    }
    // Searches the dynamic range 0x8000 to 0xffff from the top and stops at the first free tag:
    // with 0xffff and 0xfffe taken, the result is 0xfffd.
    for (std::uint32_t candidate = 0xffff; tag == 0 && candidate >= 0x8000; --candidate)
        if (!taken(static_cast<std::uint16_t>(candidate)))
            tag = static_cast<std::uint16_t>(candidate);
    if (tag == 0)
        throw BaseException("no free dynamic local tag left in the primer pack");
    primer_.add(tag, label);
    // Without this, serialize would copy the old primer pack, and readers would find no label for
    // the new tag.
    primerChanged_ = true;
    return tag;
}

std::vector<std::uint8_t> PartitionMetadata::serialize(bool withPrimer, int order, bool keepLayout) const
{
    if (order != 0)
        throw BaseException("serialisation order " + std::to_string(order) + " is not supported");
    std::vector<std::uint8_t> out;
    if (withPrimer) {
        // The primer bytes are copied as read until AssignTag adds an entry; after that the value
        // is encoded afresh, under the key the file had.
        if (!primerChanged_) {
            out = primerOriginal_;
        } else {
            const auto value = primer_.encodeValue();
            const Types::UniversalLabel key =
                primerOriginal_.size() >= 16 ? Types::UniversalLabel::FromBytes(primerOriginal_) : PrimerPackKey();
            out.assign(key.bytes().begin(), key.bytes().end());
            KLV::AppendBerLength(out, value.size(), KLV::FitsBerWidth(value.size(), primerBerWidth_) ? primerBerWidth_ : 0);
            Utils::AppendBytes(out, value);
        }
    }
    // Follows chunks_, so sets keep their file order and created ones come last. Without
    // keepLayout, unknown packets are dropped along with the fill.
    for (const auto& c : chunks_) {
        if (c.kind == Chunk::Kind::kSet)
            Utils::AppendBytes(out, c.set->encode());
        else if (keepLayout)
            Utils::AppendBytes(out, c.bytes);
    }
    return out;
}

std::uint64_t PartitionMetadata::serializedSize(bool withPrimer, bool keepLayout) const
{
    // Does the full encoding just to count it, so the size cannot differ from what is written, but
    // each call costs as much as serialising.
    return serialize(withPrimer, 0, keepLayout).size();
}

void PartitionMetadata::serialize(DataIO::DataSink& sink, bool withPrimer, int order, bool keepLayout) const
{
    // The bytes are complete before the sink is touched, so an error while encoding writes
    // nothing.
    sink.write(serialize(withPrimer, order, keepLayout));
}

} // namespace MXF::SDK::Metadata
