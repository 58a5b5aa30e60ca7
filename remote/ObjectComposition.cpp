#include "remote/ObjectComposition.hpp"

#include <stdexcept>

namespace mxfxmp::remote {

namespace {

struct Span {
    std::uint64_t begin, end;
};

void AddPieces(std::vector<ComposedPart>& parts, std::uint64_t begin, std::uint64_t end, bool upload,
               std::uint64_t maximum)
{
    if (end <= begin) return;
    // Equal pieces: each of a range that needs several is far above the minimum.
    const std::uint64_t length = end - begin;
    const std::uint64_t count = (length + maximum - 1) / maximum;
    std::uint64_t at = begin;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t next = i + 1 == count ? end : begin + length / count * (i + 1);
        parts.push_back(ComposedPart{at, next - at, upload});
        at = next;
    }
}

} // namespace

std::vector<ComposedPart> ComposeParts(std::span<const ChangedRun> changed, std::uint64_t oldSize,
                                       std::uint64_t newSize, std::uint64_t minimum, std::uint64_t maximum)
{
    // Regions to upload: the changed runs, joined where the gap between them is too short to be
    // a part of its own.
    std::vector<Span> regions;
    for (const ChangedRun& run : changed) {
        if (run.bytes.empty()) continue;
        const Span s{run.offset, std::min(newSize, run.offset + run.bytes.size())};
        if (s.begin >= newSize) continue;
        if (!regions.empty() && s.begin < regions.back().end)
            throw std::invalid_argument("changed runs overlap or are out of order");
        if (!regions.empty() && s.begin - regions.back().end < minimum)
            regions.back().end = s.end;
        else
            regions.push_back(s);
    }
    // What lies beyond the old object must have been written.
    const std::uint64_t copyable = std::min(oldSize, newSize);
    std::uint64_t covered = copyable;
    for (const Span& r : regions)
        if (r.begin <= covered && r.end > covered) covered = r.end;
    if (covered < newSize) throw std::invalid_argument("the new object's tail beyond the old one is not all written");

    std::vector<ComposedPart> parts;
    std::uint64_t position = 0;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        Span r = regions[i];
        // A leading gap too short to be a part goes up with the region.
        if (r.begin - position < minimum) r.begin = position;
        // A region that is not the last part must hold the minimum: it takes the fewest
        // unchanged bytes around it that leave every copy beside it a part of its own.
        while (r.end - r.begin < minimum && r.end < newSize) {
            const std::uint64_t need = minimum - (r.end - r.begin);
            const std::uint64_t lead = r.begin - position; // 0, or at least the minimum
            if (i + 1 == regions.size()) {
                // The last region: up to the end when that is nearer (the last part may be short).
                r.end = newSize - r.end <= need ? newSize : r.end + need;
                break;
            }
            // Regions apart are at least the minimum apart.
            const std::uint64_t gap = regions[i + 1].begin - r.end;
            const std::uint64_t forward = std::min(need, gap - minimum);
            const std::uint64_t backward = need - forward;
            if (lead == backward || lead >= backward + minimum) {
                r.end += forward;
                r.begin -= backward;
            } else if (lead > backward && lead + forward < gap) {
                // The copy before would be too short: it goes up too.
                r.begin = position;
                r.end += forward;
            } else {
                // Join the next region across the whole gap.
                r.end = regions[i + 1].end;
                ++i;
            }
        }
        AddPieces(parts, position, r.begin, false, maximum);
        AddPieces(parts, r.begin, r.end, true, maximum);
        position = r.end;
    }
    AddPieces(parts, position, newSize, false, maximum);
    if (parts.size() > 10000) throw std::invalid_argument("the object would take more than 10,000 parts");
    return parts;
}

} // namespace mxfxmp::remote
