/*
 * Serves a sequential reader from byte runs cached in memory, and goes to the network only when
 * the read position falls outside them. read() looks up the run under the position, copies what it
 * holds and otherwise calls Fetch(), which chooses a range, requests it and hands the answer to
 * Store(), after which the lookup is tried again. The first answer fixes the version passed with
 * later requests and yields the footer offset that sizes the tail request. First answers can also
 * wait in a process-wide map under a mutex; the data source itself takes no lock.
 */
#include "remote/RemoteDataSource.hpp"

#include "sdk/mxf/Exceptions/BaseException.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>

namespace mxfxmp::remote {

namespace {

// `when` comes from the steady clock, so a change of the wall clock neither extends nor shortens
// the time an answer is kept.
struct KeptAnswer {
    RangeAnswer answer;
    std::chrono::steady_clock::time_point when;
};

// Held for each access to gKept, the lookups included, because any of them may run beside an
// erase.
std::mutex gKeptMutex;
std::map<std::string, KeptAnswer> gKept;

// Upper bound of the growing metadata window: 8 MiB in one request, unless the read itself asks
// for more.
constexpr std::uint64_t kMetadataWindowLimit = 8u << 20;
constexpr auto kKeptFor = std::chrono::seconds(30);

// A presigned URL is kept under its whole text: another signature may name another version.
std::string KeptName(const RemoteLocation& location)
{
    return location.url.empty() ? location.Shown() : location.url;
}

} // namespace

// Expired entries are swept out here, so the map needs no timer. An answer for a name already
// present replaces the old one and restarts its 30 seconds. When 256 fresh entries remain, the one
// first in name order goes, not the oldest; its file merely costs a request again.
void KeepFirstAnswer(const RemoteLocation& location, const RangeAnswer& answer)
{
    if (answer.offset != 0 || !LooksLikeMXF(answer.bytes)) return;
    std::lock_guard lock(gKeptMutex);
    const auto now = std::chrono::steady_clock::now();
    for (auto it = gKept.begin(); it != gKept.end();)
        it = now - it->second.when > kKeptFor ? gKept.erase(it) : std::next(it);
    // Bounded: a run over many objects checks each just before it opens it.
    if (gKept.size() >= 256) gKept.erase(gKept.begin());
    gKept[KeptName(location)] = KeptAnswer{answer, now};
}

// The entry is erased whether fresh or stale, so a second call for the same location gets null.
// The answer is moved out before the erase, which spares a copy of its bytes.
std::unique_ptr<RangeAnswer> TakeFirstAnswer(const RemoteLocation& location)
{
    std::lock_guard lock(gKeptMutex);
    const auto it = gKept.find(KeptName(location));
    if (it == gKept.end()) return nullptr;
    std::unique_ptr<RangeAnswer> answer;
    if (std::chrono::steady_clock::now() - it->second.when <= kKeptFor)
        answer = std::make_unique<RangeAnswer>(std::move(it->second.answer));
    gKept.erase(it);
    return answer;
}

// Leaves the entry in place. A true result is no promise for a later TakeFirstAnswer(), since the
// entry can expire or be taken in between.
bool HoldsFirstAnswer(const RemoteLocation& location)
{
    std::lock_guard lock(gKeptMutex);
    const auto it = gKept.find(KeptName(location));
    return it != gKept.end() && std::chrono::steady_clock::now() - it->second.when <= kKeptFor;
}

namespace {

// Where the header partition pack's key starts: at 0, or after a run-in of up to 64 KiB.
std::optional<std::size_t> HeaderPackAt(std::span<const std::uint8_t> first)
{
    // 06.0e.2b.34.02.05.01.01.0d.01.02.01.01.02.xx.00: a header partition pack of any status.
    static constexpr std::uint8_t kPrefix[13] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01,
                                                 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01};
    // Checks the length before touching a byte, so it may be asked about any offset. Byte 13 must
    // be 0x02; bytes 14 and 15 are not compared.
    const auto at = [&](std::size_t offset) {
        return first.size() >= offset + 16 && std::memcmp(first.data() + offset, kPrefix, 13) == 0 &&
               first[offset + 13] == 0x02;
    };
    // The extra 16 lets a key start at exactly 65536, the longest run-in, and still lie whole
    // within the limit.
    const std::size_t limit = std::min<std::size_t>(first.size(), 65536 + 16);
    for (std::size_t i = 0; i + 16 <= limit; ++i)
        if (first[i] == 0x06 && at(i)) return i;
    return std::nullopt;
}

} // namespace

