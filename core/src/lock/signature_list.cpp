// The signature records shown for a document: the signer's name from the
// certificate its CMS container names, the signing time for display and the
// reason.
#include "lock/signature_list.h"

#include "lock/signature_verification.h"

#include <chrono>
#include <optional>
#include <string_view>

#include "folvane/bridge/utf8.h"
#include "lock/signer_certificate.h"
#include "pdfstr/pdf_strings.h"
#include "util/utf16le_text.h"

namespace folvane::lock {
namespace {

std::string_view trim_nuls(std::string_view text) {
  while (!text.empty() && text.front() == '\0') text.remove_prefix(1);
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return text;
}

// The /M value as PDFium reports it: its raw string octets. A producer may
// write it as a text string in UTF-16BE behind a byte order mark.
std::string signing_time_text(const std::string& raw) {
  if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFE && static_cast<unsigned char>(raw[1]) == 0xFF) {
    return util::utf16be_to_utf8(raw.data() + 2, raw.size() - 2);
  }
  return raw;
}

// When the signature was made: its signed signingTime, else its /M, else now.
std::int64_t signing_moment(const SignerCertificate& signer, const RawSignature& raw) {
  if (signer.signing_time) return *signer.signing_time;
  if (auto moment = pdfstr::pdf_date_moment(signing_time_text(raw.time))) return *moment;
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

SignerCheck check_of(SignerCertificate signer, const RawSignature& raw) {
  const std::int64_t moment = signing_moment(signer, raw);
  return SignerCheck{std::move(signer.certificate), std::move(signer.others), moment};
}

}  // namespace

bridge::PdfSignerTrust SignerCheck::against(const SignerTrust& trust) const {
  if (certificate.empty()) return bridge::PdfSignerTrust::untrustedIssuer;
  return trust.check(certificate, others, moment);
}

std::vector<SignerCheck> signer_checks(const std::vector<RawSignature>& signatures,
                                       const bridge::List<bridge::PdfSignatureInfo>& records) {
  std::vector<SignerCheck> out;
  out.reserve(signatures.size());
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    if (i < records.size() && records[i].verified) {
      out.push_back(check_of(signer_certificate(signatures[i].contents), signatures[i]));
    } else {
      out.emplace_back();
    }
  }
  return out;
}

bridge::List<bridge::PdfSignatureInfo> signature_list(const std::vector<RawSignature>& signatures,
                                                      std::span<const std::uint8_t> file, const SignerTrust* trust) {
  bridge::List<bridge::PdfSignatureInfo> out;
  out.reserve(signatures.size());
  const std::vector<bool> verified = signatures_verified(file, signatures);
  for (const RawSignature& s : signatures) {
    bridge::PdfSignatureInfo info;
    info.verified = verified[out.size()];
    SignerCertificate signer = signer_certificate(s.contents);
    info.signer = signer.name;
    // Only a certificate whose key checks the signature can vouch for it.
    if (trust != nullptr && info.verified) {
      info.trust = check_of(std::move(signer), s).against(*trust);
      info.trusted = info.trust == bridge::PdfSignerTrust::confirmed;
    }
    // The texts come from the file as they are; only well-formed UTF-8
    // crosses the bridge.
    const std::string time_text = signing_time_text(s.time);
    if (const std::string_view time = trim_nuls(time_text); !time.empty()) {
      // A date that names no moment (month 13, 25:61) is no date to show.
      info.date = pdfstr::pdf_date_display_if_real(time).value_or("onbekend");
    }
    if (const std::string_view reason = trim_nuls(s.reason); !reason.empty()) info.reason = bridge::to_valid_utf8(reason);
    out.push_back(std::move(info));
  }
  return out;
}

}  // namespace folvane::lock
