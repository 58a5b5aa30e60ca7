/*
 * Builds, encodes and decodes the record that undoes backed-up stores of an S3 object.
 * NextObjectBackup folds one store into the backup found beside the object, EncodeObjectBackup
 * turns the result into bytes, and DecodeObjectBackup reverses that, raising ObjectBackupRefused
 * on bytes that break the format. StateOf then tells which recorded version an object is now.
 * Encoder and decoder each spell out the layout, so a change to the order or width of a field has
 * to be made in both, with kHeaderSize and kVersion kept in step.
 */
#include "update/ObjectBackup.hpp"

#include "update/ByteSource.hpp"
#include "update/LittleEndianRecord.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace XMP_PLUGIN {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'M', 'X', 'F', 'X', 'M', 'P', 'O', 'B'};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kOriginalSidecar = 0x0001;
constexpr std::uint16_t kPreviousSidecar = 0x0002;
constexpr std::uint16_t kStoredSidecar = 0x0004;
constexpr std::uint16_t kKnownFlags = kOriginalSidecar | kPreviousSidecar | kStoredSidecar;
// Magic 8, version 2, flags 2, range count 4, four 64-bit sizes 32, five 16-bit lengths 10 and
// padding 6 make 64 bytes; the two sidecar digests add 64.
constexpr std::size_t kHeaderSize = 128;
// The record's whole length, then a SHA-256 over all bytes ahead of the digest: 8 + 32 = 40.
constexpr std::size_t kTrailerSize = 8 + sizeof(Sha256Digest);
// Far beyond any object a store keeps (5 TiB today): offsets past it are not an object's.
constexpr std::uint64_t kOffsetLimit = 1ull << 50;

using BackupReader = LittleEndianReader<ObjectBackupRefused>;

// The cast would silently drop the high bits of a longer text, so 65535 bytes still pass and 65536
// raise.
std::uint16_t ShortLength(const std::string& text, const char* what)
{
    if (text.size() > std::numeric_limits<std::uint16_t>::max())
        throw ObjectBackupRefused(std::string("the ") + what + " is too long for a backup");
    return static_cast<std::uint16_t>(text.size());
}

// Bytes of the original object in [begin, end): none above its size.
std::uint64_t OldLength(std::uint64_t offset, std::uint64_t length, std::uint64_t originalSize)
{
    // With an original size of 1000, a range at 900 of length 200 has 100 old bytes and one at
    // 1000 has none. Testing the offset first keeps the subtraction from wrapping.
    return offset >= originalSize ? 0 : std::min(length, originalSize - offset);
}

bool Meets(const ByteSpan& a, std::uint64_t begin, std::uint64_t end)
{
    return a.begin < end && begin < a.end;
}

} // namespace

SidecarState SidecarStateOf(const std::optional<std::string>& content)
{
    // No sidecar gives present = false with a zero digest, so two absent ones compare equal; an
    // empty sidecar is present and differs from none.
    if (!content) return {};
    return SidecarState{true, Sha256(BytesOf(*content))};
}

std::vector<std::uint8_t> EncodeObjectBackup(const ObjectBackup& b)
{
    LittleEndianWriter out;
    out.put(std::span<const std::uint8_t>(kMagic));
    out.put(kVersion);
    const std::uint16_t flags = static_cast<std::uint16_t>((b.originalSidecar ? kOriginalSidecar : 0) |
                                                           (b.previousSidecar.present ? kPreviousSidecar : 0) |
                                                           (b.storedSidecar.present ? kStoredSidecar : 0));
    out.put(flags);
    out.put(static_cast<std::uint32_t>(b.ranges.size()));
    out.put(b.original.size);
    out.put(b.previous.size);
    out.put(b.stored.size);
    out.put(static_cast<std::uint64_t>(b.originalSidecar ? b.originalSidecar->size() : 0));
    out.put(ShortLength(b.bucket, "bucket name"));
    out.put(ShortLength(b.key, "key"));
    out.put(ShortLength(b.original.etag, "ETag"));
    out.put(ShortLength(b.previous.etag, "ETag"));
    out.put(ShortLength(b.stored.etag, "ETag"));
    for (int i = 0; i < 6; ++i) out.put(std::uint8_t{0});
    out.put(b.previousSidecar.present ? b.previousSidecar.digest : Sha256Digest{});
    out.put(b.storedSidecar.present ? b.storedSidecar.digest : Sha256Digest{});
    out.put(std::string_view(b.bucket));
    out.put(std::string_view(b.key));
    out.put(std::string_view(b.original.etag));
    out.put(std::string_view(b.previous.etag));
    out.put(std::string_view(b.stored.etag));
    if (b.originalSidecar) out.put(std::string_view(*b.originalSidecar));
    for (const ObjectBackupRange& r : b.ranges) {
        // The count of old bytes is not written: the decoder works it out from offset, length and
        // original size, so a mismatch here would shift everything read after it.
        if (r.oldBytes.size() != OldLength(r.offset, r.length, b.original.size))
            throw ObjectBackupRefused("a range's old bytes do not match its length");
        out.put(r.offset);
        out.put(r.length);
        out.put(std::span<const std::uint8_t>(r.oldBytes));
        out.put(r.stored);
    }
    // The length counts the trailer that is still to come, and the digest that follows covers this
    // length as well.
    out.put(static_cast<std::uint64_t>(out.bytes.size() + kTrailerSize));
    out.put(Sha256(out.bytes));
    return std::move(out.bytes);
}

