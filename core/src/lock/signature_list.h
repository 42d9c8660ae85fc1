// The signature records shown for a document, read from what PDFium reports
// of each signature object.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "folvane/bridge/records.h"
#include "lock/signature_timestamp.h"
#include "lock/signer_trust.h"

namespace folvane::lock {

// One signature object as PDFium reports it.
struct RawSignature {
  bridge::Bytes contents;  // /Contents octets, with their zero fill
  std::string time;        // /M text as reported
  std::string reason;      // /Reason text as reported
  std::vector<std::int64_t> byte_range;  // /ByteRange numbers as reported
  std::string sub_filter;  // /SubFilter name without its slash

  bool operator==(const RawSignature&) const = default;
};

// What the trust check of one signature's signer needs: the certificate its
// container names, the container's other certificates, and the time stamp
// over the signature, if any.
struct SignerCheck {
  bridge::Bytes certificate;  // empty when the container names none it carries
  std::vector<bridge::Bytes> others;
  std::optional<SignatureTimestamp> timestamp;

  // The certificates are checked at `now`, or at the time of a time stamp
  // whose authority `trust` vouches for now: the time the signer states is
  // no proof. Never `checking`; untrustedIssuer without a certificate.
  bridge::PdfSignerTrust against(const SignerTrust& trust, std::int64_t now) const;
  bridge::PdfSignerTrust against(const SignerTrust& trust) const;

  bool operator==(const SignerCheck&) const = default;
};

// One answer per check, equal checks answered once.
std::vector<bridge::PdfSignerTrust> trust_answers(const std::vector<SignerCheck>& checks, const SignerTrust& trust);

// One check per signature; a signature that does not verify (`records`, as
// signature_list made them) gets one without a certificate: a certificate
// whose key does not check the signature vouches for nothing.
std::vector<SignerCheck> signer_checks(const std::vector<RawSignature>& signatures,
                                       const bridge::List<bridge::PdfSignatureInfo>& records);

// One PdfSignatureInfo per signature, in order; never fails (unreadable
// parts leave their field empty). `verified` is checked against `file`, the
// bytes the document was read from (none: nothing verifies); `trust` and
// `trusted` against `trust` (none: no signer is trusted).
bridge::List<bridge::PdfSignatureInfo> signature_list(const std::vector<RawSignature>& signatures,
                                                      std::span<const std::uint8_t> file = {},
                                                      const SignerTrust* trust = nullptr);

}  // namespace folvane::lock
