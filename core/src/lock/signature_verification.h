// Whether a document's signatures still hold for the file as it is: each
// signature's byte range, the octets it leaves out, its CMS container, and
// what the updates after the revision it signed change.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "folvane/bridge/records.h"
#include "lock/signature_list.h"

namespace folvane::lock {

// What a signature's container says of the octets its byte range covers,
// and where they end. Its byte range must be [0 a c d] with c + d within
// the file, and the octets it leaves out, [a, c), exactly its /Contents hex
// string (badByteRange otherwise); then sign::check_container decides, or
// for an adbe.pkcs7.sha1 signature sign::check_sha1_container.
struct CoveredCheck {
  bridge::PdfSignatureCheck check = bridge::PdfSignatureCheck::unreadable;
  std::size_t end = 0;  // c + d
};
CoveredCheck check_covered(std::span<const std::uint8_t> file, const RawSignature& signature);

// One verdict per signature, each distinct signature (the same /Contents
// and byte range, as many fields may share one signature value) checked
// once. A signature whose octets verify and end before the end of the file
// is valid only when the updates after it add nothing but signing
// (later_updates); otherwise changedAfter. No file: nothing verifies.
std::vector<bridge::PdfSignatureCheck> check_signatures(std::span<const std::uint8_t> file,
                                                        const std::vector<RawSignature>& signatures);

}  // namespace folvane::lock
