// SHA-256 (FIPS 180-4) through the platform digest.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace folvane::crypto {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Incremental digest over several runs of octets.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::span<const std::uint8_t> octets);
  // The digest of everything given so far; the object is spent afterwards.
  Sha256Digest finish();

 private:
  struct Context;
  std::unique_ptr<Context> ctx_;
};

Sha256Digest sha256(std::span<const std::uint8_t> octets);

}  // namespace folvane::crypto
