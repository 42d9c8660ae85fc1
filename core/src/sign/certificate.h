// Reading the few things signing needs from one X.509 certificate (DER):
// names, validity, key type, whether the key may sign, and where the issuer
// Name and serialNumber elements lie. It checks only the structure it walks,
// never a signature, chain, policy or revocation state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "der/der_reader.h"
#include "engine/engine_error.h"
#include "folvane/bridge/records.h"
#include "util/expected.h"

namespace folvane::sign {

inline constexpr const char* kInvalidCertificate = "ongeldig certificaat";
inline constexpr const char* kUnsupportedKey = "dit type sleutel wordt niet ondersteund (alleen RSA en ECDSA)";

struct CertificateInfo {
  std::string subject;
  std::string issuer;
  std::int64_t not_before = 0;  // Unix seconds, UTC
  std::int64_t not_after = 0;
  bool is_ec = false;  // false: RSA
  bool can_sign = true;
  // Views into the parsed octets; the caller keeps them alive.
  std::span<const std::uint8_t> serial_element;
  std::span<const std::uint8_t> issuer_element;
  // For an EC key, the byte length of one coordinate of its curve, from the
  // public point (32 for P-256, 48 for P-384, 66 for P-521); raw ECDSA
  // values are twice this long. 0 for RSA or an unreadable point.
  std::size_t ec_curve_bytes = 0;
};

using CertificateResult = util::Expected<CertificateInfo, engine::EngineError>;

// The error is a PDF message "ondertekenen: " followed by kInvalidCertificate
// or kUnsupportedKey. Octets after the certificate element are ignored.
CertificateResult parse_certificate(std::span<const std::uint8_t> der);

// The display text of a Name's content: its commonName, else its
// organizationName, else its first attribute; empty without attributes.
std::string certificate_name_text(std::span<const std::uint8_t> name_content);

// notBefore (index 0) or notAfter (index 1) of a validity's children, as
// Unix seconds; nothing when the time is missing or unreadable.
std::optional<std::int64_t> der_time_to_unix(const std::vector<der::DerElement>& validity, std::size_t index);

// The bridge record of a certificate; `id` is the producer's identifier.
bridge::PdfCertificate to_pdf_certificate(const CertificateInfo& info, std::string id);

}  // namespace folvane::sign
