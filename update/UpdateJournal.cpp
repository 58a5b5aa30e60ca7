/*
 * Keeps the undo record for an in-place write of a media file. BuildJournal reads the old bytes
 * before the write plan runs and simulates the plan to collect the digests each block may pass
 * through. JournalRecord streams the result, closed by a length and a SHA-256 digest, and
 * DecodeJournal checks and parses it again. MediaHoldsUpdate then tells a finished update by the
 * last digests, MediaStrayedFrom finds content that is neither old nor planned, and RollBackMedia
 * restores the old bytes. AccumulateBackup carries a backup's first state forward over a further
 * plan.
 */
#include "update/UpdateJournal.hpp"

#include "sdk/xmp/XMP_Error.hpp"
#include "update/LittleEndianRecord.hpp"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstring>
#include <limits>

namespace XMP_PLUGIN {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'M', 'X', 'F', 'X', 'M', 'P', 'U', 'J'};
constexpr std::uint16_t kVersion = 2;
constexpr std::uint16_t kSidecarChanges = 0x0001;
constexpr std::uint16_t kOldSidecarPresent = 0x0002;
// DecodeJournal refuses a record with a bit outside this mask, so a new flag has to be added here
// before it can be read back.
constexpr std::uint16_t kKnownFlags = kSidecarChanges | kOldSidecarPresent;
// The fixed fields that produce() writes ahead of the names: 16 bytes of magic, version, flags and
// range count, 24 of sizes, 8 of kind, block size and name lengths, 24 of sidecar length and file
// identity, 32 of digest. size() and DecodeJournal both count on this sum, so it has to change
// with the fields.
constexpr std::size_t kHeaderSize = 104;
// An offset and a length of old bytes, 8 bytes each.
constexpr std::size_t kRangeHeaderSize = 16;
constexpr std::size_t kDigestSize = sizeof(Sha256Digest);
constexpr std::size_t kTrailerSize = 8 + kDigestSize; // whole length, digest of the rest
// A block's contents on the way: its writes, seldom more than two.
constexpr std::size_t kMaxBlockStates = 255;

using JournalReader = LittleEndianReader<JournalRefused>;

// Half-open: `end` is the first byte after the interval.
struct Interval {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// The intervals, ascending, those that overlap or touch made one.
std::vector<Interval> Merged(std::vector<Interval> intervals)
{
    // With the begins in order, an interval can only overlap or touch the last merged one, so one
    // pass is enough.
    std::sort(intervals.begin(), intervals.end(), [](const Interval& a, const Interval& b) { return a.begin < b.begin; });
    std::vector<Interval> merged;
    for (const Interval& i : intervals) {
        // The `<=` joins neighbours too: [0, 10) and [10, 20) become [0, 20). The maximum below is
        // needed because a later interval may lie wholly inside the last one, as [10, 20) does in
        // [0, 100).
        if (!merged.empty() && i.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, i.end);
        else
            merged.push_back(i);
    }
    return merged;
}

// The byte ranges below `limit` that the plan overwrites or cuts away, merged and ascending.
std::vector<Interval> TouchedBelow(const WritePlan& plan, std::uint64_t limit)
{
    std::vector<Interval> touched;
    for (const Patch& patch : plan.patches) {
        if (patch.offset >= limit || patch.bytes.empty())
            continue;
        // A patch that crosses the limit is clipped: with a limit of 1000, 20 bytes at 990 give
        // [990, 1000). The 10 bytes beyond belong to the grown tail, which has no old content to
        // save.
        touched.push_back({patch.offset, std::min<std::uint64_t>(limit, patch.offset + patch.bytes.size())});
    }
    if (plan.truncateTo && *plan.truncateTo < limit)
        touched.push_back({*plan.truncateTo, limit});
    return Merged(std::move(touched));
}

std::vector<std::uint8_t> ReadAt(CommitFile& file, std::uint64_t offset, std::uint64_t length)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    // AccumulateBackup asks for zero bytes at offsets that may lie past the end of the file; such
    // a request never reaches it.
    if (length != 0)
        file.read(offset, bytes);
    return bytes;
}

