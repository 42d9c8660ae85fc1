/*
 * Checks an Ed25519 signature through OpenSSL; bad lengths and OpenSSL failures give false, like a
 * wrong signature.
 */
#include "core/updates/ed25519_signature.h"

#include <openssl/evp.h>

#include <memory>

namespace folvane::app {

bool ed25519Verifies(const QByteArray& publicKey, const QByteArray& signature, const QByteArray& message) {
  // The calls below pass the fixed lengths 32 and 64, so shorter arrays would be read past their
  // end.
  if (publicKey.size() != 32 || signature.size() != 64) return false;
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(publicKey.constData()), 32),
      EVP_PKEY_free);
  if (!key) return false;
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  // Compared with 1 because OpenSSL can also return a negative value, which would convert to true.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()), 64,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<size_t>(message.size())) == 1;
}

}  // namespace folvane::app
