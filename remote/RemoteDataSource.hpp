#pragma once
// The MXF reader's byte source over a remote object, read with planned ranged requests: the
// first fetches the start of the file (the header partition pack and the start of its header
// metadata), the second the end as a suffix range (the footer and the random index pack); a
// read elsewhere fetches a small window (a body partition pack), and inside a region the reader
// announces as header metadata the windows double as the walk goes on, so longer metadata takes
// few more. The fill after the metadata and the essence are never fetched. Every answer must be
// of the version the first one named (If-Match, and its version id on a versioned bucket).

#include "remote/S3Client.hpp"
#include "sdk/mxf/DataIO/DataSource.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace mxfxmp::remote {

class RemoteDataSource final : public MXF::SDK::DataIO::DataSource {
public:
    static constexpr std::uint64_t kHeadWindow = 128u << 10;
    static constexpr std::uint64_t kTailWindow = 64u << 10;
    // The second request reaches back to the footer partition pack the header's pack names, when
    // that is no farther than this from the end: footer, index and RIP in one answer. Up to 124 KiB
    // the three requests of a read stay within 256 KiB; beyond, what lies between is an index of
    // every frame (about 11 bytes a frame: 1 MiB is an hour at 25 frames a second), and fetching
    // it costs about what a fourth round trip to a store would: the read stays at three.
    static constexpr std::uint64_t kTailReach = 1u << 20;
    static constexpr std::uint64_t kMissWindow = 4u << 10;

    // Sends the first request; raises RemoteError (404 when nothing is there).
    explicit RemoteDataSource(RemoteLocation location);
    // Starts from a first answer already had (the format check's).
    RemoteDataSource(RemoteLocation location, RangeAnswer first);

    std::size_t read(std::uint8_t* buffer, std::size_t size) override;
    void seek(std::uint64_t absoluteOffset) override;
    std::uint64_t absoluteOffset() const override { return position_; }
    std::uint64_t size() const override { return version_.size; }
    std::uint64_t bytesRead() const override { return bytesFetched_; }

    const RemoteLocation& Location() const { return location_; }
    const ObjectVersion& Version() const { return version_; }
    unsigned Requests() const { return requests_; }

    // The reader is about to walk [offset, offset + length) as header metadata.
    void ExpectMetadata(std::uint64_t offset, std::uint64_t length);
    // Bytes [offset, offset + length) of the version read, from what was fetched or fetched now.
    std::vector<std::uint8_t> Bytes(std::uint64_t offset, std::uint64_t length);

private:
    void Store(std::uint64_t offset, std::vector<std::uint8_t> bytes);
    void Fetch(std::uint64_t offset, std::uint64_t length);
    // The cached run holding `offset`, or null.
    const std::pair<const std::uint64_t, std::vector<std::uint8_t>>* Run(std::uint64_t offset) const;

    RemoteLocation location_;
    ObjectVersion version_;
    std::map<std::uint64_t, std::vector<std::uint8_t>> runs_; // offset -> bytes, never overlapping
    std::uint64_t position_ = 0;
    std::uint64_t bytesFetched_ = 0;
    unsigned requests_ = 0;
    bool tailFetched_ = false;
    std::uint64_t metadataBegin_ = 0, metadataEnd_ = 0;
    std::uint64_t footerOffset_ = 0; // as the header partition pack gives it (0: not known)
};

// The FooterPartition field of the header partition pack at the start of `first` (after a
// run-in), 0 when the bytes hold no whole pack or it names none.
std::uint64_t FooterOffsetOf(std::span<const std::uint8_t> first);

// Whether the first bytes start with an MXF header partition pack key (at 0, or after a run-in).
// `first` is the start of the object.
bool LooksLikeMXF(std::span<const std::uint8_t> first);

// The format check's first answer, kept for the session that follows it in this process (taken
// once; a stale one, over 30 s old, is dropped). Only an answer that looks like MXF is kept: no
// reader follows the others.
void KeepFirstAnswer(const RemoteLocation& location, const RangeAnswer& answer);
std::unique_ptr<RangeAnswer> TakeFirstAnswer(const RemoteLocation& location);
// Whether a fresh first answer is kept for the file (a second look at its format needs no request).
bool HoldsFirstAnswer(const RemoteLocation& location);

} // namespace mxfxmp::remote
