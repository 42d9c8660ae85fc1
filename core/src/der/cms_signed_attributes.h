// The signed attributes of a PDF signature's CMS SignerInfo: contentType,
// messageDigest and signingCertificateV2 (the ESS attribute that CAdES asks
// for), as one DER SET OF.
#pragma once

#include "der/der_writer.h"

namespace folvane::der {

// `content_digest` is the SHA-256 of the signed byte ranges (32 octets);
// `signer_certificate` the signer's DER certificate, hashed with SHA-256 for
// the signingCertificateV2 attribute.
Bytes build_signed_attributes(Octets content_digest, Octets signer_certificate);

}  // namespace folvane::der
