#include "update/HeaderMetadataRewrite.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/BerLength.hpp"
#include "sdk/mxf/KLV/Reader.hpp"
#include "sdk/mxf/Utils/Fill.hpp"
#include "update/FillItem.hpp"
#include "update/UpdateLayout.hpp"

#include <algorithm>

namespace XMP_PLUGIN {

namespace SDK = MXF::SDK;
using SDK::Exceptions::BaseException;

namespace {

// Index table segment key (ST 377-1); equality ignores the version byte.
const SDK::Types::UniversalLabel kIndexSegmentKey{"06.0e.2b.34.02.53.01.01.0d.01.02.01.01.10.01.00"};

// Index areas larger than this are not a footer's index of one programme.
constexpr std::uint64_t kMaximumIndexBytes = 256ull << 20;

void Append(WritePlan& plan, std::uint64_t offset, std::vector<std::uint8_t> bytes, std::string what)
{
    if (!bytes.empty()) plan.patches.push_back({offset, std::move(bytes), std::move(what)});
}

// The index area must be nothing but index table segments and fill, exactly filling its count,
// or copying it elsewhere would carry something we do not understand.
void CheckIndexArea(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 17) throw BaseException("the footer's index area ends inside a key");
        const auto key = SDK::Types::UniversalLabel::FromBytes(bytes.subspan(at, 16));
        if (!(key == kIndexSegmentKey) && !SDK::Utils::IsFillKey(key))
            throw BaseException("the footer's index area holds an item that is not an index table segment");
        const auto ber = SDK::KLV::ParseBerLength(bytes.subspan(at + 16));
        if (!ber) throw BaseException("the footer's index area ends inside a length field");
        const std::uint64_t rest = bytes.size() - at - 16 - ber->width;
        if (ber->value > rest) throw BaseException("an index table segment runs past the footer's index byte count");
        at += 16 + ber->width + static_cast<std::size_t>(ber->value);
    }
}

// The first byte after any fill items from offset on. Without header metadata, a footer's new
// metadata goes there: after the alignment fill that follows the pack, on the KAG grid the
// index was on.
std::uint64_t SkipFill(SDK::DataIO::DataSource& source, std::uint64_t offset)
{
    source.seek(offset);
    SDK::KLV::Reader reader(source);
    std::uint64_t counter = 0;
    while (!source.endOfStream()) {
        const auto packet = reader.nextKLV(counter, 0);
        if (!packet || !SDK::Utils::IsFillKey(packet->key())) break;
        offset = packet->endOffset();
        reader.skipValue(*packet);
    }
    return offset;
}

} // namespace

FollowingFill MeasureFollowingFill(SDK::DataIO::DataSource& source, const SDK::Metadata::PartitionMetadata& metadata,
                                   const SDK::MXFIO::Partition& finalPartition)
{
    FollowingFill fill;
    try {
        fill.metadataOffset = finalPartition.metadataAbsoluteOffset();
        const std::uint64_t size = metadata.serializedSize(true, true);
        source.seek(fill.metadataOffset + size);
        SDK::KLV::Reader reader(source);
        std::uint64_t counter = 0;
        const auto packet = reader.nextKLV(counter, 16384);
        if (!packet) return fill;
        fill.fillBerWidth = packet->berLength();
        if (SDK::Utils::IsFillKey(packet->key())) {
            const std::uint64_t hbc = finalPartition.partitionPack().headerByteCount();
            // Only fill inside the header byte count is header metadata space.
            if (size <= hbc && packet->klvLength() <= hbc - size) fill.fillLength = packet->klvLength();
        }
        fill.measured = true;
    } catch (const BaseException&) {
        // Unmeasured: the in-place rewrite then only uses the old metadata's own bytes.
    }
    return fill;
}

std::vector<std::uint8_t> SerializeForUpdate(const SDK::Metadata::PartitionMetadata& metadata)
{
    std::vector<std::uint8_t> bytes = metadata.serialize(true, 0, true);
    if (bytes.size() != metadata.serializedSize(true, true))
        throw BaseException("header metadata serialised to a size other than measured");
    return bytes;
}