// Positions within the old bytes handed to ChangedRuns, not in the file; BuildJournal adds the
// start of the interval to get file offsets.
struct Run {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Unchanged bytes shorter than this between two changes stay inside one range: a range of its
// own costs 20 bytes of journal.
constexpr std::size_t kUnchangedGap = 32;

// The runs of the old bytes [begin, begin + old.size()) that some write of the plan changes, or
// that the new size cuts away. A byte a write sets to another value counts even when a later
// write puts the old one back (a pack marked open, then closed again): a crash may come between.
std::vector<Run> ChangedRuns(const WritePlan& plan, std::uint64_t begin, std::span<const std::uint8_t> old,
                             std::uint64_t newSize)
{
    std::vector<bool> changed(old.size(), false);
    const std::uint64_t end = begin + old.size();
    // Each patch is compared with the old bytes, not with what earlier patches left, and a flag
    // once set is not cleared. A patch outside the span gives from >= to, and its loop does not
    // run.
    for (const Patch& patch : plan.patches) {
        const std::uint64_t from = std::max(begin, patch.offset);
        const std::uint64_t to = std::min(end, patch.offset + patch.bytes.size());
        for (std::uint64_t at = from; at < to; ++at)
            if (patch.bytes[static_cast<std::size_t>(at - patch.offset)] != old[static_cast<std::size_t>(at - begin)])
                changed[static_cast<std::size_t>(at - begin)] = true;
    }
    for (std::uint64_t at = std::max(begin, newSize); at < end; ++at)
        changed[static_cast<std::size_t>(at - begin)] = true;
    std::vector<Run> runs;
    for (std::size_t k = 0; k < old.size(); ++k) {
        if (!changed[k])
            continue;
        // `end` is exclusive, so the difference is the number of unchanged bytes between. After a
        // change at 10 the run ends at 11: a change at 42 leaves 31 bytes between and extends the
        // run to [10, 43), while one at 43 leaves 32 and starts a new run.
        if (!runs.empty() && k - runs.back().end < kUnchangedGap)
            runs.back().end = k + 1;
        else
            runs.push_back({k, k + 1});
    }
    return runs;
}

struct Block {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
};

// [begin, end) cut at the multiples of `size` in the file.
std::vector<Block> BlocksOf(std::uint64_t begin, std::uint64_t end, std::uint64_t size)
{
    std::vector<Block> blocks;
    for (std::uint64_t at = begin; at < end;) {
        // The cuts follow the file's own grid, not the start of the range, so the first and last
        // block may be partial. For [700, 1500) and a size of 512 the blocks are [700, 1024) and
        // [1024, 1500).
        const std::uint64_t next = std::min(end, (at / size + 1) * size);
        blocks.push_back({at, next});
        at = next;
    }
    return blocks;
}

std::uint64_t BlockCount(std::uint64_t begin, std::uint64_t end, std::uint64_t size)
{
    // The number of blocks BlocksOf would return, without building them: [700, 1500) at 512 gives
    // 1499 / 512 - 700 / 512 + 1 = 2 - 1 + 1 = 2. Using end - 1 keeps an end on a boundary from
    // counting the block after it.
    return begin >= end ? 0 : (end - 1) / size - begin / size + 1;
}

// Every content the plan's writes give each block of [begin, begin + content.size()) on their
// way, starting from `content` (what is there before), and last the final one, cut to the new
// size. A crash leaves each block at one of these, or at its old content.
std::vector<std::vector<Sha256Digest>> BlockStates(const WritePlan& plan, std::uint64_t begin,
                                                   std::vector<std::uint8_t> content, std::uint64_t newSize,
                                                   std::uint64_t blockSize)
{
    const std::uint64_t end = begin + content.size();
    const std::vector<Block> blocks = BlocksOf(begin, end, blockSize);
    // A block's bytes up to `limit`; a block that starts at or past the limit gives an empty span.
    // MediaHoldsUpdate cuts its reads in the same way, so that both hash the same bytes.
    const auto piece = [&](const Block& b, std::uint64_t limit) {
        const std::uint64_t to = std::max(b.from, std::min(b.to, limit));
        return std::span<const std::uint8_t>(content).subspan(static_cast<std::size_t>(b.from - begin),
                                                              static_cast<std::size_t>(to - b.from));
    };
    // The digest each block has at this point of the simulation. It starts with the content before
    // the plan, which is not itself put among the states.
    std::vector<Sha256Digest> now;
    now.reserve(blocks.size());
    for (const Block& b : blocks)
        now.push_back(Sha256(piece(b, end)));
    std::vector<std::vector<Sha256Digest>> states(blocks.size());
    const auto note = [&](std::size_t k, const Sha256Digest& d) {
        // A write that leaves the block's bytes as they were adds no state, so no two neighbouring
        // states are equal.
        if (d == now[k])
            return;
        now[k] = d;
        // The record stores the number of states in one byte, so a 256th could not be written
        // down.
        if (states[k].size() == kMaxBlockStates)
            throw XMP_Error(kXMPErr_InternalFailure, "a store writes one block of the file too many times for its journal");
        states[k].push_back(d);
    };
    // The index counts from the block that holds `begin`: with begin 700 and a size of 512, offset
    // 1100 gives 2 - 1 = 1, the second block.
    const auto blockOf = [&](std::uint64_t at) { return static_cast<std::size_t>(at / blockSize - begin / blockSize); };
    for (const Patch& patch : plan.patches) {
        const std::uint64_t from = std::max(begin, patch.offset);
        const std::uint64_t to = std::min(end, patch.offset + patch.bytes.size());
        // Past this test to - from is positive, which the copy's length and the to - 1 below
        // depend on, as the numbers are unsigned.
        if (from >= to)
            continue;
        // The patches are laid over one another in plan order, so where two overlap the content
        // between them is hashed as well. Another order would record states the file never passes
        // through.
        std::memcpy(content.data() + (from - begin), patch.bytes.data() + (from - patch.offset), to - from);
        for (std::size_t k = blockOf(from); k <= blockOf(to - 1); ++k)
            note(k, Sha256(piece(blocks[k], end)));
    }
    // The cut is taken as the last step, after the patches. Blocks wholly past the new size end
    // with the digest of no bytes.
    if (newSize < end)
        for (std::size_t k = blockOf(std::max(begin, newSize)); k < blocks.size(); ++k)
            note(k, Sha256(piece(blocks[k], newSize)));
    // A block whose content never changed has no state yet and gets its present digest. Each block
    // thus has at least one state, and the last is the final content: MediaHoldsUpdate reads
    // back() without asking, and DecodeJournal refuses a count of 0.
    for (std::size_t k = 0; k < blocks.size(); ++k)
        if (states[k].empty() || states[k].back() != now[k])
            states[k].push_back(now[k]);
    return states;
}

std::uint64_t RangeBegin(const UpdateJournal& journal, const JournalRange& range)
{
    // kTailRange is a mark rather than a position: such a range stands for [oldSize, newSize), the
    // part the update adds to the file.
    return range.offset == kTailRange ? journal.oldSize : range.offset;
}

std::uint64_t RangeEnd(const UpdateJournal& journal, const JournalRange& range)
{
    return range.offset == kTailRange ? journal.newSize : range.offset + range.oldBytes.size();
}

// True for an empty span as well, so in MediaStrayedFrom a tail the file has not grown into yet
// counts as old.
bool AllZero(std::span<const std::uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

} // namespace

std::string JournalPathFor(std::string_view mediaPath)
{
    // The suffix follows the whole path, extension included, so two media files in one directory
    // that differ only in extension get different journals.
    return std::string(mediaPath) + std::string(kJournalSuffix);
}

std::string BackupPathFor(std::string_view mediaPath)
{
    return std::string(mediaPath) + std::string(kBackupSuffix);
}

std::string SidecarPathFor(std::string_view mediaPath)
{
    return std::string(mediaPath) + std::string(kSidecarSuffix);
}

std::string JournalTempPathFor(std::string_view mediaPath)
{
    return JournalPathFor(mediaPath) + "-new";
}

std::string SidecarTempPathFor(std::string_view mediaPath)
{
    return SidecarPathFor(mediaPath) + ".mxfxmp-new";
}

std::string_view FileNameOf(std::string_view path)
{
    // A path without a separator comes back whole, and one that ends in a separator gives an empty
    // name. The result is a view into `path` and must not outlive its characters.
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

namespace {
// Differs from the journal's magic in its last two bytes, so neither decoder takes the other's
// record for its own.
constexpr std::array<std::uint8_t, 8> kMarkerMagic = {'M', 'X', 'F', 'X', 'M', 'P', 'J', 'M'};
constexpr std::uint16_t kMarkerVersion = 1;
} // namespace

// Thirty bytes precede the path: 8 of magic, 2 of version, 2 of kind, 16 of file identity and 2 of
// path length. DecodeStoreMarker reads the fields in this same order.
std::string EncodeStoreMarker(const StoreMarker& marker)
{
    LittleEndianWriter out;
    out.put(std::span<const std::uint8_t>(kMarkerMagic));
    out.put(kMarkerVersion);
    out.put(static_cast<std::uint16_t>(marker.journal.kind));
    out.put(marker.journal.volume);
    out.put(marker.journal.index);
    out.put(static_cast<std::uint16_t>(marker.journalPath.size()));
    out.put(marker.journalPath);
    return std::string(out.bytes.begin(), out.bytes.end());
}

StoreMarker DecodeStoreMarker(std::string_view value)
{
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(value.data()), value.size());
    if (bytes.size() < kMarkerMagic.size() || !std::equal(kMarkerMagic.begin(), kMarkerMagic.end(), bytes.begin()))
        throw JournalRefused("the file carries a marker of a store that is not one of mxfxmp's");
    JournalReader in(bytes.subspan(kMarkerMagic.size()));
    StoreMarker marker;
    std::uint16_t version = 0;
    try {
        version = in.get<std::uint16_t>();
        marker.journal.kind = static_cast<Host_IO::FileIdentity::Kind>(in.get<std::uint16_t>());
        marker.journal.volume = in.get<std::uint64_t>();
        marker.journal.index = in.get<std::uint64_t>();
        marker.journalPath = in.text(in.get<std::uint16_t>());
    } catch (const JournalRefused&) {
        // Version 0 stands for a value that ended too early, so that it is refused below as
        // damaged and not as another version's.
        version = 0;
    }
    if (version != kMarkerVersion && version != 0)
        throw JournalRefused("the file carries a marker of a store by another version of mxfxmp");
    // The path has to fill the value exactly and hold no NUL, which would end the name early
    // wherever it is passed on as a C string.
    if (version == 0 || in.left() != 0 || marker.journalPath.empty() || marker.journalPath.find('\0') != std::string::npos)
        throw JournalRefused("the file carries a marker of a store that is damaged");
    return marker;
}

Sha256Digest JournalDigest(std::span<const std::uint8_t> bytes)
{
    return Sha256(bytes);
}

namespace {

// A record's bytes on their way to a sink: small fields gathered, large runs passed on as they
// are, every byte but the digest at the end hashed as it goes.
class RecordOut {
public:
    // The sink is kept by reference and has to outlive this object.
    explicit RecordOut(const ByteSink& sink) : sink_(sink) {}
    template <std::integral T> void put(T value)
    {
        small_.put(value);
        flushWhenFull();
    }
    void put(const Sha256Digest& digest)
    {
        small_.put(digest);
        flushWhenFull();
    }
    void put(std::string_view text)
    {
        small_.put(text);
        flushWhenFull();
    }
    // A run of any length, not copied.
    void run(std::span<const std::uint8_t> bytes)
    {
        // Pieces under 64 KiB are copied into the buffer to spare the sink many small calls;
        // larger ones skip the copy.
        if (bytes.size() < kGathered) {
            small_.put(bytes);
            flushWhenFull();
            return;
        }
        // The gathered fields go first, or the run would overtake them in the record.
        flush();
        pass(bytes);
    }
    void flush()
    {
        if (small_.bytes.empty())
            return;
        pass(small_.bytes);
        small_.bytes.clear();
    }
    // Includes the bytes still gathered, so it is the position in the record whether or not they
    // have reached the sink. produce() measures the sidecar and the whole length with it.
    std::uint64_t count() const { return count_ + small_.bytes.size(); }
    // The digest of everything so far, which follows it unhashed.
    void seal()
    {
        // The hash has to take in the gathered bytes before it is finished. The digest then goes
        // straight to the sink, past pass(), and nothing may be put after it.
        flush();
        const Sha256Digest digest = hash_.finish();
        sink_(digest);
        count_ += digest.size();
    }

private:
    static constexpr std::size_t kGathered = 64 * 1024;
    void flushWhenFull()
    {
        if (small_.bytes.size() >= kGathered)
            flush();
    }
    void pass(std::span<const std::uint8_t> bytes)
    {
        hash_.update(bytes);
        sink_(bytes);
        count_ += bytes.size();
    }

