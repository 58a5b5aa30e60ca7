#pragma once
// SHA-256 of a byte run: the strong hash by which an undo journal knows the bytes a store writes.
// The system's own implementation on each platform: OpenSSL's libcrypto on POSIX, CNG (bcrypt)
// on Windows. Both give the standard digest, so a record made by one build reads the same in
// the other.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace XMP_PLUGIN {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Raises XMP_Error when the system's hash is not available.
Sha256Digest Sha256(std::span<const std::uint8_t> bytes);

// The digest of bytes given in pieces (a record written as it is made, never whole in memory).
// Raises XMP_Error when the system's hash is not available.
class Sha256Hash {
public:
    Sha256Hash();
    ~Sha256Hash();
    Sha256Hash(const Sha256Hash&) = delete;
    Sha256Hash& operator=(const Sha256Hash&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    // The digest of every byte given so far; the hash takes no more after it.
    Sha256Digest finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace XMP_PLUGIN
