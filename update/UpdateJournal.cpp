#include "update/UpdateJournal.hpp"

#include "sdk/mxf_binaryloader/BinaryFormat.hpp"
#include "sdk/xmp/XMP_Error.hpp"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstring>
#include <limits>

namespace XMP_PLUGIN {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'M', 'X', 'F', 'X', 'M', 'P', 'U', 'J'};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kSidecarChanges = 0x0001;
constexpr std::uint16_t kOldSidecarPresent = 0x0002;
constexpr std::uint16_t kKnownFlags = kSidecarChanges | kOldSidecarPresent;
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kRangeHeaderSize = 20;
constexpr std::size_t kTrailerSize = 12; // whole length, checksum

class LittleEndianWriter {
public:
    template <std::integral T> void put(T value)
    {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
    }
    void put(std::span<const std::uint8_t> data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
    void put(std::string_view text) { put(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())); }
    std::vector<std::uint8_t> bytes;
};

// Every read is checked against what is left, so a lying length cannot reach past the record.
class LittleEndianReader {
public:
    explicit LittleEndianReader(std::span<const std::uint8_t> bytes) : rest_(bytes) {}
    template <std::integral T> T get()
    {
        const auto raw = take(sizeof(T));
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<std::uint64_t>(raw[i]) << (8 * i);
        return static_cast<T>(value);
    }
    std::span<const std::uint8_t> take(std::uint64_t count)
    {
        if (count > rest_.size())
            throw JournalRefused("it is damaged (a length runs past its end)");
        const auto part = rest_.first(static_cast<std::size_t>(count));
        rest_ = rest_.subspan(static_cast<std::size_t>(count));
        return part;
    }
    std::string text(std::uint64_t count)
    {
        const auto raw = take(count);
        return std::string(reinterpret_cast<const char*>(raw.data()), raw.size());
    }
    std::size_t left() const { return rest_.size(); }

private:
    std::span<const std::uint8_t> rest_;
};

struct Interval {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// The byte ranges below `limit` that the plan overwrites or cuts away, merged and ascending.
std::vector<Interval> TouchedBelow(const WritePlan& plan, std::uint64_t limit)
{
    std::vector<Interval> touched;
    for (const Patch& patch : plan.patches) {
        if (patch.offset >= limit || patch.bytes.empty())
            continue;
        touched.push_back({patch.offset, std::min<std::uint64_t>(limit, patch.offset + patch.bytes.size())});
    }
    if (plan.truncateTo && *plan.truncateTo < limit)
        touched.push_back({*plan.truncateTo, limit});
    std::sort(touched.begin(), touched.end(), [](const Interval& a, const Interval& b) { return a.begin < b.begin; });
    std::vector<Interval> merged;
    for (const Interval& i : touched) {
        if (!merged.empty() && i.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, i.end);
        else
            merged.push_back(i);
    }
    return merged;
}

// What [begin, end) holds once the plan is applied over `base` (the bytes there before), cut
// to the new size.
std::vector<std::uint8_t> AfterImage(const WritePlan& plan, std::uint64_t begin, std::vector<std::uint8_t> base,
                                     std::uint64_t newSize)
{
    const std::uint64_t end = begin + base.size();
    for (const Patch& patch : plan.patches) {
        const std::uint64_t from = std::max(begin, patch.offset);
        const std::uint64_t to = std::min(end, patch.offset + patch.bytes.size());
        if (from >= to)
            continue;
        std::memcpy(base.data() + (from - begin), patch.bytes.data() + (from - patch.offset), to - from);
    }
    if (newSize < end)
        base.resize(newSize > begin ? static_cast<std::size_t>(newSize - begin) : 0);
    return base;
}

std::vector<std::uint8_t> ReadAt(CommitFile& file, std::uint64_t offset, std::uint64_t length)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    file.read(offset, bytes);
    return bytes;
}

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
        if (!runs.empty() && k - runs.back().end < kUnchangedGap)
            runs.back().end = k + 1;
        else
            runs.push_back({k, k + 1});
    }
    return runs;
}

