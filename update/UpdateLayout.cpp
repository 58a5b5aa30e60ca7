/*
 * Computes byte layouts for new header metadata and returns them without touching the file.
 * PlanInPlace tests whether the old metadata and its fill leave enough room; PlanFooter checks the
 * old footer's offsets, grows the metadata area to the KAG and derives the later offsets from its
 * size. Both give leftover space to one fill item whose length field width comes from
 * FillBerWidthFor. A layout that cannot be formed is returned as an empty optional or a refusal
 * text.
 */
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
    // Subtracting from the maximum cannot wrap, whereas testing a + b itself could.
    return a > std::numeric_limits<std::uint64_t>::max() - b;
}
} // namespace

std::optional<FillSpec> PlanInPlace(std::uint64_t oldMetadataSize, std::uint64_t fillLength,
                                    std::uint8_t fillBerWidth, std::uint64_t newMetadataSize)
{
    if (AddOverflows(oldMetadataSize, fillLength)) return std::nullopt;
    const std::uint64_t span = oldMetadataSize + fillLength;
    // With 1000 bytes of metadata and 200 of fill the span is 1200: new metadata of 1182 bytes
    // leaves 18 and passes, 1183 leaves 17 and does not. Testing the size first keeps the
    // subtraction from wrapping.
    if (newMetadataSize >= span || span - newMetadataSize < kInPlaceMinimumSlack) return std::nullopt;
    const std::uint64_t slack = span - newMetadataSize;
    const auto width = FillBerWidthFor(slack, fillBerWidth == 0 ? kUsualBerWidth : fillBerWidth);
    if (!width) return std::nullopt;
    return FillSpec{slack, *width};
}

FooterPlanResult PlanFooter(const FooterFacts& footer, std::uint64_t newMetadataSize,
                            std::uint64_t newRipSize, const AlignGrowth& alignGrowth)
{
    FooterPlanResult result;
    const auto within = [&](std::uint64_t offset, std::uint64_t length) {
        return !AddOverflows(offset, length) && offset + length <= footer.fileSize;
    };
    // This sum may wrap, but it is compared only after the first within() below has accepted its
    // two terms.
    const std::uint64_t packEnd = footer.offset + footer.packLength;
    if (!within(footer.offset, footer.packLength) || footer.metadataOffset < packEnd ||
        !within(footer.metadataOffset, footer.headerByteCount) ||
        footer.indexOffset < footer.metadataOffset + footer.headerByteCount ||
        !within(footer.indexOffset, footer.indexByteCount)) {
        result.refusal = "the footer partition's byte counts do not fit the file";
        return result;
    }
    // Old offset and index together lie within fileSize, so the final sum has at most three parts
    // of a quarter each, and the last quarter is headroom for KAG growth.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / 4;
    if (newMetadataSize > limit || newRipSize > limit || footer.fileSize > limit) {
        result.refusal = "the new footer would be impossibly large";
        return result;
    }
    const std::uint32_t kag = footer.kagSize == 0 ? 1 : footer.kagSize;
    const std::uint64_t overhead = 16u + footer.packBerWidth;

    // With 4096 old bytes and 3000 new ones c starts at 4096, and 1096 bytes become slack if
    // alignGrowth adds nothing.
    std::uint64_t c = newMetadataSize < footer.headerByteCount ? footer.headerByteCount : newMetadataSize;
    c += alignGrowth(kag, c, overhead);
    // Slack a fill item cannot take is never left as stray bytes inside the byte count:
    // grow to the next KAG step that leaves room for one, with a value when it is grown anyway.
    for (int guard = 0; c > newMetadataSize && c - newMetadataSize < kMinimumFillLength; ++guard) {
        if (guard > 64) {
            result.refusal = "no fill item fits the footer's KAG";
            return result;
        }
        // Without a KAG one step sets the slack to kMinimumFillLength + 1; otherwise whole KAG
        // steps are added until the slack suffices.
        c += kag == 1 ? kMinimumFillLength + 1 - (c - newMetadataSize) : kag;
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
    layout.metadataOffset = footer.metadataOffset;
    layout.indexTargetOffset = layout.metadataOffset + c;
    layout.ripOffset = layout.indexTargetOffset + footer.indexByteCount;
    layout.newFileSize = layout.ripOffset + newRipSize;
    result.layout = layout;
    return result;
}

} // namespace XMP_PLUGIN
