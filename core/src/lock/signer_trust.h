// Whether a signer's certificate comes from an issuer that the user trusts:
// the system's trusted issuers (/etc/ssl/certs) and the issuers the user's
// NSS certificate database trusts, the database certificate signing uses.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "folvane/bridge/types.h"

namespace folvane::lock {

class SignerTrust {
 public:
  // The trusted issuers of this machine and user, read now.
  static SignerTrust of_user();
  // Exactly these issuers (DER), and the certificates in `folder` (hashed
  // names, as /etc/ssl/certs holds them) when it is given.
  SignerTrust(const std::vector<bridge::Bytes>& issuers, const std::string& folder);
  SignerTrust(SignerTrust&&) noexcept;
  ~SignerTrust();

  // Whether `signer` (DER) chains up to a trusted issuer, with `others` (the
  // signature's other certificates) as the links between. The validity
  // dates are not asked: they say when the certificate may sign, not who
  // vouches for it.
  bool trusts(std::span<const std::uint8_t> signer, const std::vector<std::span<const std::uint8_t>>& others) const;

 private:
  struct Store;
  std::unique_ptr<Store> store_;
};

}  // namespace folvane::lock
