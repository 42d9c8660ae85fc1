// The signature records shown for a document, read from what PDFium reports
// of each signature object.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "folvane/bridge/records.h"
#include "lock/signer_trust.h"

namespace folvane::lock {

// One signature object as PDFium reports it.
struct RawSignature {
  bridge::Bytes contents;  // /Contents octets, with their zero fill
  std::string time;        // /M text as reported
  std::string reason;      // /Reason text as reported
  std::vector<std::int64_t> byte_range;  // /ByteRange numbers as reported
};

// One PdfSignatureInfo per signature, in order; never fails (unreadable
// parts leave their field empty). `verified` is checked against `file`, the
// bytes the document was read from (none: nothing verifies); `trusted`
// against `trust` (none: no signer is trusted).
bridge::List<bridge::PdfSignatureInfo> signature_list(const std::vector<RawSignature>& signatures,
                                                      std::span<const std::uint8_t> file = {},
                                                      const SignerTrust* trust = nullptr);

}  // namespace folvane::lock
