/*
 * Finds and parses the partitions of an MXF file, using the random index pack, the offsets stored
 * in packs, or a scan. Those stored offsets count from the end of the run-in, so runIn() is added
 * before they serve as file offsets. TryPartitionAt parses a pack and files it in partitions_,
 * which owns it; the pointers handed out refer to those entries. Results of the run-in, index pack
 * and footer lookups are remembered too. The methods share one source and move its position, so
 * each seeks before it starts reading.
 */
#include "sdk/mxf/MXFIO/Reader.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf/KLV/BerLength.hpp"
#include "sdk/mxf/KLV/Reader.hpp"
#include "sdk/mxf/Utils/ByteOrder.hpp"
#include "sdk/mxf/Utils/Fill.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace MXF::SDK::MXFIO {

using Exceptions::BaseException;

namespace {

// ST 377-1 allows a run-in of up to 64 KiB before the header partition pack.
constexpr std::uint64_t kMaxRunIn = 65536;
// Partition packs are 88 bytes plus 16 per essence container; anything near this is a lie.
constexpr std::uint64_t kMaxPackValue = 1 << 20;
// The backward footer search looks at no more than this many chunks.
constexpr std::uint64_t kFooterSearchChunks = 16;

constexpr std::uint8_t kPackPrefix[13] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01};

// Index 7 is skipped because that byte of a SMPTE label is the registry version, which may differ
// between files. Index 13, the partition kind, is left to the callers to compare.
bool MatchesPackPrefix(const std::uint8_t* p)
{
    for (std::size_t i = 0; i < 13; ++i)
        if (i != 7 && p[i] != kPackPrefix[i])
            return false;
    return true;
}

std::string Hex(std::uint64_t v)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    // The body runs at least once, so 0 still prints a digit; 255 gives 0xff.
    do {
        s.insert(s.begin(), kDigits[v & 0xf]);
        v >>= 4;
    } while (v);
    return "0x" + s;
}

} // namespace

// The floor of 4096 also keeps the backward search moving: with a chunk of 0 its window would
// never advance.
Reader::Reader(DataIO::DataSource& source, DictionaryHandle dictionary, std::uint32_t searchChunk)
    : source_(source), dictionary_(std::move(dictionary)), searchChunk_(std::max<std::uint32_t>(searchChunk, 4096))
{
}

Reader::~Reader() = default;

std::vector<std::uint8_t> Reader::ReadRange(std::uint64_t offset, std::uint64_t size)
{
    // Checked before the allocation, and by subtraction so that offset + size cannot wrap.
    if (offset > source_.size() || size > source_.size() - offset)
        throw BaseException("range " + Hex(offset) + "+" + std::to_string(size) + " lies outside the file (" +
                            std::to_string(source_.size()) + " bytes)");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    source_.seek(offset);
    source_.readExact(bytes);
    return bytes;
}

std::optional<std::uint64_t> Reader::FindRunIn()
{
    // The extra 16 bytes let a key that starts at 65536, the last permitted offset, fit in the
    // window.
    const std::uint64_t window = std::min<std::uint64_t>(source_.size(), kMaxRunIn + 16);
    if (window < 16)
        return std::nullopt;
    // Most files have no run-in: try offset 0 without reading the whole window.
    auto head = ReadRange(0, std::min<std::uint64_t>(window, 4096));
    // The first pass covers up to 4096 bytes, the second the whole window from offset 0 again, so
    // a key across the 4096 boundary is still found.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i + 16 <= head.size(); ++i) {
            if (head[i] == 0x06 && MatchesPackPrefix(&head[i]) && head[i + 13] == Packs::kHeaderPartition)
                return i;
        }
        if (head.size() >= window)
            break;
        head = ReadRange(0, window);
    }
    return std::nullopt;
}

std::uint64_t Reader::runIn()
{
    // Two layers of optional: the outer says the search has run, the inner whether it found a
    // header. No header and a header at 0 both return 0 here, so headerPartition() looks at the
    // inner one.
    if (!runIn_)
        runIn_ = FindRunIn();
    return runIn_->value_or(0);
}

