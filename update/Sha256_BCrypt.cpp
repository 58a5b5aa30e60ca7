/*
 * Computes SHA-256 through Windows CNG, with one process-wide provider shared by all hashes and
 * one hash handle per Sha256Hash. The one-shot function runs the same path as the class:
 * construct, update, finish. Any failing call ends in an XMP_Error.
 */
#include "update/Sha256.hpp"

#include "sdk/xmp/XMP_Error.hpp"

#include <windows.h>

#include <algorithm>

#include <bcrypt.h>

namespace XMP_PLUGIN {

namespace {

// The provider is opened once and kept: opening one costs far more than a hash of a block.
BCRYPT_ALG_HANDLE Provider()
{
    // Initialised once, even with several threads calling. A failure is kept too: later calls get
    // the same null handle without another try.
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE handle = nullptr;
        if (BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0)
            handle = nullptr;
        return handle;
    }();
    return provider;
}

[[noreturn]] void Unavailable()
{
    throw XMP_Error(kXMPErr_InternalFailure, "SHA-256 is not available (bcrypt)");
}

// BCryptHashData takes at most a ULONG's worth at a time.
bool HashData(BCRYPT_HASH_HANDLE hash, std::span<const std::uint8_t> bytes)
{
    for (std::span<const std::uint8_t> rest = bytes; !rest.empty();) {
        // The minimum is taken before the cast, so no length is cut off: 2.5 GiB goes in as 1, 1
        // and 0.5 GiB. Empty input makes no call and succeeds.
        const auto count = static_cast<ULONG>(std::min<std::size_t>(rest.size(), 1u << 30));
        if (BCryptHashData(hash, const_cast<PUCHAR>(rest.data()), count, 0) < 0)
            return false;
        rest = rest.subspan(count);
    }
    return true;
}

} // namespace

struct Sha256Hash::State {
    BCRYPT_HASH_HANDLE hash = nullptr;
    // This also runs when the constructor throws, since state_ is already built by then; the
    // handle is null if none was created.
    ~State()
    {
        if (hash)
            BCryptDestroyHash(hash);
    }
};

Sha256Hash::Sha256Hash() : state_(std::make_unique<State>())
{
    const BCRYPT_ALG_HANDLE provider = Provider();
    // With no buffer given, CNG allocates the hash object's memory itself.
    if (!provider || BCryptCreateHash(provider, &state_->hash, nullptr, 0, nullptr, 0, 0) < 0)
        Unavailable();
}

Sha256Hash::~Sha256Hash() = default;

void Sha256Hash::update(std::span<const std::uint8_t> bytes)
{
    if (!HashData(state_->hash, bytes))
        Unavailable();
}

Sha256Digest Sha256Hash::finish()
{
    Sha256Digest digest{};
    // The length passed must equal the hash's own, 32 bytes.
    if (BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0) < 0)
        Unavailable();
    return digest;
}

Sha256Digest Sha256(std::span<const std::uint8_t> bytes)
{
    Sha256Hash hash;
    hash.update(bytes);
    return hash.finish();
}

} // namespace XMP_PLUGIN
