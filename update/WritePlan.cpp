/*
 * Totals, checks and carries out a list of file patches. ApplyWritePlan does no checking itself,
 * so CheckWritePlan has to pass first.
 */
#include "update/WritePlan.hpp"

#include <algorithm>
#include <cstdint>

namespace XMP_PLUGIN {

// Overlapping patches count in full each time.
std::uint64_t WritePlan::bytesWritten() const
{
    std::uint64_t total = 0;
    for (const auto& p : patches) total += p.bytes.size();
    return total;
}

std::string CheckWritePlan(const WritePlan& plan, std::span<const WritableRange> allowed)
{
    for (const auto& p : plan.patches) {
        const std::uint64_t begin = p.offset;
        const std::uint64_t size = p.bytes.size();
        // Keeps end from wrapping: 4 bytes at UINT64_MAX - 1 would give end 2.
        if (begin > UINT64_MAX - size) return p.what + ": offset overflows";
        const std::uint64_t end = begin + size;
        // One range must hold the whole patch; bytes 8 to 12 fail against adjacent ranges 0 to 10
        // and 10 to 20.
        const bool inside = std::any_of(allowed.begin(), allowed.end(), [&](const WritableRange& r) {
            return begin >= r.offset && r.length <= UINT64_MAX - r.offset && end <= r.offset + r.length;
        });
        if (!inside) return p.what + ": would write outside the bytes an update may change";
        // end is exclusive, so a patch may stop exactly at truncateTo.
        if (plan.truncateTo && end > *plan.truncateTo) return p.what + ": lies past the new end of the file";
    }
    return {};
}

void ApplyWritePlan(const WritePlan& plan, PatchTarget& target)
{
    for (const auto& p : plan.patches) {
        target.seek(p.offset);
        target.write(p.bytes);
    }
    // Cut last, so an exception from a write leaves the old tail in place.
    if (plan.truncateTo) target.truncate(*plan.truncateTo);
    target.flush();
}

} // namespace XMP_PLUGIN
