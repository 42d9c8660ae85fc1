/*
 * Assembles the message from the inside out: first the SignerInfo, then the SignedData around it,
 * then the outer ContentInfo. Nothing is hashed or signed here; the signature, attributes and
 * certificate fields arrive finished and are only wrapped.
 */
#include "der/cms_signature.h"

#include "der/der_reader.h"
#include "der/oids.h"

namespace folvane::der {
namespace {

Bytes sha256_algorithm() { return der_sequence({der_oid(oid::kSha256)}); }

// RSA carries an explicit NULL parameter, while ECDSA with SHA-256 has no parameters field at all.
Bytes signature_algorithm(bool key_is_ec) {
  if (key_is_ec) return der_sequence({der_oid(oid::kEcdsaWithSha256)});
  return der_sequence({der_oid(oid::kSha256WithRsa), der_null()});
}

// Both structures use version 1; for the SignerInfo this goes with naming the signer by issuer and
// serial number.
Bytes version_1() {
  const std::uint8_t one = 1;
  return der_integer(Octets(&one, 1));
}

// Joins the certificates without sorting, unlike der_set, so the caller's order survives.
Bytes concatenated(std::span<const Bytes> chain) {
  Bytes out;
  for (const Bytes& certificate : chain) out.insert(out.end(), certificate.begin(), certificate.end());
  return out;
}

}  // namespace

std::optional<Bytes> build_cms_signature(const CmsSignatureParts& parts) {
  // Only the outer tag changes from SET to [0], so the attributes are not encoded again and their
  // content stays octet for octet what was signed.
  const auto attributes = der_read_element(parts.signed_attributes);
  if (!attributes) return std::nullopt;

  const Bytes signer_info = der_sequence({
      version_1(),
      der_sequence({Bytes(parts.issuer_element.begin(), parts.issuer_element.end()),
                    Bytes(parts.serial_element.begin(), parts.serial_element.end())}),
      sha256_algorithm(),
      der_tlv(kTagContext0, attributes->content),  // [0] IMPLICIT: same content, new tag
      signature_algorithm(parts.key_is_ec),
      der_tlv(kTagOctetString, parts.signature),
  });
  const Bytes signed_data = der_sequence({
      version_1(),
      der_set({sha256_algorithm()}),
      der_sequence({der_oid(oid::kData)}),  // detached: no eContent
      der_tlv(kTagContext0, concatenated(parts.chain)),
      der_set({signer_info}),
  });
  return der_sequence({der_oid(oid::kSignedData), der_tlv(kTagContext0, signed_data)});
}

}  // namespace folvane::der
