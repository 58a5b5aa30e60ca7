#pragma once
// Layout constants of the compiled dictionary file (described in dictionaries/FORMAT.md),
// shared by the writer and the loader so the two cannot drift apart.

#include <cstddef>
#include <cstdint>
#include <span>

namespace MXF::SDK::MetaMetadata::Loading::Format {

inline constexpr std::uint8_t kMagic[8] = {'M', 'X', 'F', 'X', 'D', 'I', 'C', 'T'};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::uint16_t kSectionCount = 3;
inline constexpr std::size_t kHeaderSize = 16;   // magic, version, section count, file length
inline constexpr std::size_t kSectionHeaderSize = 12; // tag, record count, byte length
inline constexpr std::size_t kTrailerSize = 4;   // CRC-32
// A real dictionary is a few tens of KiB; anything far larger is not one.
inline constexpr std::size_t kMaxFileSize = 16u * 1024u * 1024u;

inline constexpr std::uint32_t kTypeSection = 0x54595045; // "TYPE"
inline constexpr std::uint32_t kSetSection = 0x53455453;  // "SETS"
inline constexpr std::uint32_t kItemSection = 0x4954454d; // "ITEM"

// Smallest record of each section (a one-character name), so a count can be
// checked against the section length before anything is allocated.
inline constexpr std::size_t kMinTypeRecord = 1 + 1 + 1 + 1;
inline constexpr std::size_t kMinSetRecord = 16 + 4 + 1 + 1 + 1;
inline constexpr std::size_t kMinItemRecord = 16 + 4 + 4 + 2 + 1 + 1 + 1;

inline constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;
inline constexpr std::uint8_t kSetAbstract = 0x01;
inline constexpr std::uint8_t kItemRequired = 0x01;
inline constexpr std::uint8_t kItemHasTarget = 0x02;

// CRC-32 as used by zip and PNG (reflected polynomial 0xEDB88320).
std::uint32_t crc32(std::span<const std::uint8_t> bytes) noexcept;

} // namespace MXF::SDK::MetaMetadata::Loading::Format
