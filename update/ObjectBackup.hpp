#pragma once
// The backup that `set --backup` keeps for an object in an S3 bucket: the object KEY.mxfxmp-backup
// beside it, holding the object's bytes from before the first backed-up store in every range a
// backed-up store changed (metadata, partition packs, the footer: never essence), its size and
// ETag then, the old sidecar, and what the last backed-up store made (its ETag, its size, the
// SHA-256 of every such range in it, its sidecar), so that a restore puts the object back only
// while it still is what that store made. A later backed-up store adds the original bytes of the
// ranges it touches that the backup does not hold yet: restore always gives back the object as it
// was before the first backed-up store. The record is outside input: decoding checks every length.

#include "update/Sha256.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace XMP_PLUGIN {

class ObjectBackupRefused : public std::runtime_error {
public:
    explicit ObjectBackupRefused(const std::string& why) : std::runtime_error(why) {}
};

struct ObjectBackupRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    // The original bytes of [offset, offset + length) below the original size (fewer, or none,
    // where the range reaches past it).
    std::vector<std::uint8_t> oldBytes;
    // SHA-256 of what the last backed-up store left in the range (cut at its size).
    Sha256Digest stored{};
};

// A sidecar object as a store found or left it.
struct SidecarState {
    bool present = false;
    Sha256Digest digest{};

    bool operator==(const SidecarState&) const = default;
};
SidecarState SidecarStateOf(const std::optional<std::string>& content);

// One version of the object, as its answers named it.
struct ObjectState {
    std::uint64_t size = 0;
    std::string etag; // as the store sends it, quotes included

    bool operator==(const ObjectState&) const = default;
};

struct ObjectBackup {
    std::string bucket, key;
    ObjectState original; // before the first backed-up store
    ObjectState previous; // when the last backed-up store began
    ObjectState stored;   // what the last backed-up store made
    std::optional<std::string> originalSidecar;
    SidecarState previousSidecar, storedSidecar;
    std::vector<ObjectBackupRange> ranges; // ascending, apart
};

std::vector<std::uint8_t> EncodeObjectBackup(const ObjectBackup& backup);
// Raises ObjectBackupRefused naming what is wrong; never reads outside `bytes`.
ObjectBackup DecodeObjectBackup(std::span<const std::uint8_t> bytes);

// [begin, end) in the object.
struct ByteSpan {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};
// Bytes [offset, offset + length) of one version of the object.
using ObjectBytes = std::function<std::vector<std::uint8_t>(std::uint64_t offset, std::uint64_t length)>;

struct BackedUpStore {
    std::string bucket, key;
    ObjectState current;                       // the version the store read
    std::optional<std::string> currentSidecar; // the sidecar it found
    std::vector<ByteSpan> touched;             // what it writes or cuts away, in the current object's offsets
    ObjectState made;                          // the new version (its ETag as the store will give it)
    SidecarState madeSidecar;
    ObjectBytes currentBytes;                  // below current.size
    ObjectBytes madeBytes;                     // below made.size
};

// The backup once this store has landed: `earlier` (the backup there, made by the store that made
// the current version) with the original bytes of the store's new ranges added, or a first one.
ObjectBackup NextObjectBackup(const std::optional<ObjectBackup>& earlier, const BackedUpStore& store);

// What the object is now, for a restore.
enum class BackedUpState {
    Original, // as before the first backed-up store: nothing to put back in it
    Previous, // as before the last backed-up store, which did not complete
    Stored,   // what the last backed-up store made
    Other,    // anything else: someone changed it since
};
BackedUpState StateOf(const ObjectBackup& backup, const ObjectState& now);

} // namespace XMP_PLUGIN
