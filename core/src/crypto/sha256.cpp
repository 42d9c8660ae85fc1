/*
 * Wraps one OpenSSL digest context: the constructor starts it, each update feeds it and finish
 * closes it, with every OpenSSL failure thrown as an exception.
 */
#include "crypto/sha256.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>

namespace folvane::crypto {

struct Sha256::Context {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

Sha256::Sha256() : ctx_(std::make_unique<Context>()) {
  // A throw here skips ~Sha256, but ctx_ is already a complete member and releases itself.
  if (!ctx_->md) throw std::bad_alloc();
  if (EVP_DigestInit_ex(ctx_->md.get(), EVP_sha256(), nullptr) != 1) throw std::runtime_error("SHA-256 niet beschikbaar");
}

Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::uint8_t> octets) {
  // An empty span may hold a null pointer, and zero octets leave the digest unchanged.
  if (!octets.empty() && EVP_DigestUpdate(ctx_->md.get(), octets.data(), octets.size()) != 1) {
    throw std::runtime_error("SHA-256 mislukt");
  }
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx_->md.get(), digest.data(), &length) != 1 || length != digest.size()) {
    throw std::runtime_error("SHA-256 mislukt");
  }
  return digest;
}

Sha256Digest sha256(std::span<const std::uint8_t> octets) {
  Sha256 h;
  h.update(octets);
  return h.finish();
}

}  // namespace folvane::crypto
