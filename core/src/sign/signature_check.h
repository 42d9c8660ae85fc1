// Checking a signature's CMS container with OpenSSL's CMS reader: a
// just-written signature before it is reported as a signed file, and the
// signatures of a document when it is opened.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "folvane/bridge/records.h"
#include "folvane/bridge/types.h"

namespace folvane::sign {

// Whether the container's one signer verifies over its signed attributes
// with the key of `signer_certificate` (DER), and its messageDigest equals
// `document_digest`: the SHA-256 the preparation took of the file's two byte
// ranges, which finishing leaves as they were (it writes only between them).
bool signature_verifies(std::span<const std::uint8_t> container, std::span<const std::uint8_t> signer_certificate,
                        std::span<const std::uint8_t> document_digest);

// What the container (a CMS SignedData, zero fill after it allowed) says of
// `signed_parts`, in order: valid when it has one signer whose certificate
// it carries and whose signature checks with that certificate's key, over
// its signed attributes whose messageDigest is the digest of the parts (by
// the signer's digest algorithm), or, without signed attributes, over that
// digest itself. `changed` only where the signature holds for other octets;
// every refusal names its own reason. Whether the certificate is trusted is
// not asked.
bridge::PdfSignatureCheck check_container(std::span<const std::uint8_t> container,
                                          const std::vector<std::span<const std::uint8_t>>& signed_parts);

// The same for a container that carries the SHA-1 digest of `signed_parts`
// as its content (adbe.pkcs7.sha1): the carried content must be that
// digest, and the signer's signature is checked over the content as above.
// `changed` where the signature holds for a content that is another digest.
// A container that carries no content is checked as a detached one.
bridge::PdfSignatureCheck check_sha1_container(std::span<const std::uint8_t> container,
                                               const std::vector<std::span<const std::uint8_t>>& signed_parts);

}  // namespace folvane::sign
