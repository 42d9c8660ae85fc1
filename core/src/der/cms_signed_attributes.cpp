/*
 * Builds the set of attributes that the signer signs, hashing the certificate here but taking the
 * content digest ready-made.
 */
#include "der/cms_signed_attributes.h"

#include "crypto/sha256.h"
#include "der/oids.h"

namespace folvane::der {

Bytes build_signed_attributes(Octets content_digest, Octets signer_certificate) {
  const crypto::Sha256Digest certificate_hash = crypto::sha256(signer_certificate);
  // SigningCertificateV2 { certs: SEQUENCE OF { ESSCertIDv2 { certHash } } },
  // hashAlgorithm left at its default, SHA-256.
  const Bytes ess_cert_id = der_sequence({der_tlv(kTagOctetString, certificate_hash)});
  // The inner SEQUENCE is the certs list with its single entry, the outer one SigningCertificateV2
  // itself.
  const Bytes signing_certificate = der_sequence({der_sequence({ess_cert_id})});
  // der_set sorts the encodings, so the order of these lines does not affect the output.
  return der_set({
      der_attribute(oid::kContentType, der_oid(oid::kData)),
      der_attribute(oid::kMessageDigest, der_tlv(kTagOctetString, content_digest)),
      der_attribute(oid::kSigningCertificateV2, signing_certificate),
  });
}

}  // namespace folvane::der
