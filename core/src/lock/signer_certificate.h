// The certificate a signature was made with: the one its SignerInfo names
// (by issuer and serial number, or by subject key identifier), found among
// the container's certificates the way OpenSSL finds it when it checks the
// signature. Its name is the one shown, its key checks the signature and
// its chain decides whether the signer is confirmed; no other certificate of
// the container stands in for it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "folvane/bridge/types.h"
#include "lock/signature_timestamp.h"

namespace folvane::lock {

struct SignerCertificate {
  std::optional<std::string> name;    // the subject's display text; none without certificate
  bridge::Bytes certificate;          // DER; empty when the container names none it carries
  std::vector<bridge::Bytes> others;  // the container's other certificates, DER
  // The signed attribute signingTime, seconds since 1970-01-01 UTC: what
  // the signer states, shown, never a proof.
  std::optional<std::int64_t> signing_time;
  std::optional<SignatureTimestamp> timestamp;  // a time stamp over the signature
};

// Of the first SignerInfo of the CMS container in a signature's /Contents
// (zero fill after it allowed). Empty fields when the container cannot be
// read.
SignerCertificate signer_certificate(std::span<const std::uint8_t> contents);

}  // namespace folvane::lock