    const ByteSink& sink_;
    LittleEndianWriter small_;
    Sha256Hash hash_;
    std::uint64_t count_ = 0;
};

} // namespace

JournalRecord::JournalRecord(const UpdateJournal& journal, ByteSource* oldSidecar)
    : journal_(journal), oldSidecar_(oldSidecar)
{
    // A source given by the caller takes precedence over the text in the journal. Otherwise that
    // text is wrapped in heldSidecar_ and oldSidecar_ points into this very object, so the pointer
    // holds only while the object stays where it is.
    if (!oldSidecar_ && journal_.oldSidecar) {
        heldSidecar_.emplace(std::string_view(*journal_.oldSidecar));
        oldSidecar_ = &*heldSidecar_;
    }
    // Taken once, as the length goes into the header before the content is read; produce() holds
    // the source to it.
    oldSidecarSize_ = oldSidecar_ ? oldSidecar_->size() : 0;
}

std::uint64_t JournalRecord::size()
{
    // Names of 8 and 20 bytes, no sidecar, and one range of 100 old bytes in a single block with
    // one state make 104 + 28 + 40 + 16 + 100 + 33 = 321 bytes.
    std::uint64_t length = kHeaderSize + journal_.mediaName.size() + journal_.sidecarTempName.size() + kTrailerSize +
                           oldSidecarSize_;
    for (const JournalRange& range : journal_.ranges) {
        length += kRangeHeaderSize + range.oldBytes.size();
        for (const std::vector<Sha256Digest>& states : range.blockStates) length += 1 + states.size() * kDigestSize;
    }
    return length;
}

void JournalRecord::produce(const ByteSink& sink)
{
    const UpdateJournal& journal = journal_;
    RecordOut out(sink);
    out.run(std::span<const std::uint8_t>(kMagic));
    out.put(kVersion);
    std::uint16_t flags = 0;
    if (journal.sidecarChanges)
        flags |= kSidecarChanges;
    // An empty old sidecar sets this flag too. The flag alone tells it from no sidecar, since the
    // stored length is 0 in both cases.
    if (oldSidecar_)
        flags |= kOldSidecarPresent;
    out.put(flags);
    out.put(static_cast<std::uint32_t>(journal.ranges.size()));
    out.put(journal.oldSize);
    out.put(journal.newSize);
    out.put(journal.newSidecarSize);
    out.put(static_cast<std::uint16_t>(journal.media.kind));
    out.put(static_cast<std::uint16_t>(journal.blockSize));
    out.put(static_cast<std::uint16_t>(journal.mediaName.size()));
    out.put(static_cast<std::uint16_t>(journal.sidecarTempName.size()));
    out.put(oldSidecarSize_);
    out.put(journal.media.volume);
    out.put(journal.media.index);
    out.put(journal.newSidecarDigest);
    out.put(journal.mediaName);
    out.put(journal.sidecarTempName);
    if (oldSidecar_) {
        const std::uint64_t before = out.count();
        oldSidecar_->produce([&](std::span<const std::uint8_t> piece) { out.run(piece); });
        // The header already promised oldSidecarSize_ bytes, and any other number would shift all
        // that follows. The throw leaves the sink with a record that has no trailer, which the
        // caller must not use.
        if (out.count() - before != oldSidecarSize_)
            throw XMP_Error(kXMPErr_ExternalFailure, "the sidecar changed size while its journal was written");
    }
    for (const JournalRange& range : journal.ranges) {
        out.put(range.offset);
        out.put(static_cast<std::uint64_t>(range.oldBytes.size()));
        out.run(range.oldBytes);
        for (const std::vector<Sha256Digest>& states : range.blockStates) {
            // Fits in a byte because BlockStates stops at 255 states.
            out.put(static_cast<std::uint8_t>(states.size()));
            for (const Sha256Digest& d : states)
                out.put(d);
        }
    }
    // The count is taken before this field is put, so the whole trailer of 8 + 32 bytes is added:
    // 281 bytes so far give a stored length of 321.
    out.put(static_cast<std::uint64_t>(out.count() + kTrailerSize));
    out.seal();
}

std::vector<std::uint8_t> EncodeJournal(const UpdateJournal& journal)
{
    JournalRecord record(journal);
    std::vector<std::uint8_t> bytes;
    // Room for the whole record at once: it holds the old sidecar, which may be large, and growing
    // by doubling would hold it up to three times over.
    bytes.reserve(static_cast<std::size_t>(record.size()));
    record.produce([&](std::span<const std::uint8_t> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); });
    return bytes;
}

