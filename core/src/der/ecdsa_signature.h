// ECDSA signature values as DER Ecdsa-Sig-Value, SEQUENCE { INTEGER r,
// INTEGER s }, the form CMS carries.
#pragma once

#include <cstddef>
#include <optional>

#include "der/der_writer.h"

namespace folvane::der {

// The text a caller reports when a value is refused.
inline constexpr const char* kInvalidEcdsaSignature = "ongeldige ECDSA-handtekening";

// `curve_bytes` is the byte length of one coordinate of the signer's curve
// (CertificateInfo::ec_curve_bytes; 0 when unknown). A value of exactly twice
// that length is r followed by s, each half as long: that is what our key
// layer always hands over, and it is never guessed from its leading octets.
// Any other value must already be a DER Ecdsa-Sig-Value (two positive
// integers of at most `curve_bytes` octets, canonical encoding, nothing
// after it) and comes back unchanged. Nothing for every other value.
std::optional<Bytes> ecdsa_signature_der(Octets value, std::size_t curve_bytes);

}  // namespace folvane::der
