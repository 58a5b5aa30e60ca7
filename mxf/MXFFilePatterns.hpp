#pragma once
// Byte patterns the MXF handler looks for without parsing a file: the header partition key
// at the start (format check) and the closed-complete footer key near the end (dates).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace XMP_PLUGIN {

// ST 377-1 partition pack key of a header partition; byte 14 (the status) may be anything.
inline constexpr std::array<std::uint8_t, 16> kHeaderPartitionKeyPattern{
    0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x00};
inline constexpr std::size_t kHeaderPartitionKeyWildcard = 14;

// The first 15 bytes of the partition pack key of a closed and complete footer partition.
inline constexpr std::array<std::uint8_t, 15> kClosedCompleteFooterKeyPrefix{
    0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, 0x04, 0x04};

// The tail of a media file that is searched for a footer key.
inline constexpr std::size_t kFooterSearchWindow = 65536;

constexpr bool MatchesHeaderPartitionKey(std::span<const std::uint8_t, 16> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != kHeaderPartitionKeyWildcard && bytes[i] != kHeaderPartitionKeyPattern[i])
            return false;
    }
    return true;
}

// The offset of the last footer key prefix in the window, searching from its end.
constexpr std::optional<std::size_t> FindLastFooterKey(std::span<const std::uint8_t> window)
{
    const std::size_t keySize = kClosedCompleteFooterKeyPrefix.size();
    if (window.size() < keySize)
        return std::nullopt;
    for (std::size_t offset = window.size() - keySize + 1; offset-- > 0;) {
        if (window[offset] != kClosedCompleteFooterKeyPrefix[0])
            continue;
        bool same = true;
        for (std::size_t i = 1; i < keySize && same; ++i)
            same = window[offset + i] == kClosedCompleteFooterKeyPrefix[i];
        if (same)
            return offset;
    }
    return std::nullopt;
}

} // namespace XMP_PLUGIN
