#pragma once
// Where changed header metadata goes and what surrounds it, decided from sizes alone before
// any byte of the file is written.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace XMP_PLUGIN {

struct FillSpec {
    std::uint64_t wholeLength = 0;
    std::uint8_t berWidth = 0;
    bool operator==(const FillSpec&) const = default;
};

// In place: the new metadata over the old one, the rest of the old metadata-plus-fill span a
// single fill item. Nothing when the new metadata leaves fewer than 18 bytes of that span.
// A fill width of 0 (the fill could not be measured) takes the usual four-byte length field.
std::optional<FillSpec> PlanInPlace(std::uint64_t oldMetadataSize, std::uint64_t fillLength,
                                    std::uint8_t fillBerWidth, std::uint64_t newMetadataSize);

// The footer partition as it is before the update.
struct FooterFacts {
    std::uint64_t offset = 0;          // of its partition pack
    std::uint64_t packLength = 0;      // whole partition pack KLV
    std::uint64_t metadataOffset = 0;  // first byte of its header metadata or, without, of its index
    std::uint32_t kagSize = 1;
    std::uint8_t packBerWidth = 4;     // length field width of the partition pack
    std::uint64_t headerByteCount = 0;
    std::uint64_t indexOffset = 0;     // first byte of its index table segments
    std::uint64_t indexByteCount = 0;
    std::uint64_t fileSize = 0;
};

// The rebuilt footer: pack, header metadata, fill up to headerByteCount, the old index table
// segments (kept, moved when the metadata area changed size), then the new random index pack.
struct FooterLayout {
    std::uint64_t headerByteCount = 0;       // metadata plus fill
    std::optional<FillSpec> fill;            // after the metadata, when there is slack
    std::uint64_t metadataOffset = 0;
    std::uint64_t indexTargetOffset = 0;     // where the index segments go
    std::uint64_t ripOffset = 0;
    std::uint64_t newFileSize = 0;           // the file ends with the new random index pack
};

// Growth that brings a byte count to the partition's KAG; supplied by the MXF library so the
// rule stays in one place.
using AlignGrowth = std::function<std::uint64_t(std::uint32_t kag, std::uint64_t count,
                                                std::uint64_t overhead)>;

struct FooterPlanResult {
    std::optional<FooterLayout> layout;
    std::string refusal; // why no layout, when none
};

// The rebuilt pack keeps the old one's size (its essence container labels are kept), so the
// metadata starts where the old one did. The metadata area keeps at least the old header byte
// count, so in the usual case the index segments and the end of the file stay where they are.
FooterPlanResult PlanFooter(const FooterFacts& footer, std::uint64_t newMetadataSize,
                            std::uint64_t newRipSize, const AlignGrowth& alignGrowth);

} // namespace XMP_PLUGIN