std::optional<RewritePlan> PlanCopyInPlace(std::span<const std::uint8_t> newMetadata, std::uint64_t metadataOffset,
                                           std::uint64_t oldMetadataLength, std::uint64_t fillLength,
                                           std::uint8_t fillBerWidth, std::span<const std::uint8_t> oldBytes)
{
    const auto fillSpec = PlanInPlace(oldMetadataLength, fillLength, fillBerWidth, newMetadata.size());
    if (!fillSpec) return std::nullopt;
    RewritePlan r;
    r.where = RewritePlan::Where::InPlace;
    r.writable.push_back({metadataOffset, oldMetadataLength + fillLength});

    // What the span must hold from its first byte up to the end of the new fill's length field,
    // or of the bytes known to hold something else than zeros, whichever lies further.
    std::vector<std::uint8_t> target(newMetadata.begin(), newMetadata.end());
    // The fill keeps the key the file gave it (fill keys differ in their version byte): a store
    // changes no byte it has no reason to.
    const auto key = SDK::Utils::FillKey();
    std::span<const std::uint8_t> fillKey = key.bytes();
    if (fillLength != 0 && oldBytes.size() >= oldMetadataLength + 16) {
        const auto oldKey = oldBytes.subspan(static_cast<std::size_t>(oldMetadataLength), 16);
        if (SDK::Utils::IsFillKey(SDK::Types::UniversalLabel::FromBytes(oldKey))) fillKey = oldKey;
    }
    target.insert(target.end(), fillKey.begin(), fillKey.end());
    SDK::KLV::AppendBerLength(target, fillSpec->wholeLength - 16 - fillSpec->berWidth, fillSpec->berWidth);
    if (target.size() < oldBytes.size()) target.resize(oldBytes.size(), 0);

    // Beyond the known bytes lies the old fill's value: whatever it holds is written over only
    // where new metadata or the new fill's key and length go.
    std::size_t first = 0;
    while (first < oldBytes.size() && target[first] == oldBytes[first]) ++first;
    std::size_t last = target.size();
    while (last > first && last <= oldBytes.size() && target[last - 1] == oldBytes[last - 1]) --last;
    if (first < last) {
        Append(r.plan, metadataOffset + first,
               std::vector<std::uint8_t>(target.begin() + static_cast<std::ptrdiff_t>(first),
                                         target.begin() + static_cast<std::ptrdiff_t>(last)),
               "header metadata and the fill after it");
    }
    return r;
}

std::optional<RewritePlan> PlanRewriteInPlace(const std::vector<std::uint8_t>& newMetadata,
                                              std::uint64_t oldMetadataSize, const FollowingFill& fill)
{
    const auto fillSpec = PlanInPlace(oldMetadataSize, fill.measured ? fill.fillLength : 0,
                                      fill.measured ? fill.fillBerWidth : 0, newMetadata.size());
    if (!fillSpec) return std::nullopt;
    RewritePlan r;
    r.where = RewritePlan::Where::InPlace;
    // One write of metadata and fill together: there is no moment at which new metadata is
    // followed by the tail of the old one.
    std::vector<std::uint8_t> span = newMetadata;
    const auto fillBytes = SDK::Utils::FillKLVBytes(fillSpec->wholeLength, fillSpec->berWidth);
    span.insert(span.end(), fillBytes.begin(), fillBytes.end());
    Append(r.plan, fill.metadataOffset, std::move(span), "header metadata and the fill after it");
    r.writable.push_back({fill.metadataOffset, newMetadata.size() + fillSpec->wholeLength});
    return r;
}

