// The detached CMS SignedData (RFC 5652) that goes into a PDF signature's
// /Contents: one SignerInfo with SHA-256, signed attributes and the chain.
#pragma once

#include <optional>
#include <span>

#include "der/der_writer.h"

namespace folvane::der {

// The text a caller reports when the signed attributes are unreadable.
inline constexpr const char* kCmsInternalError = "interne fout";

struct CmsSignatureParts {
  Octets signed_attributes;  // the SET OF as handed to the signer
  Octets signature;          // RSA value, or for EC keys a DER Ecdsa-Sig-Value
  bool key_is_ec = false;
  std::span<const Bytes> chain;  // DER certificates, signer first, kept in this order
  Octets issuer_element;     // the signer certificate's issuer Name, whole
  Octets serial_element;     // the signer certificate's serialNumber, whole
};

// ContentInfo { id-signedData, [0] SignedData }; nothing when the signed
// attributes are not one readable DER element.
std::optional<Bytes> build_cms_signature(const CmsSignatureParts& parts);

}  // namespace folvane::der
