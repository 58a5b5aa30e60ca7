#pragma once
// How a changed object is composed in the store by one multipart upload: the bytes a store
// changes go up in uploaded parts, everything else is copied by the store from the version that
// was read (UploadPartCopy of byte ranges). Every part but the last holds at least 5 MiB and none
// more than 5 GiB, so a changed region is widened into an uploaded part of 5 MiB (its unchanged
// bytes downloaded first), and short unchanged gaps between changed regions are uploaded too.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mxfxmp::remote {

// The new object's bytes that differ from (or lie beyond) the old object, in ascending order and
// apart from each other.
struct ChangedRun {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

struct ComposedPart {
    std::uint64_t offset = 0; // in the new object (and, for a copy, in the old one)
    std::uint64_t length = 0;
    bool upload = false;      // false: copied by the store from the old object
};

// The parts of the new object of `newSize` bytes made of `changed` over an old object of
// `oldSize` bytes. Raises std::invalid_argument when a byte beyond the old object is not in a
// run, or the object would take more than 10,000 parts; `minimum` and `maximum` part sizes are
// the store's (5 MiB, 5 GiB; tests use smaller ones).
std::vector<ComposedPart> ComposeParts(std::span<const ChangedRun> changed, std::uint64_t oldSize,
                                       std::uint64_t newSize, std::uint64_t minimum = 5ull << 20,
                                       std::uint64_t maximum = 5ull << 30);

} // namespace mxfxmp::remote
