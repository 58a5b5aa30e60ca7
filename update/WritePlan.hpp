#pragma once
// Every byte an update writes, gathered and checked before the first one reaches the file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace XMP_PLUGIN {

// Where an update's bytes go. Implemented over the file sink, and by tests to inject failures.
class PatchTarget {
public:
    virtual ~PatchTarget() = default;
    virtual void seek(std::uint64_t offset) = 0;
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
    virtual void truncate(std::uint64_t size) = 0;
    virtual void flush() = 0;
};

struct Patch {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
    std::string what; // for the update summary and messages
};

// A byte range of the file that an update may write.
struct WritableRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct WritePlan {
    std::vector<Patch> patches;               // written in this order
    std::optional<std::uint64_t> truncateTo;  // when the file ends earlier than before

    std::uint64_t bytesWritten() const;
};

// Empty when every patch lies inside one of the ranges and, with a truncation, ends by the new
// end of file; otherwise why not. A later patch may overwrite an earlier one: a footer is first
// marked open and rewritten closed only when everything it describes is in place.
std::string CheckWritePlan(const WritePlan& plan, std::span<const WritableRange> allowed);

// Writes the patches in order, truncates, flushes. A failure propagates with the bytes written
// so far left in place; the order of the patches is the order of safety.
void ApplyWritePlan(const WritePlan& plan, PatchTarget& target);

} // namespace XMP_PLUGIN
