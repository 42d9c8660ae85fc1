// The time stamp a signature may carry: an RFC 3161 token in the unsigned
// attribute id-aa-signatureTimeStampToken of its SignerInfo, issued by a
// time-stamping authority over the signature value. Unlike the signing time
// the signer writes, it proves that the signature existed at its time, once
// the authority's certificate is trusted.
#pragma once

#include <openssl/cms.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "folvane/bridge/types.h"

namespace folvane::lock {

struct SignatureTimestamp {
  std::int64_t time = 0;              // genTime, seconds since 1970-01-01 UTC
  bridge::Bytes authority;            // the certificate that signed the token, DER
  std::vector<bridge::Bytes> others;  // the token's other certificates, DER

  bool operator==(const SignatureTimestamp&) const = default;
};

// The signer's first time stamp token whose signature checks with the
// certificate it carries and whose message imprint is the digest of the
// signer's signature value; nothing without one. Whether the authority is
// trusted is not asked.
std::optional<SignatureTimestamp> signature_timestamp(CMS_SignerInfo* signer);

}  // namespace folvane::lock