// The checksum of the grown tail is kept as one more range without old bytes.
constexpr std::uint64_t kTailRange = std::numeric_limits<std::uint64_t>::max();

} // namespace

std::string JournalPathFor(std::string_view mediaPath)
{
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
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::uint32_t JournalChecksum(std::span<const std::uint8_t> bytes) noexcept
{
    return MXF::SDK::MetaMetadata::Loading::Format::crc32(bytes);
}

std::vector<std::uint8_t> EncodeJournal(const UpdateJournal& journal)
{
    LittleEndianWriter out;
    out.put(std::span<const std::uint8_t>(kMagic));
    out.put(kVersion);
    std::uint16_t flags = 0;
    if (journal.sidecarChanges)
        flags |= kSidecarChanges;
    if (journal.oldSidecar)
        flags |= kOldSidecarPresent;
    out.put(flags);
    out.put(static_cast<std::uint32_t>(journal.ranges.size()));
    out.put(journal.oldSize);
    out.put(journal.newSize);
    out.put(journal.newSidecarSize);
    out.put(journal.newSidecarChecksum);
    out.put(static_cast<std::uint16_t>(journal.mediaName.size()));
    out.put(static_cast<std::uint16_t>(journal.sidecarTempName.size()));
    out.put(static_cast<std::uint64_t>(journal.oldSidecar ? journal.oldSidecar->size() : 0));
    out.put(std::uint64_t{0}); // reserved
    out.put(journal.mediaName);
    out.put(journal.sidecarTempName);
    if (journal.oldSidecar)
        out.put(*journal.oldSidecar);
    for (const JournalRange& range : journal.ranges) {
        out.put(range.offset);
        out.put(static_cast<std::uint64_t>(range.oldBytes.size()));
        out.put(range.newChecksum);
        out.put(range.oldBytes);
    }
    out.put(static_cast<std::uint64_t>(out.bytes.size() + kTrailerSize));
    out.put(JournalChecksum(out.bytes));
    return std::move(out.bytes);
}

UpdateJournal DecodeJournal(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kHeaderSize + kTrailerSize || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        throw JournalRefused("it is not an mxfxmp journal");
    LittleEndianReader header(bytes.subspan(kMagic.size()));
    const auto version = header.get<std::uint16_t>();
    if (version != kVersion)
        throw JournalRefused("it was written by another version of mxfxmp (format " + std::to_string(version) + ")");

    const auto body = bytes.first(bytes.size() - 4);
    LittleEndianReader trailer(bytes.last(kTrailerSize));
    const auto wholeLength = trailer.get<std::uint64_t>();
    const auto checksum = trailer.get<std::uint32_t>();
    if (wholeLength != bytes.size() || checksum != JournalChecksum(body))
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
    journal.newSidecarChecksum = header.get<std::uint32_t>();
    const auto nameLength = header.get<std::uint16_t>();
    const auto tempLength = header.get<std::uint16_t>();
    const auto oldSidecarLength = header.get<std::uint64_t>();
    (void)header.get<std::uint64_t>(); // reserved

    LittleEndianReader rest(bytes.subspan(kHeaderSize, bytes.size() - kHeaderSize - kTrailerSize));
    journal.mediaName = rest.text(nameLength);
    journal.sidecarTempName = rest.text(tempLength);
    if ((flags & kOldSidecarPresent) != 0)
        journal.oldSidecar = rest.text(oldSidecarLength);
    else if (oldSidecarLength != 0)
        throw JournalRefused("it is damaged (a sidecar length without a sidecar)");
    if (rangeCount > rest.left() / kRangeHeaderSize)
        throw JournalRefused("it is damaged (more ranges than bytes)");
    std::uint64_t lastEnd = 0;
    for (std::uint32_t i = 0; i < rangeCount; ++i) {
        JournalRange range;
        range.offset = rest.get<std::uint64_t>();
        const auto length = rest.get<std::uint64_t>();
        range.newChecksum = rest.get<std::uint32_t>();
        const auto old = rest.take(range.offset == kTailRange ? 0 : length);
        range.oldBytes.assign(old.begin(), old.end());
        if (range.offset == kTailRange) {
            if (length != 0 || i + 1 != rangeCount)
                throw JournalRefused("it is damaged (a misplaced tail record)");
        } else if (range.offset < lastEnd || length > journal.oldSize || range.offset > journal.oldSize - length) {
            throw JournalRefused("it is damaged (its byte ranges overlap or lie outside the file)");
        } else {
            lastEnd = range.offset + length;
        }
        journal.ranges.push_back(std::move(range));
    }
    if (rest.left() != 0)
        throw JournalRefused("it is damaged (bytes after its last range)");
    return journal;
}

std::uint64_t PlannedSize(const WritePlan& plan, std::uint64_t oldSize)
{
    if (plan.truncateTo)
        return *plan.truncateTo;
    std::uint64_t size = oldSize;
    for (const Patch& patch : plan.patches)
        size = std::max<std::uint64_t>(size, patch.offset + patch.bytes.size());
    return size;
}

UpdateJournal BuildJournal(std::string_view mediaPath, CommitFile& media, const WritePlan& plan, JournalRanges kept)
{
    UpdateJournal journal;
    journal.mediaName = std::string(FileNameOf(mediaPath));
    journal.oldSize = media.size();
    journal.newSize = PlannedSize(plan, journal.oldSize);
    for (const Interval& i : TouchedBelow(plan, journal.oldSize)) {
        std::vector<std::uint8_t> old = ReadAt(media, i.begin, i.end - i.begin);
        const std::vector<std::uint8_t> after = AfterImage(plan, i.begin, old, journal.newSize);
        if (kept == JournalRanges::Whole) {
            journal.ranges.push_back({i.begin, std::move(old), JournalChecksum(after)});
            continue;
        }
        // Bytes no write of the plan changes need no undo, whatever a crash leaves of them.
        for (const Run& run : ChangedRuns(plan, i.begin, old, journal.newSize)) {
            const std::span<const std::uint8_t> was = std::span(old).subspan(run.begin, run.end - run.begin);
            const std::size_t to = std::min(run.end, after.size()); // the rest is cut away
            const std::size_t from = std::min(run.begin, to);
            journal.ranges.push_back({i.begin + run.begin, {was.begin(), was.end()},
                                      JournalChecksum(std::span(after).subspan(from, to - from))});
        }
    }
    if (journal.newSize > journal.oldSize) {
        // The grown tail has no old bytes; its checksum lets a restore check it too.
        const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(journal.newSize - journal.oldSize), 0);
        JournalRange tail;
        tail.offset = kTailRange;
        tail.newChecksum = JournalChecksum(AfterImage(plan, journal.oldSize, zeros, journal.newSize));
        journal.ranges.push_back(std::move(tail));
    }
    return journal;
}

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
        media.write(range.offset, range.oldBytes);
        written += range.oldBytes.size();
    }
    if (media.size() != journal.oldSize)
        media.resize(journal.oldSize);
    media.sync();
    return written;
}

bool MediaHoldsUpdate(const UpdateJournal& journal, CommitFile& media)
{
    if (media.size() != journal.newSize)
        return false;
    for (const JournalRange& range : journal.ranges) {
        const std::uint64_t begin = range.offset == kTailRange ? journal.oldSize : range.offset;
        const std::uint64_t end = range.offset == kTailRange ? journal.newSize
                                                             : std::min(journal.newSize, begin + range.oldBytes.size());
        const std::vector<std::uint8_t> now = begin < end ? ReadAt(media, begin, end - begin) : std::vector<std::uint8_t>{};
        if (JournalChecksum(now) != range.newChecksum)
            return false;
    }
    return true;
}

} // namespace XMP_PLUGIN