RewritePlan PlanRelocateToFooter(SDK::DataIO::DataSource& source, const PartitionMap& partitions, std::uint64_t runIn,
                                 const std::vector<std::uint8_t>& newMetadata)
{
    if (partitions.empty()) throw BaseException("the file has no partitions");
    const auto& [footerOffset, footer] = *partitions.rbegin();
    const SDK::Packs::PartitionPack& oldPack = footer->partitionPack();
    if (!oldPack.isFooter()) throw BaseException("Last map iterator partition must be a footer partition");

    FooterFacts facts;
    facts.offset = footerOffset;
    facts.packLength = footer->packEndOffset() - footerOffset;
    facts.kagSize = oldPack.kagSize();
    facts.packBerWidth = oldPack.berLength();
    facts.headerByteCount = oldPack.headerByteCount();
    facts.metadataOffset = facts.headerByteCount > 0 ? footer->metadataAbsoluteOffset() : SkipFill(source, footer->packEndOffset());
    facts.indexOffset = facts.metadataOffset + facts.headerByteCount;
    facts.indexByteCount = oldPack.indexByteCount();
    facts.fileSize = source.size();
    if (facts.indexByteCount > kMaximumIndexBytes) throw BaseException("the footer's index area is implausibly large");

    const SDK::Packs::RandomIndexPack rip = BuildRandomIndexPack(partitions, runIn);
    const auto result = PlanFooter(facts, newMetadata.size(), rip.serializedSize(), SDK::Utils::alignBytes);
    if (!result.layout) throw BaseException(result.refusal);
    const FooterLayout& layout = *result.layout;

    // The index segments as they are now: the new metadata may be written over them.
    std::vector<std::uint8_t> index(static_cast<std::size_t>(facts.indexByteCount));
    if (!index.empty()) {
        source.seek(facts.indexOffset);
        source.readExact(index);
        CheckIndexArea(index);
    }

    const SDK::Packs::PartitionPack newPack = RebuildFooterPartitionPack(oldPack, layout.headerByteCount);
    std::vector<std::uint8_t> packBytes = newPack.serialize();
    const std::uint64_t newPackEnd = footerOffset + packBytes.size();
    if (newPackEnd > layout.metadataOffset) throw BaseException("the rebuilt footer partition pack does not fit");
    // Whatever lay between the pack and the metadata (alignment fill, padding of the old pack)
    // becomes one fill item.
    const std::uint64_t gap = layout.metadataOffset - newPackEnd;
    if (gap != 0 && gap < kMinimumFillLength) throw BaseException("no fill item fits between the footer pack and its metadata");

    // Order of safety: the footer first says it is open; the index table segments and the random
    // index pack are written at their new places before the metadata goes over the old ones (the
    // new places lie at or after the old, and the pack lists the same partitions), then the
    // metadata, then its closed pack; only then do the other partitions give up their claim.
    // Whenever a write fails, the file keeps one consistent final header metadata (the old one,
    // or the new one), or at worst none at all, never a closed partition describing half-written
    // bytes.
    const auto patches = MarkPartitionsOpen(partitions);
    RewritePlan r;
    r.where = RewritePlan::Where::Footer;
    r.plan.patches.push_back(patches.back());
    if (layout.indexTargetOffset != facts.indexOffset) Append(r.plan, layout.indexTargetOffset, std::move(index), "index table segments");
    Append(r.plan, layout.ripOffset, rip.serialize(), "random index pack");
    Append(r.plan, layout.metadataOffset, newMetadata, "header metadata in the footer");
    if (layout.fill) {
        Append(r.plan, layout.metadataOffset + newMetadata.size(),
               SDK::Utils::FillKLVBytes(layout.fill->wholeLength, layout.fill->berWidth), "fill after the header metadata");
    }
    if (gap != 0) Append(r.plan, newPackEnd, SDK::Utils::FillKLVBytes(gap, 4), "fill after the footer partition pack");
    Append(r.plan, footerOffset, std::move(packBytes), "footer partition pack");
    for (std::size_t i = 0; i + 1 < patches.size(); ++i) r.plan.patches.push_back(patches[i]);
    if (layout.newFileSize < facts.fileSize) r.plan.truncateTo = layout.newFileSize;

    for (const auto& [offset, partition] : partitions) {
        if (partition->partitionPack().isGenericStream())
            continue;
        r.writable.push_back({offset + kPartitionStatusByte, 1});
    }
    r.writable.push_back({footerOffset, std::max(layout.newFileSize, facts.fileSize) - footerOffset});
    return r;
}

} // namespace XMP_PLUGIN