bool LooksLikeMXF(std::span<const std::uint8_t> first)
{
    return HeaderPackAt(first).has_value();
}

std::uint64_t FooterOffsetOf(std::span<const std::uint8_t> first)
{
    const auto key = HeaderPackAt(first);
    if (!key) return 0;
    // Skips the 16-byte key. With a key at 0 and a length starting 0x83, the length field takes 4
    // bytes, the pack's value starts at 20 and the footer field is bytes 44 to 51.
    std::size_t at = *key + 16;
    // The BER length: short form, or 0x80 + N and N bytes.
    if (at >= first.size()) return 0;
    const std::uint8_t lead = first[at];
    const std::size_t width = lead < 0x80 ? 1 : 1 + (lead & 0x7f);
    // More than 8 length bytes is refused, and so is a length field that runs past the bytes at
    // hand; 0 then means no footer is known.
    if (width > 9 || at + width > first.size()) return 0;
    at += width;
    // MajorVersion, MinorVersion (2 each), KAGSize (4), ThisPartition, PreviousPartition (8 each),
    // then FooterPartition (8), big-endian.
    constexpr std::size_t kFooterField = 2 + 2 + 4 + 8 + 8;
    if (at + kFooterField + 8 > first.size()) return 0;
    std::uint64_t footer = 0;
    for (std::size_t i = 0; i < 8; ++i) footer = footer << 8 | first[at + kFooterField + i];
    return footer;
}

// The location is copied into both arguments rather than moved, because the order in which
// arguments are evaluated is not fixed.
RemoteDataSource::RemoteDataSource(RemoteLocation location)
    : RemoteDataSource(location, ReadRange(location, 0, kHeadWindow, false, nullptr))
{
    // Set only here: a source started from an answer already had begins at 0 requests, though that
    // answer's bytes do count as fetched.
    requests_ = 1;
}

RemoteDataSource::RemoteDataSource(RemoteLocation location, RangeAnswer first)
    : location_(std::move(location)), version_(first.version)
{
    // Must precede the Store() below, which moves the bytes away. A footer offset is read only
    // from an answer that starts at byte 0.
    if (first.offset == 0) footerOffset_ = FooterOffsetOf(first.bytes);
    bytesFetched_ += first.bytes.size();
    if (!first.bytes.empty()) Store(first.offset, std::move(first.bytes));
}

// Adds only what lies before the next run and after the previous one. With a run at 100 to 199,
// storing 50 to 149 keeps 50 to 99, and storing 150 to 249 keeps 200 to 249. New bytes from the
// next run's start onwards are dropped, even those past its end; a later read fetches them if
// needed.
void RemoteDataSource::Store(std::uint64_t offset, std::vector<std::uint8_t> bytes)
{
    if (bytes.empty()) return;
    // Keep runs apart: trim what an existing run already holds.
    std::uint64_t end = offset + bytes.size();
    auto next = runs_.lower_bound(offset);
    if (next != runs_.end() && next->first < end) {
        bytes.resize(static_cast<std::size_t>(next->first - offset));
        end = next->first;
    }
    if (next != runs_.begin()) {
        auto previous = std::prev(next);
        const std::uint64_t previousEnd = previous->first + previous->second.size();
        if (previousEnd > offset) {
            if (previousEnd >= end) return;
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(previousEnd - offset));
            offset = previousEnd;
        }
    }
    if (!bytes.empty()) runs_.emplace(offset, std::move(bytes));
}

const std::pair<const std::uint64_t, std::vector<std::uint8_t>>* RemoteDataSource::Run(std::uint64_t offset) const
{
    // upper_bound finds the first run starting after the offset, so the one before it is the only
    // run that can hold it.
    auto it = runs_.upper_bound(offset);
    if (it == runs_.begin()) return nullptr;
    --it;
    if (offset < it->first + it->second.size()) return &*it;
    return nullptr;
}