// Takes a file offset, run-in included. Null means that no partition pack key stands there or too
// few bytes remain; a pack that has the key but is malformed throws.
Partition* Reader::TryPartitionAt(std::uint64_t offset)
{
    if (auto it = partitions_.find(offset); it != partitions_.end())
        return it->second.get();
    // A 16-byte key and at least one length byte must fit.
    if (offset >= source_.size() || source_.size() - offset < 17)
        return nullptr;
    source_.seek(offset);
    std::uint8_t key[16];
    source_.readExact(key);
    const Types::UniversalLabel ul(key);
    if (!Packs::IsPartitionPackKey(ul))
        return nullptr;
    const KLV::BerLength ber = KLV::ReadBerLength(source_);
    if (ber.value > kMaxPackValue || ber.value > source_.remaining())
        throw BaseException("partition pack at " + Hex(offset) + " claims " + std::to_string(ber.value) + " bytes");
    std::vector<std::uint8_t> value(static_cast<std::size_t>(ber.value));
    source_.readExact(value);
    Packs::PartitionPack pack = Packs::PartitionPack::Parse(ul, value, ber.width);
    const std::uint64_t packEnd = source_.absoluteOffset();

    // Header metadata starts at the primer, after any fill that aligns it to the KAG.
    std::uint64_t metadataOffset = packEnd;
    if (pack.headerByteCount() > 0) {
        KLV::Reader klv(source_);
        // Steps over fill packets until another key or the end of the data, at most 16 of them.
        for (int guard = 0; guard < 16; ++guard) {
            source_.seek(metadataOffset);
            auto packet = klv.nextKLV();
            if (!packet || !Utils::IsFillKey(packet->key()))
                break;
            metadataOffset = packet->endOffset();
        }
        // The subtraction cannot wrap, since nextKLV has checked each fill against the data left.
        if (pack.headerByteCount() > source_.size() - metadataOffset)
            throw BaseException("partition at " + Hex(offset) + " claims " + std::to_string(pack.headerByteCount()) +
                                " bytes of header metadata beyond the end of the file");
    }
    auto partition = std::make_unique<Partition>(*this, offset, std::move(pack), packEnd, metadataOffset);
    Partition* raw = partition.get();
    // Stored after the checks have passed, so a failed attempt leaves no entry behind.
    partitions_.emplace(offset, std::move(partition));
    return raw;
}

Partition* Reader::partitionAt(std::uint64_t offset)
{
    if (offset >= source_.size())
        throw BaseException("partition offset " + Hex(offset) + " lies outside the file (" +
                            std::to_string(source_.size()) + " bytes)");
    Partition* p = TryPartitionAt(offset);
    if (!p)
        throw BaseException("no partition pack at offset " + Hex(offset));
    return p;
}

Partition* Reader::headerPartition()
{
    // Called for its effect on runIn_, which is then read directly.
    runIn();
    if (!runIn_->has_value())
        return nullptr;
    Partition* p = TryPartitionAt(**runIn_);
    return p && p->partitionPack().isHeader() ? p : nullptr;
}

bool Reader::loadRIP()
{
    if (ripTried_)
        return rip_.has_value();
    // Set before the work, so a file without a usable index pack is examined once.
    ripTried_ = true;
    const std::uint64_t size = source_.size();
    if (size < 33)
        return false;
    // The last four bytes of the pack give its total length, big-endian, which locates its start
    // from the end of the file.
    const auto tail = ReadRange(size - 4, 4);
    const std::uint64_t whole = Utils::LoadBE32(tail.data());
    if (whole < 33 || whole > size)
        return false;
    const std::uint64_t start = size - whole;
    source_.seek(start);
    std::uint8_t key[16];
    source_.readExact(key);
    if (!Packs::IsRandomIndexPackKey(Types::UniversalLabel(key)))
        return false;
    try {
        const KLV::BerLength ber = KLV::ReadBerLength(source_);
        // Key, length field and value must add up to the stored total, for example 16 + 4 + 28 =
        // 48. This also bounds the allocation by the file size.
        if (16 + ber.width + ber.value != whole)
            return false;
        std::vector<std::uint8_t> value(static_cast<std::size_t>(ber.value));
        source_.readExact(value);
        Packs::RandomIndexPack rip = Packs::RandomIndexPack::Parse(value, ber.width);
        // Partitions lie before the index pack, so an entry at or past its start discredits the
        // whole pack.
        for (const auto& entry : rip.entries())
            if (entry.byteOffset >= start)
                return false;
        rip_ = std::move(rip);
    } catch (const BaseException&) {
        return false;
    }
    return true;
}

const Packs::RandomIndexPack& Reader::rip() const
{
    if (!rip_)
        throw BaseException("the file has no random index pack");
    return *rip_;
}