UpdateJournal DecodeJournal(std::span<const std::uint8_t> bytes)
{
    // The extra 2 bytes make sure the version can be read. Magic and version are judged before the
    // checksum, so that a foreign or differently versioned record is refused as what it is and not
    // as damaged.
    if (bytes.size() < kMagic.size() + 2 || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        throw JournalRefused("it is not an mxfxmp journal");
    JournalReader header(bytes.subspan(kMagic.size()));
    const auto version = header.get<std::uint16_t>();
    if (version != kVersion)
        throw JournalRefused("it was written by another version of mxfxmp (format " + std::to_string(version) +
                             ", this one reads format " + std::to_string(kVersion) + ")");
    if (bytes.size() < kHeaderSize + kTrailerSize)
        throw JournalRefused("it is damaged (it is cut short)");

    // The digest covers everything before it, the length field of the trailer included.
    const auto body = bytes.first(bytes.size() - kDigestSize);
    JournalReader trailer(bytes.last(kTrailerSize));
    const auto wholeLength = trailer.get<std::uint64_t>();
    const Sha256Digest digest = trailer.digest();
    if (wholeLength != bytes.size() || digest != Sha256(body))
        throw JournalRefused("it is damaged (its checksum does not match)");

    UpdateJournal journal;
    const auto flags = header.get<std::uint16_t>();
    if ((flags & ~kKnownFlags) != 0)
        throw JournalRefused("it uses features this version of mxfxmp does not know");
    journal.sidecarChanges = (flags & kSidecarChanges) != 0;
    const auto rangeCount = header.get<std::uint32_t>();
    journal.oldSize = header.get<std::uint64_t>();
    journal.newSize = header.get<std::uint64_t>();
    journal.newSidecarSize = header.get<std::uint64_t>();
    const auto kind = header.get<std::uint16_t>();
    if (kind != static_cast<std::uint16_t>(Host_IO::FileIdentity::Kind::Posix) &&
        kind != static_cast<std::uint16_t>(Host_IO::FileIdentity::Kind::Windows))
        throw JournalRefused("it uses features this version of mxfxmp does not know (a file identity of kind " +
                             std::to_string(kind) + ")");
    journal.media.kind = static_cast<Host_IO::FileIdentity::Kind>(kind);
    journal.blockSize = header.get<std::uint16_t>();
    // A power of two has no bit in common with its predecessor: 512 & 511 is 0, while 768 & 767 is
    // 512 and is refused. The lower bound also keeps 0 from the divisions in BlockCount and
    // BlocksOf.
    if (journal.blockSize < 64 || journal.blockSize > 4096 || (journal.blockSize & (journal.blockSize - 1)) != 0)
        throw JournalRefused("it is damaged (a block size of " + std::to_string(journal.blockSize) + " bytes)");
    const auto nameLength = header.get<std::uint16_t>();
    const auto tempLength = header.get<std::uint16_t>();
    const auto oldSidecarLength = header.get<std::uint64_t>();
    journal.media.volume = header.get<std::uint64_t>();
    journal.media.index = header.get<std::uint64_t>();
    journal.newSidecarDigest = header.digest();

    JournalReader rest(bytes.subspan(kHeaderSize, bytes.size() - kHeaderSize - kTrailerSize));
    journal.mediaName = rest.text(nameLength);
    journal.sidecarTempName = rest.text(tempLength);
    if ((flags & kOldSidecarPresent) != 0)
        journal.oldSidecar = rest.text(oldSidecarLength);
    else if (oldSidecarLength != 0)
        throw JournalRefused("it is damaged (a sidecar length without a sidecar)");
    // Each range takes at least its 16-byte header, so a larger count cannot be true.
    if (rangeCount > rest.left() / kRangeHeaderSize)
        throw JournalRefused("it is damaged (more ranges than bytes)");
    std::uint64_t lastEnd = 0;
    for (std::uint32_t i = 0; i < rangeCount; ++i) {
        JournalRange range;
        range.offset = rest.get<std::uint64_t>();
        const auto length = rest.get<std::uint64_t>();
        std::uint64_t begin = range.offset;
        std::uint64_t end = 0;
        if (range.offset == kTailRange) {
            // A tail has no old bytes, comes last and exists only when the file grows. As it has
            // to be the last range, there can be only one.
            if (length != 0 || i + 1 != rangeCount || journal.newSize <= journal.oldSize)
                throw JournalRefused("it is damaged (a misplaced tail record)");
            begin = journal.oldSize;
            end = journal.newSize;
        } else if (length == 0 || range.offset < lastEnd || length > journal.oldSize ||
                   range.offset > journal.oldSize - length) {
            // The ranges have to ascend without overlap, though they may touch. The length is
            // compared with the old size first, so the subtraction cannot wrap: with an old size
            // of 1000 and a length of 100 the offset may be 900 at most.
            throw JournalRefused("it is damaged (its byte ranges overlap or lie outside the file)");
        } else {
            end = lastEnd = range.offset + length;
        }
        const auto old = rest.take(range.offset == kTailRange ? 0 : length);
        range.oldBytes.assign(old.begin(), old.end());
        const std::uint64_t blocks = BlockCount(begin, end, journal.blockSize);
        // Each block needs a count byte and at least one digest, 33 bytes in all. Testing this
        // before the resize keeps a huge tail size from asking for memory the record could never
        // fill.
        if (blocks > rest.left() / (1 + kDigestSize))
            throw JournalRefused("it is damaged (more blocks than bytes)");
        range.blockStates.resize(static_cast<std::size_t>(blocks));
        for (std::vector<Sha256Digest>& states : range.blockStates) {
            const auto count = rest.get<std::uint8_t>();
            // MediaHoldsUpdate takes the last state of each block, so there has to be one.
            if (count == 0)
                throw JournalRefused("it is damaged (a block without contents)");
            for (std::uint8_t k = 0; k < count; ++k)
                states.push_back(rest.digest());
        }
        journal.ranges.push_back(std::move(range));
    }
    if (rest.left() != 0)
        throw JournalRefused("it is damaged (bytes after its last range)");
    return journal;
}

std::uint64_t PlannedSize(const WritePlan& plan, std::uint64_t oldSize)
{
    // A truncation decides the size whatever the patches reach. Without one the file never
    // shrinks: 1000 old bytes and a patch of 20 at 990 give 1010.
    if (plan.truncateTo)
        return *plan.truncateTo;
    std::uint64_t size = oldSize;
    for (const Patch& patch : plan.patches)
        size = std::max<std::uint64_t>(size, patch.offset + patch.bytes.size());
    return size;
}

// Has to run before the plan touches the file, since the old bytes are read from it here. The
// sidecar fields keep their defaults and are left to the caller.
UpdateJournal BuildJournal(std::string_view mediaPath, CommitFile& media, const WritePlan& plan, JournalRanges kept)
{
    UpdateJournal journal;
    journal.media = media.identity();
    journal.mediaName = std::string(FileNameOf(mediaPath));
    journal.oldSize = media.size();
    journal.newSize = PlannedSize(plan, journal.oldSize);
    const auto add = [&](std::uint64_t begin, std::span<const std::uint8_t> old) {
        JournalRange range;
        range.offset = begin;
        range.oldBytes.assign(old.begin(), old.end());
        range.blockStates = BlockStates(plan, begin, range.oldBytes, journal.newSize, journal.blockSize);
        journal.ranges.push_back(std::move(range));
    };
    for (const Interval& i : TouchedBelow(plan, journal.oldSize)) {
        const std::vector<std::uint8_t> old = ReadAt(media, i.begin, i.end - i.begin);
        // Whole keeps each touched interval complete, even the bytes the plan writes back
        // unchanged; otherwise only the changed runs are kept.
        if (kept == JournalRanges::Whole) {
            add(i.begin, old);
            continue;
        }
        // Bytes no write of the plan changes need no undo, whatever a crash leaves of them.
        for (const Run& run : ChangedRuns(plan, i.begin, old, journal.newSize))
            add(i.begin + run.begin, std::span(old).subspan(run.begin, run.end - run.begin));
    }
    if (journal.newSize > journal.oldSize) {
        // The grown tail has no old bytes: it is zeros once its space is reserved.
        JournalRange tail;
        tail.offset = kTailRange;
        tail.blockStates = BlockStates(plan, journal.oldSize,
                                       std::vector<std::uint8_t>(static_cast<std::size_t>(journal.newSize - journal.oldSize), 0),
                                       journal.newSize, journal.blockSize);
        journal.ranges.push_back(std::move(tail));
    }
    return journal;
}

// The result undoes back to the state before the first store, not the one before this plan. The
// old size and old bytes therefore come from the backup where it has them, while the new size and
// block states start from the file as it stands, so this too has to run before the plan.
UpdateJournal AccumulateBackup(const UpdateJournal& backup, CommitFile& media, const WritePlan& plan)
{
    UpdateJournal merged;
    merged.media = backup.media;
    merged.mediaName = backup.mediaName;
    merged.blockSize = backup.blockSize;
    merged.oldSize = backup.oldSize;
    const std::uint64_t size = media.size();
    merged.newSize = PlannedSize(plan, size);
    // What [begin, end) holds now; zeros past the end of the file (what its space is reserved as).
    const auto now = [&](std::uint64_t begin, std::uint64_t end) {
        // For a file of 1000 bytes, [990, 1010) reads 10 bytes and adds 10 zeros; an interval that
        // starts past the end reads none and is all zeros.
        std::vector<std::uint8_t> bytes = ReadAt(media, begin, begin < size ? std::min(end, size) - begin : 0);
        bytes.resize(static_cast<std::size_t>(end - begin), 0);
        return bytes;
    };

    // The limit is the first state's size, not the present one: bytes that an earlier store
    // appended have no first content to restore.
    std::vector<Interval> known = TouchedBelow(plan, backup.oldSize);
    for (const JournalRange& range : backup.ranges)
        if (range.offset != kTailRange && !range.oldBytes.empty())
            known.push_back({range.offset, range.offset + range.oldBytes.size()});
    // Merging lets the plan's intervals and the backup's ranges overlap freely and still gives the
    // ascending, separate ranges that DecodeJournal demands.
    for (const Interval& i : Merged(std::move(known))) {
        JournalRange range;
        range.offset = i.begin;
        const std::vector<std::uint8_t> before = now(i.begin, i.end);
        // Where no range of the backup covers a byte, its present value is taken as the first one.
        // The loop below lays the backup's bytes over the rest.
        range.oldBytes = before;
        // The first state's bytes where an earlier store changed them.
        for (const JournalRange& kept : backup.ranges) {
            if (kept.offset == kTailRange)
                continue;
            const std::uint64_t from = std::max(i.begin, kept.offset);
            const std::uint64_t to = std::min(i.end, kept.offset + kept.oldBytes.size());
            if (from < to)
                std::memcpy(range.oldBytes.data() + (from - i.begin), kept.oldBytes.data() + (from - kept.offset), to - from);
        }
        // The simulation starts from `before`, not from range.oldBytes, because the plan's writes
        // land on the present content. A range the plan leaves alone gets one state per block, the
        // present one.
        range.blockStates = BlockStates(plan, i.begin, before, merged.newSize, merged.blockSize);
        merged.ranges.push_back(std::move(range));
    }
    if (merged.newSize > merged.oldSize) {
        JournalRange tail;
        tail.offset = kTailRange;
        // Unlike in BuildJournal, the tail may already hold bytes from an earlier store, so it
        // starts from the present content and not from zeros.
        tail.blockStates = BlockStates(plan, merged.oldSize, now(merged.oldSize, merged.newSize), merged.newSize,
                                       merged.blockSize);
        merged.ranges.push_back(std::move(tail));
    }
    return merged;
}

// May be run again after an interruption, since it writes fixed old bytes at fixed offsets. The
// number returned counts bytes written back but not a change of size, so 0 does not mean the file
// was left as it was.
std::uint64_t RollBackMedia(const UpdateJournal& journal, CommitFile& media)
{
    const std::uint64_t size = media.size();
    std::uint64_t written = 0;
    for (const JournalRange& range : journal.ranges) {
        if (range.offset == kTailRange || range.oldBytes.empty())
            continue;
        // Bytes that are already the old ones are left alone: a roll-back of an update that
        // never got to the file writes nothing.
        if (range.offset + range.oldBytes.size() <= size &&
            ReadAt(media, range.offset, range.oldBytes.size()) == range.oldBytes)
            continue;
        // If the update had cut the file short, this write lies past its end and grows it again.
        media.write(range.offset, range.oldBytes);
        written += range.oldBytes.size();
    }
    // Comes after the writes and drops whatever tail the update added.
    if (media.size() != journal.oldSize)
        media.resize(journal.oldSize);
    // The sync covers both the bytes and the size, so the caller should give up the journal only
    // after this returns.
    media.sync();
    return written;
}

bool MediaHoldsUpdate(const UpdateJournal& journal, CommitFile& media)
{
    if (media.size() != journal.newSize)
        return false;
    for (const JournalRange& range : journal.ranges) {
        const std::vector<Block> blocks = BlocksOf(RangeBegin(journal, range), RangeEnd(journal, range), journal.blockSize);
        // Both lists are indexed together below, so a journal whose counts differ is taken as not
        // matching.
        if (blocks.size() != range.blockStates.size())
            return false;
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            // After a shrink only the part below the new size is read: with a new size of 600 the
            // block [512, 1024) yields 88 bytes, and [1024, 1536) yields none. These are the cuts
            // whose digests BlockStates stored last.
            const std::uint64_t to = std::max(blocks[k].from, std::min(blocks[k].to, journal.newSize));
            if (Sha256(ReadAt(media, blocks[k].from, to - blocks[k].from)) != range.blockStates[k].back())
                return false;
        }
    }
    return true;
}

