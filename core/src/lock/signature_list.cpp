// The signature records shown for a document: the signer's name from the
// certificate its CMS container names, the signing time for display and the
// reason.
#include "lock/signature_list.h"

#include "lock/signature_verification.h"

#include <chrono>
#include <optional>
#include <string_view>
#include <unordered_map>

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

std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

SignerCheck check_of(SignerCertificate signer) {
  return SignerCheck{std::move(signer.certificate), std::move(signer.others), std::move(signer.timestamp)};
}

// The signer certificate of each signature; many fields may share one
// signature value, whose container is read once.
std::vector<SignerCertificate> signer_certificates(const std::vector<RawSignature>& signatures) {
  std::vector<SignerCertificate> out;
  out.reserve(signatures.size());
  std::unordered_map<std::string_view, std::size_t> first;  // by /Contents
  for (const RawSignature& s : signatures) {
    const std::string_view contents(reinterpret_cast<const char*>(s.contents.data()), s.contents.size());
    const auto [found, added] = first.try_emplace(contents, out.size());
    out.push_back(added ? signer_certificate(s.contents) : out[found->second]);
  }
  return out;
}

}  // namespace

bridge::PdfSignerTrust SignerCheck::against(const SignerTrust& trust, std::int64_t at) const {
  if (certificate.empty()) return bridge::PdfSignerTrust::untrustedIssuer;
  std::int64_t moment = at;
  if (timestamp && timestamp->time < at && trust.vouches_for_timestamps(timestamp->authority, timestamp->others, at)) {
    moment = timestamp->time;
  }
  return trust.check(certificate, others, moment);
}

bridge::PdfSignerTrust SignerCheck::against(const SignerTrust& trust) const { return against(trust, now()); }

std::vector<bridge::PdfSignerTrust> trust_answers(const std::vector<SignerCheck>& checks, const SignerTrust& trust) {
  const std::int64_t at = now();
  std::vector<bridge::PdfSignerTrust> out;
  out.reserve(checks.size());
  for (std::size_t i = 0; i < checks.size(); ++i) {
    // Many fields may share one signature: the same check gives the same answer.
    std::size_t same = 0;
    while (same < i && !(checks[same] == checks[i])) ++same;
    out.push_back(same < i ? out[same] : checks[i].against(trust, at));
  }
  return out;
}

std::vector<SignerCheck> signer_checks(const std::vector<RawSignature>& signatures,
                                       const bridge::List<bridge::PdfSignatureInfo>& records) {
  std::vector<SignerCheck> out;
  out.reserve(signatures.size());
  std::vector<SignerCertificate> signers = signer_certificates(signatures);
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    if (i < records.size() && records[i].verified) {
      out.push_back(check_of(std::move(signers[i])));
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
  const std::vector<bridge::PdfSignatureCheck> checks = check_signatures(file, signatures);
  std::vector<SignerCertificate> signers = signer_certificates(signatures);
  for (const RawSignature& s : signatures) {
    bridge::PdfSignatureInfo info;
    info.check = checks[out.size()];
    info.verified = info.check == bridge::PdfSignatureCheck::valid;
    SignerCertificate signer = std::move(signers[out.size()]);
    info.signer = signer.name;
    // The date the signer states: its signed signingTime, else its /M.
    const std::string time_text =
        signer.signing_time ? pdfstr::pdf_date_utc(*signer.signing_time) : signing_time_text(s.time);
    // Only a certificate whose key checks the signature can vouch for it.
    if (trust != nullptr && info.verified) {
      info.trust = check_of(std::move(signer)).against(*trust);
      info.trusted = info.trust == bridge::PdfSignerTrust::confirmed;
    }
    // The texts come from the file as they are; only well-formed UTF-8
    // crosses the bridge.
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
