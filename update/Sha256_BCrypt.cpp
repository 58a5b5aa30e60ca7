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

} // namespace

Sha256Digest Sha256(std::span<const std::uint8_t> bytes)
{
    const BCRYPT_ALG_HANDLE provider = Provider();
    if (!provider)
        Unavailable();
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0) < 0)
        Unavailable();
    Sha256Digest digest{};
    bool ok = true;
    for (std::span<const std::uint8_t> rest = bytes; ok && !rest.empty();) {
        const auto count = static_cast<ULONG>(std::min<std::size_t>(rest.size(), 1u << 30));
        ok = BCryptHashData(hash, const_cast<PUCHAR>(rest.data()), count, 0) >= 0;
        rest = rest.subspan(count);
    }
    ok = ok && BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0) >= 0;
    BCryptDestroyHash(hash);
    if (!ok)
        Unavailable();
    return digest;
}

} // namespace XMP_PLUGIN
