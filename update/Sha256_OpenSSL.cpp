/*
 * Computes SHA-256 through libcrypto's EVP interface: in one call for bytes held whole, or through
 * a context that lives as long as its Sha256Hash. Both ways first make sure the library is
 * initialised, and both turn a failed call into an XMP_Error.
 */
#include "update/Sha256.hpp"

#include "sdk/xmp/XMP_Error.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace XMP_PLUGIN {

namespace {

[[noreturn]] void Unavailable()
{
    throw XMP_Error(kXMPErr_InternalFailure, "SHA-256 is not available (libcrypto)");
}

// The first call's result is kept for the whole process, so a failed initialisation makes every
// later call throw.
void RequireLibrary()
{
    // The digest needs no configuration: the system's openssl.cnf is neither read nor obeyed.
    static const bool initialised = OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;
    if (!initialised)
        Unavailable();
}

} // namespace

Sha256Digest Sha256(std::span<const std::uint8_t> bytes)
{
    RequireLibrary();
    Sha256Digest digest{};
    unsigned int length = 0;
    // The reported length is checked as well, so a digest that does not fill all 32 bytes is never
    // returned.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        Unavailable();
    return digest;
}

struct Sha256Hash::State {
    EVP_MD_CTX* context = nullptr;
    // Freeing a null context does nothing, so this also suits a constructor that threw before
    // making one.
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256Hash::Sha256Hash() : state_(std::make_unique<State>())
{
    RequireLibrary();
    state_->context = EVP_MD_CTX_new();
    if (!state_->context || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1)
        Unavailable();
}

// Defined here because unique_ptr can only delete State where the type is complete.
Sha256Hash::~Sha256Hash() = default;

void Sha256Hash::update(std::span<const std::uint8_t> bytes)
{
    // An empty span may have a null data pointer; skipping it leaves the digest unchanged.
    if (!bytes.empty() && EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1)
        Unavailable();
}

Sha256Digest Sha256Hash::finish()
{
    Sha256Digest digest{};
    unsigned int length = 0;
    // This finalises the context, which would need a new init before taking more bytes.
    if (EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 || length != digest.size())
        Unavailable();
    return digest;
}

} // namespace XMP_PLUGIN
