#include "update/UpdateLayout.hpp"

#include "update/FillItem.hpp"

#include <limits>

namespace XMP_PLUGIN {

namespace {
// The in-place rewrite keeps room for a fill of the file's own width.
constexpr std::uint64_t kInPlaceMinimumSlack = 18;
constexpr std::uint8_t kUsualBerWidth = 4;

bool AddOverflows(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b;
}
} // namespace

std::optional<FillSpec> PlanInPlace(std::uint64_t oldMetadataSize, std::uint64_t fillLength,
                                    std::uint8_t fillBerWidth, std::uint64_t newMetadataSize)
{
    if (AddOverflows(oldMetadataSize, fillLength)) return std::nullopt;
    const std::uint64_t span = oldMetadataSize + fillLength;
    if (newMetadataSize >= span || span - newMetadataSize < kInPlaceMinimumSlack) return std::nullopt;
    const std::uint64_t slack = span - newMetadataSize;
    const auto width = FillBerWidthFor(slack, fillBerWidth == 0 ? kUsualBerWidth : fillBerWidth);
    if (!width) return std::nullopt;
    return FillSpec{slack, *width};
}

FooterPlanResult PlanFooter(const FooterFacts& footer, std::uint64_t newPackLength,
                            std::uint64_t newMetadataSize, std::uint64_t newRipSize,
                            const AlignGrowth& alignGrowth)
{
    FooterPlanResult result;
    // Everything after the footer pack must lie inside the file as it is now.
    if (AddOverflows(footer.offset, footer.packLength) ||
        AddOverflows(footer.offset + footer.packLength, footer.headerByteCount) ||
        AddOverflows(footer.offset + footer.packLength + footer.headerByteCount, footer.indexByteCount) ||
        footer.offset + footer.packLength + footer.headerByteCount + footer.indexByteCount > footer.fileSize) {
        result.refusal = "the footer partition's byte counts run past the end of the file";
        return result;
    }
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / 4;
    if (newMetadataSize > limit || newPackLength > limit || newRipSize > limit) {
        result.refusal = "the new footer would be impossibly large";
        return result;
    }
    const std::uint32_t kag = footer.kagSize == 0 ? 1 : footer.kagSize;
    const std::uint64_t overhead = 16u + footer.packBerWidth;

    std::uint64_t c = newMetadataSize < footer.headerByteCount ? footer.headerByteCount : newMetadataSize;
    c += alignGrowth(kag, c, overhead);
    // Slack a fill item cannot take is never left as stray bytes inside the byte count:
    // grow to the next KAG step that leaves room for one.
    for (int guard = 0; c > newMetadataSize && c - newMetadataSize < kMinimumFillLength; ++guard) {
        if (guard > 64) {
            result.refusal = "no fill item fits the footer's KAG";
            return result;
        }
        const std::uint64_t step = kag == 1 ? kMinimumFillLength - (c - newMetadataSize) : kag;
        c += step;
        c += alignGrowth(kag, c, overhead);
    }

    FooterLayout layout;
    layout.headerByteCount = c;
    const std::uint64_t slack = c - newMetadataSize;
    if (slack > 0) {
        const auto width = FillBerWidthFor(slack, footer.packBerWidth);
        if (!width) {
            result.refusal = "no fill item fits the footer's slack";
            return result;
        }
        layout.fill = FillSpec{slack, *width};
    }
    layout.metadataOffset = footer.offset + newPackLength;
    layout.indexSourceOffset = footer.offset + footer.packLength + footer.headerByteCount;
    layout.indexTargetOffset = layout.metadataOffset + c;
    layout.ripOffset = layout.indexTargetOffset + footer.indexByteCount;
    layout.newFileSize = layout.ripOffset + newRipSize;
    result.layout = layout;
    return result;
}

} // namespace XMP_PLUGIN
