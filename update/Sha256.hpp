#pragma once
// SHA-256 of a byte run: the strong hash by which an undo journal knows the bytes a store writes.
// The system's own implementation on each platform: OpenSSL's libcrypto on POSIX, CNG (bcrypt)
// on Windows. Both give the standard digest, so a record made by one build reads the same in
// the other.

#include <array>
#include <cstdint>
#include <span>

namespace XMP_PLUGIN {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Raises XMP_Error when the system's hash is not available.
Sha256Digest Sha256(std::span<const std::uint8_t> bytes);

} // namespace XMP_PLUGIN