std::optional<std::string> MediaStrayedFrom(const UpdateJournal& journal, CommitFile& media)
{
    const std::uint64_t size = media.size();
    // Sizes between the old and the new one pass, as a file may have been caught while growing.
    if (size < std::min(journal.oldSize, journal.newSize) || size > std::max(journal.oldSize, journal.newSize))
        return "the file's size (" + std::to_string(size) +
               " bytes) is neither the size before the update nor one it could have reached";
    // Each block is judged on its own, so a mixture of old, intermediate and final blocks passes.
    // Bytes outside the ranges are not looked at.
    for (const JournalRange& range : journal.ranges) {
        const std::uint64_t begin = RangeBegin(journal, range);
        const std::vector<Block> blocks = BlocksOf(begin, RangeEnd(journal, range), journal.blockSize);
        if (blocks.size() != range.blockStates.size())
            return std::string("its blocks do not match its ranges");
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            const Block& b = blocks[k];
            const std::uint64_t to = std::max(b.from, std::min(b.to, size));
            const std::vector<std::uint8_t> now = ReadAt(media, b.from, to - b.from);
            // In the tail, zeros or missing bytes count as not yet written. Elsewhere the block
            // has to be there in full: without to == b.to, a block cut short would pass by
            // matching the beginning of its old bytes, and an empty one would match anything.
            const bool old = range.offset == kTailRange
                                 ? AllZero(now)
                                 : to == b.to && std::equal(now.begin(), now.end(),
                                                            range.oldBytes.begin() + static_cast<std::ptrdiff_t>(b.from - begin));
            if (old)
                continue;
            const Sha256Digest d = Sha256(now);
            // Any recorded state will do here, not just the last, because the update may have
            // stopped between two writes to the same block.
            if (std::find(range.blockStates[k].begin(), range.blockStates[k].end(), d) == range.blockStates[k].end())
                return "the file's bytes at offset " + std::to_string(b.from) +
                       " are neither those before the update nor any it wrote";
        }
    }
    return std::nullopt;
}

} // namespace XMP_PLUGIN
