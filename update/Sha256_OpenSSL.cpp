#include "update/Sha256.hpp"

#include "sdk/xmp/XMP_Error.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace XMP_PLUGIN {

Sha256Digest Sha256(std::span<const std::uint8_t> bytes)
{
    // The digest needs no configuration: the system's openssl.cnf is neither read nor obeyed.
    static const bool initialised = OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;
    if (!initialised)
        throw XMP_Error(kXMPErr_InternalFailure, "SHA-256 is not available (libcrypto)");
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        throw XMP_Error(kXMPErr_InternalFailure, "SHA-256 is not available (libcrypto)");
    return digest;
}

} // namespace XMP_PLUGIN