ObjectBackup DecodeObjectBackup(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kHeaderSize + kTrailerSize || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        throw ObjectBackupRefused("it is not a backup of an object made by mxfxmp");
    BackupReader trailer(bytes.last(kTrailerSize));
    const auto length = trailer.get<std::uint64_t>();
    if (length != bytes.size()) throw ObjectBackupRefused("it is damaged (its length is not the one it records)");
    if (trailer.digest() != Sha256(bytes.first(bytes.size() - 32)))
        throw ObjectBackupRefused("it is damaged (its checksum does not hold)");

    // Magic and trailer are left out of this view, so no length in the body can reach into the
    // checksum, and nothing being left at the end means the body was used up exactly.
    BackupReader in(bytes.subspan(kMagic.size(), bytes.size() - kMagic.size() - kTrailerSize));
    if (const auto version = in.get<std::uint16_t>(); version != kVersion)
        throw ObjectBackupRefused("it is of format " + std::to_string(version) + ", which this version does not read");
    const auto flags = in.get<std::uint16_t>();
    if ((flags & ~kKnownFlags) != 0) throw ObjectBackupRefused("it is damaged (unknown flags)");
    const auto ranges = in.get<std::uint32_t>();
    ObjectBackup b;
    b.original.size = in.get<std::uint64_t>();
    b.previous.size = in.get<std::uint64_t>();
    b.stored.size = in.get<std::uint64_t>();
    const auto sidecarLength = in.get<std::uint64_t>();
    const auto bucketLength = in.get<std::uint16_t>();
    const auto keyLength = in.get<std::uint16_t>();
    const auto originalTag = in.get<std::uint16_t>();
    const auto previousTag = in.get<std::uint16_t>();
    const auto storedTag = in.get<std::uint16_t>();
    (void)in.take(6);
    const Sha256Digest previousSidecar = in.digest();
    const Sha256Digest storedSidecar = in.digest();
    if (b.original.size > kOffsetLimit || b.previous.size > kOffsetLimit || b.stored.size > kOffsetLimit)
        throw ObjectBackupRefused("it is damaged (a size beyond any object)");
    b.bucket = in.text(bucketLength);
    b.key = in.text(keyLength);
    b.original.etag = in.text(originalTag);
    b.previous.etag = in.text(previousTag);
    b.stored.etag = in.text(storedTag);
    if ((flags & kOriginalSidecar) != 0)
        b.originalSidecar = in.text(sidecarLength);
    else if (sidecarLength != 0)
        throw ObjectBackupRefused("it is damaged (a sidecar it says was not there)");
    if ((flags & kPreviousSidecar) != 0) b.previousSidecar = {true, previousSidecar};
    if ((flags & kStoredSidecar) != 0) b.storedSidecar = {true, storedSidecar};
    std::uint64_t end = 0;
    // The range count is not used to reserve memory: each range takes at least 48 bytes, so a
    // count that is too high runs out of record and raises.
    for (std::uint32_t i = 0; i < ranges; ++i) {
        ObjectBackupRange r;
        r.offset = in.get<std::uint64_t>();
        r.length = in.get<std::uint64_t>();
        // Comparing with kOffsetLimit - r.offset avoids a sum that could overflow, and the test of
        // the offset before it keeps that subtraction from wrapping. A range may start exactly
        // where the last one ended.
        if (r.length == 0 || r.offset > kOffsetLimit || r.length > kOffsetLimit - r.offset || r.offset < end)
            throw ObjectBackupRefused("it is damaged (its ranges are out of order, overlap or lie beyond any object)");
        end = r.offset + r.length;
        const auto old = in.take(OldLength(r.offset, r.length, b.original.size));
        r.oldBytes.assign(old.begin(), old.end());
        r.stored = in.digest();
        b.ranges.push_back(std::move(r));
    }
    if (in.left() != 0) throw ObjectBackupRefused("it is damaged (bytes after its last range)");
    return b;
}