Partition* Reader::SearchFooterBackwards()
{
    const std::uint64_t size = source_.size();
    const std::uint64_t limit = std::min<std::uint64_t>(size, kFooterSearchChunks * searchChunk_);
    std::uint64_t end = size;
    // Chunks overlap by 15 bytes so a key across a boundary is still seen.
    while (end > size - limit) {
        // With chunks of 4096 in a 10000-byte file, the first read covers 5904 to 10000 and the
        // second 1808 to 5919, overlap included.
        const std::uint64_t begin = end - std::min<std::uint64_t>(end - (size - limit), searchChunk_);
        const auto chunk = ReadRange(begin, std::min<std::uint64_t>(end + 15, size) - begin);
        // Runs from the last index where 16 bytes fit down to 0, so the match nearest the end of
        // the file is tried first.
        for (std::size_t i = chunk.size() >= 16 ? chunk.size() - 16 + 1 : 0; i-- > 0;) {
            if (chunk[i] != 0x06 || !MatchesPackPrefix(&chunk[i]) || chunk[i + 13] != Packs::kFooterPartition)
                continue;
            try {
                Partition* p = TryPartitionAt(begin + i);
                // The pack must name its own offset, which weeds out look-alike bytes that happen
                // to parse.
                if (p && p->partitionPack().thisPartition() + runIn() == begin + i)
                    return p;
            } catch (const BaseException&) {
                // Essence bytes can look like a key; keep searching.
            }
        }
        end = begin;
    }
    return nullptr;
}

// Tries direct pointers first, the last index pack entry and then the header's footer offset,
// before the slower backward search, which is skipped when there is no header partition. A null
// result is remembered too.
Partition* Reader::footerPartition()
{
    if (footer_)
        return *footer_;
    Partition* found = nullptr;
    const std::uint64_t base = runIn();
    if (loadRIP() && !rip_->entries().empty()) {
        Partition* p = TryPartitionAt(base + rip_->entries().back().byteOffset);
        if (p && p->partitionPack().isFooter())
            found = p;
    }
    if (!found) {
        // An offset of 0 counts as not given.
        if (Partition* header = headerPartition(); header && header->partitionPack().footerPartition() != 0) {
            const std::uint64_t at = base + header->partitionPack().footerPartition();
            if (at < source_.size()) {
                Partition* p = TryPartitionAt(at);
                if (p && p->partitionPack().isFooter())
                    found = p;
            }
        }
    }
    if (!found && headerPartition())
        found = SearchFooterBackwards();
    footer_ = found;
    return found;
}

Partition* Reader::ScanForLastPartition()
{
    Partition* last = headerPartition();
    if (!last)
        return nullptr;
    KLV::Reader klv(source_);
    std::uint64_t at = last->packEndOffset();
    while (at < source_.size()) {
        // Needed each round, because partitionAt may have moved the source.
        source_.seek(at);
        std::uint64_t counter = 0;
        // A prefetch limit of 0 leaves non-empty values unread, so the scan jumps over essence by
        // its lengths.
        auto packet = klv.nextKLV(counter, 0);
        if (!packet)
            break;
        if (Packs::IsPartitionPackKey(packet->key()))
            last = partitionAt(packet->offset());
        at = packet->endOffset();
    }
    return last;
}

Partition* Reader::lastPartition()
{
    if (Partition* footer = footerPartition())
        return footer;
    if (!headerPartition())
        return nullptr;
    if (loadRIP() && !rip_->entries().empty()) {
        // Takes the maximum rather than the last entry, so the order of the entries does not
        // matter.
        std::uint64_t highest = 0;
        for (const auto& e : rip_->entries())
            highest = std::max(highest, e.byteOffset);
        if (Partition* p = TryPartitionAt(runIn() + highest))
            return p;
    }
    return ScanForLastPartition();
}

Partition* Reader::previousPartition(const Partition& partition)
{
    Partition* header = headerPartition();
    if (!header || partition.partitionAbsoluteOffset() <= header->partitionAbsoluteOffset())
        return nullptr;
    // With a run-in of 100 and a stored offset of 5000, the previous pack is sought at file offset
    // 5100.
    const std::uint64_t previous = runIn() + partition.partitionPack().previousPartition();
    // Each step must go strictly backwards; a pack naming itself or a later one could keep the
    // loops over this method running forever.
    if (previous >= partition.partitionAbsoluteOffset())
        throw BaseException("partition at " + Hex(partition.partitionAbsoluteOffset()) +
                            " names " + Hex(previous) + " as its previous partition, which is not before it");
    return partitionAt(previous);
}

std::vector<Partition*> Reader::partitions()
{
    std::vector<Partition*> result;
    // The links lead backwards, so the chain is collected from the end and then reversed into file
    // order.
    for (Partition* p = lastPartition(); p; p = previousPartition(*p))
        result.push_back(p);
    std::reverse(result.begin(), result.end());
    return result;
}

// Walks the whole chain before testing, so a broken link throws even when the header partition
// would have qualified.
Partition* Reader::firstPartitionWithFinalMetadata()
{
    for (Partition* p : partitions())
        if (p->hasFinalMetadata())
            return p;
    return nullptr;
}

// Stops at the first match from the end, without following the links before it.
Partition* Reader::backwardFirstPartitionWithFinalMetadata()
{
    for (Partition* p = lastPartition(); p; p = previousPartition(*p))
        if (p->hasFinalMetadata())
            return p;
    return nullptr;
}

} // namespace MXF::SDK::MXFIO