// Makes one or two requests and may still leave part of the range missing; read() copes by looking
// again and calling once more.
void RemoteDataSource::Fetch(std::uint64_t offset, std::uint64_t length)
{
    const std::uint64_t total = version_.size;
    if (!tailFetched_ && total > kHeadWindow) {
        // The planned second request: the end of the file, where the footer and the RIP are.
        tailFetched_ = true;
        std::uint64_t tail = kTailWindow;
        // A footer a little farther back than the window comes in the same answer.
        if (footerOffset_ > kHeadWindow && footerOffset_ < total && total - footerOffset_ > tail &&
            total - footerOffset_ <= kTailReach)
            tail = total - footerOffset_;
        // Never reaches back into the head window: for a file of 150 KiB the tail is 22 KiB, not
        // 64.
        tail = std::min(tail, total - kHeadWindow);
        RangeAnswer answer = ReadRange(location_, 0, tail, true, &version_);
        ++requests_;
        bytesFetched_ += answer.bytes.size();
        Store(answer.offset, std::move(answer.bytes));
        // Tests the first and last byte only; a hole between them shows up as another miss in
        // read().
        if (Run(offset) && offset + length <= total && Run(offset + length - 1)) return;
    }
    std::uint64_t window = std::max(length, kMissWindow);
    if (offset >= metadataBegin_ && offset < metadataEnd_) {
        // Header metadata is walked from its start: the longer it has run, the longer it goes on.
        window = std::max(window, std::min(kMetadataWindowLimit, offset - metadataBegin_));
        window = std::min(window, std::max(length, metadataEnd_ - offset));
    }
    std::uint64_t end = std::min(total, offset + window);
    // Not again what is held already.
    if (auto next = runs_.upper_bound(offset); next != runs_.end() && next->first < end)
        end = std::max(next->first, std::min(total, offset + length));
    RangeAnswer answer = ReadRange(location_, offset, end - offset, false, &version_);
    ++requests_;
    bytesFetched_ += answer.bytes.size();
    Store(answer.offset, std::move(answer.bytes));
}

// Sends nothing; it only changes how Fetch() sizes its windows. A new call replaces the region
// before it.
void RemoteDataSource::ExpectMetadata(std::uint64_t offset, std::uint64_t length)
{
    metadataBegin_ = offset;
    metadataEnd_ = offset + length;
}

// The size itself is a valid target, where read() then returns 0. Moving the position fetches
// nothing.
void RemoteDataSource::seek(std::uint64_t absoluteOffset)
{
    if (absoluteOffset > version_.size)
        throw MXF::SDK::Exceptions::BaseException("seek to offset " + std::to_string(absoluteOffset) +
                                                  " past the end of the file (" + std::to_string(version_.size) +
                                                  " bytes)");
    position_ = absoluteOffset;
}

// Returns fewer bytes than asked at the end of the object or when the fetch limit is hit. The
// position advances with each piece copied, so a call may span several runs.
std::size_t RemoteDataSource::read(std::uint8_t* buffer, std::size_t size)
{
    if (position_ >= version_.size || size == 0) return 0;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size, version_.size - position_));
    std::size_t done = 0;
    unsigned fetches = 0;
    while (done < count) {
        const auto* run = Run(position_);
        if (!run) {
            // Fetch up to the next run held.
            std::uint64_t want = count - done;
            if (auto next = runs_.upper_bound(position_); next != runs_.end())
                want = std::min<std::uint64_t>(want, next->first - position_);
            if (++fetches > 64) break; // a server that answers short every time
            Fetch(position_, want);
            continue;
        }
        const std::uint64_t within = position_ - run->first;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, run->second.size() - within));
        std::memcpy(buffer + done, run->second.data() + within, n);
        done += n;
        position_ += n;
    }
    return done;
}

// Borrows the reader's position and puts it back, so that a walk in progress goes on where it was.
// The bytes pass through the same cache as other reads.
std::vector<std::uint8_t> RemoteDataSource::Bytes(std::uint64_t offset, std::uint64_t length)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(length));
    const std::uint64_t saved = position_;
    seek(offset);
    readExact(out);
    position_ = saved;
    return out;
}

} // namespace mxfxmp::remote