ObjectBackup NextObjectBackup(const std::optional<ObjectBackup>& earlier, const BackedUpStore& store)
{
    ObjectBackup next;
    // What was there before the first backed-up store, its version and its sidecar, is carried on
    // from the earlier backup; only a first backup takes the current state as the original.
    if (earlier) {
        next = *earlier;
        next.ranges.clear();
    } else {
        next.bucket = store.bucket;
        next.key = store.key;
        next.original = store.current;
        next.originalSidecar = store.currentSidecar;
    }
    next.previous = store.current;
    next.previousSidecar = SidecarStateOf(store.currentSidecar);
    next.stored = store.made;
    next.storedSidecar = store.madeSidecar;

    // Every range either backup holds, joined where they meet or touch.
    std::vector<ByteSpan> spans;
    if (earlier)
        for (const ObjectBackupRange& r : earlier->ranges) spans.push_back({r.offset, r.offset + r.length});
    for (const ByteSpan& t : store.touched)
        if (t.end > t.begin) spans.push_back(t);
    // Sorted by start, a span can only join the last run, and the maximum keeps the run's end when
    // a shorter span lies inside it. [100, 200), [200, 260) and [300, 310) become [100, 260) and
    // [300, 310).
    std::sort(spans.begin(), spans.end(), [](const ByteSpan& a, const ByteSpan& b) { return a.begin < b.begin; });
    std::vector<ByteSpan> joined;
    for (const ByteSpan& s : spans) {
        if (!joined.empty() && s.begin <= joined.back().end)
            joined.back().end = std::max(joined.back().end, s.end);
        else
            joined.push_back(s);
    }

    const std::uint64_t originalSize = next.original.size;
    for (const ByteSpan& j : joined) {
        // Empty spans are left out, since Meets would report [5, 5) as meeting [0, 10).
        const bool touched = std::any_of(store.touched.begin(), store.touched.end(),
                                         [&](const ByteSpan& t) { return t.end > t.begin && Meets(t, j.begin, j.end); });
        std::vector<const ObjectBackupRange*> held;
        if (earlier)
            for (const ObjectBackupRange& r : earlier->ranges)
                if (Meets({r.offset, r.offset + r.length}, j.begin, j.end)) held.push_back(&r);
        // A range this store leaves alone keeps what it held: the object is the same there.
        if (!touched && held.size() == 1 && held.front()->offset == j.begin && held.front()->length == j.end - j.begin) {
            next.ranges.push_back(*held.front());
            continue;
        }
        ObjectBackupRange r;
        r.offset = j.begin;
        r.length = j.end - j.begin;
        // The original bytes: what the backup holds, and elsewhere the current object's bytes,
        // which no backed-up store had changed there.
        const std::uint64_t oldLength = OldLength(r.offset, r.length, originalSize);
        r.oldBytes.resize(static_cast<std::size_t>(oldLength));
        std::uint64_t at = r.offset;
        const std::uint64_t oldEnd = r.offset + oldLength;
        const auto fromCurrent = [&](std::uint64_t begin, std::uint64_t end) {
            if (end <= begin) return;
            if (end > store.current.size)
                throw ObjectBackupRefused("the original bytes at offset " + std::to_string(begin) +
                                          " are neither in the backup nor in the object");
            const std::vector<std::uint8_t> bytes = store.currentBytes(begin, end - begin);
            if (bytes.size() != end - begin) throw ObjectBackupRefused("the object's bytes could not be read");
            std::copy(bytes.begin(), bytes.end(), r.oldBytes.begin() + static_cast<std::ptrdiff_t>(begin - r.offset));
        };
        // The held ranges are ascending, so `at` only moves forward through the joined range. With
        // an original size of 1000, joined [100, 300) and held [150, 200), bytes 100 to 149 come
        // from the current object, the next 50 from the backup, and 200 to 299 from the object
        // again.
        for (const ObjectBackupRange* h : held) {
            const std::uint64_t heldEnd = h->offset + h->oldBytes.size();
            fromCurrent(at, std::min(h->offset, oldEnd));
            // A held range wholly past the original size has no old bytes, and its offset may lie
            // beyond the end of r.oldBytes, so no position is formed for it.
            if (heldEnd > h->offset)
                std::copy(h->oldBytes.begin(), h->oldBytes.end(),
                          r.oldBytes.begin() + static_cast<std::ptrdiff_t>(h->offset - r.offset));
            at = std::max(at, std::min(h->offset + h->length, oldEnd));
        }
        fromCurrent(at, oldEnd);
        // The digest covers the range as cut at the new size; a range wholly in a cut-off tail
        // gets the digest of no bytes, which a restore computes the same way.
        const std::uint64_t madeEnd = std::min(j.end, store.made.size);
        const std::vector<std::uint8_t> made =
            madeEnd > r.offset ? store.madeBytes(r.offset, madeEnd - r.offset) : std::vector<std::uint8_t>();
        if (made.size() != (madeEnd > r.offset ? madeEnd - r.offset : 0))
            throw ObjectBackupRefused("the new object's bytes could not be read");
        r.stored = Sha256(made);
        next.ranges.push_back(std::move(r));
    }
    return next;
}

// Size and ETag must both match. The order decides when recorded versions coincide: a store that
// changed only the sidecar records one version as both previous and stored, and the answer is then
// Stored, or Original if it is that one too.
BackedUpState StateOf(const ObjectBackup& backup, const ObjectState& now)
{
    if (now == backup.original) return BackedUpState::Original;
    if (now == backup.stored) return BackedUpState::Stored;
    if (now == backup.previous) return BackedUpState::Previous;
    return BackedUpState::Other;
}

} // namespace XMP_PLUGIN
