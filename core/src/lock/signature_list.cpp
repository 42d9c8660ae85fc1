// The signature records shown for a document: the signer's name from the CMS
// container's certificates, the signing time for display and the reason.
#include "lock/signature_list.h"

#include "lock/signature_verification.h"

#include <optional>
#include <string_view>

#include "der/ber_reader.h"
#include "folvane/bridge/utf8.h"
#include "pdfstr/pdf_strings.h"
#include "sign/certificate.h"
#include "util/utf16le_text.h"

namespace folvane::lock {
namespace {

using der::DerElement;
using Span = std::span<const std::uint8_t>;

struct SignerId {
  Span issuer;  // the whole Name element
  Span serial;  // the whole INTEGER element
};

struct SignedDataView {
  std::vector<DerElement> certificates;
  std::optional<SignerId> signer;
};

// The SignerInfo's sid when it is IssuerAndSerialNumber; nothing for a
// signer identified by key identifier or an unreadable structure.
std::optional<SignerId> signer_id(const std::vector<DerElement>& fields) {
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
    if (it->tag != der::kTagSet) continue;
    const auto infos = der::ber_read_children(it->content);
    if (!infos || infos->empty()) return std::nullopt;
    const auto info = der::ber_read_children(infos->front().content);
    if (!info || info->size() < 2 || (*info)[1].tag != der::kTagSequence) return std::nullopt;
    const auto sid = der::ber_read_children((*info)[1].content);
    if (!sid || sid->size() < 2) return std::nullopt;
    return SignerId{(*sid)[0].element, (*sid)[1].element};
  }
  return std::nullopt;
}

// ContentInfo { type, [0] { SignedData } } in the /Contents octets, whose
// zero fill after the container is ignored. The container's structure is
// read as BER (NSS-based signers write indefinite lengths); the certificates
// inside are handed on whole to the strict DER certificate reader.
std::optional<SignedDataView> read_signed_data(Span contents) {
  const auto content_info = der::ber_read_element(contents);
  if (!content_info) return std::nullopt;
  const auto outer = der::ber_read_children(content_info->content);
  if (!outer || outer->size() < 2) return std::nullopt;
  const DerElement& explicit_content = (*outer)[1];
  if (explicit_content.tag != der::kTagContext0 || explicit_content.content.size() < 2) return std::nullopt;
  const auto signed_data = der::ber_read_element(explicit_content.content);
  if (!signed_data) return std::nullopt;
  const auto fields = der::ber_read_children(signed_data->content);
  if (!fields) return std::nullopt;

  SignedDataView view;
  for (const DerElement& field : *fields) {
    if (field.tag != der::kTagContext0) continue;
    if (auto certs = der::ber_read_children(field.content)) view.certificates = std::move(*certs);
    break;
  }
  view.signer = signer_id(*fields);
  return view;
}

// The signer's name and certificate: the subject of the certificate that the
// SignerInfo names; else the subject of the first readable certificate, when
// it is not empty (and that certificate).
struct Signer {
  std::optional<std::string> name;
  Span certificate;             // empty when none was read
  std::vector<Span> others;     // the container's other certificates
};

Signer signer_of(Span contents) {
  Signer out;
  const auto view = read_signed_data(contents);
  if (!view) return out;
  std::optional<std::string> fallback;
  Span fallback_certificate;
  for (const DerElement& element : view->certificates) {
    const auto certificate = sign::parse_certificate(element.element);
    if (!certificate) continue;
    if (view->signer && out.certificate.empty() && der::same_octets(certificate->issuer_element, view->signer->issuer) &&
        der::same_octets(certificate->serial_element, view->signer->serial)) {
      out.name = certificate->subject;
      out.certificate = element.element;
      continue;
    }
    if (!fallback) {
      fallback = certificate->subject;
      fallback_certificate = element.element;
    }
  }
  if (out.certificate.empty() && fallback && !fallback->empty()) {
    out.name = fallback;
    out.certificate = fallback_certificate;
  }
  for (const DerElement& element : view->certificates) {
    if (element.element.data() != out.certificate.data()) out.others.push_back(element.element);
  }
  return out;
}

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

}  // namespace

bridge::List<bridge::PdfSignatureInfo> signature_list(const std::vector<RawSignature>& signatures,
                                                      std::span<const std::uint8_t> file, const SignerTrust* trust) {
  bridge::List<bridge::PdfSignatureInfo> out;
  out.reserve(signatures.size());
  const std::vector<bool> verified = signatures_verified(file, signatures);
  for (const RawSignature& s : signatures) {
    bridge::PdfSignatureInfo info;
    info.verified = verified[out.size()];
    const Signer signer = signer_of(s.contents);
    info.signer = signer.name;
    info.trusted = trust != nullptr && !signer.certificate.empty() && trust->trusts(signer.certificate, signer.others);
    // The texts come from the file as they are; only well-formed UTF-8
    // crosses the bridge.
    const std::string time_text = signing_time_text(s.time);
    if (const std::string_view time = trim_nuls(time_text); !time.empty()) {
      info.date = bridge::to_valid_utf8(pdfstr::pdf_date_display(time));
    }
    if (const std::string_view reason = trim_nuls(s.reason); !reason.empty()) info.reason = bridge::to_valid_utf8(reason);
    out.push_back(std::move(info));
  }
  return out;
}

}  // namespace folvane::lock
