/*
 * Reads one DER certificate into a CertificateInfo by walking its nested elements by position, and
 * copies the displayable part of that into a bridge record. parse_certificate first settles where
 * the fields lie, then identifies the key type, and only then reads key usage, names and times.
 * Structure it cannot walk or a key that is neither RSA nor EC ends the parse with a refusal,
 * while an unreadable key usage or EC point does not.
 */
#include "sign/certificate.h"

#include "der/der_writer.h"
#include "der/oids.h"

namespace folvane::sign {
namespace {

using der::DerElement;
using Span = std::span<const std::uint8_t>;

engine::EngineError refusal(const char* message) { return engine::EngineError::pdf(std::string("ondertekenen: ") + message); }

// Whether keyUsage allows signatures: digitalSignature (0x80) or
// nonRepudiation (0x40) in the first octet of the bits. A keyUsage that
// cannot be read leaves `can_sign` as it was; a later one overrides.
void read_key_usage(const std::vector<DerElement>& fields, std::size_t from, bool& can_sign) {
  for (std::size_t i = from; i < fields.size(); ++i) {
    if (fields[i].tag != der::kTagContext3) continue;
    // The [3] field wraps a single element, whose children are the extensions; hence two reads.
    const auto extensions = der::der_read_element(fields[i].content);
    const auto list = extensions ? der::der_read_children(extensions->content) : std::nullopt;
    if (!list) return;
    const der::Bytes key_usage = der::der_oid(der::oid::kKeyUsage);
    for (const DerElement& extension : *list) {
      const auto parts = der::der_read_children(extension.content);
      if (!parts || parts->empty() || !der::same_octets(parts->front().element, key_usage)) continue;
      // The value is taken from the back because an optional critical flag may stand between the
      // identifier and the OCTET STRING.
      const DerElement& value = parts->back();
      if (value.tag != der::kTagOctetString) continue;
      const auto bits = der::der_read_element(value.content);
      if (!bits) continue;
      // content[0] counts the unused bits, so the flags start at content[1]. The comparison holds
      // exactly when 0x80 or 0x40 is set: 0xC0 and 0x40 pass, 0x06 does not. A value without flag
      // octets gives false.
      can_sign = bits->content.size() >= 2 && bits->content[1] >= 0x40;
    }
    return;  // only the first [3] counts
  }
}

// The coordinate length of an EC public point: 04 X Y (uncompressed) or
// 02/03 X (compressed), inside the BIT STRING after its unused-bits octet.
std::size_t ec_coordinate_length(const std::vector<DerElement>& key_info) {
  if (key_info.size() < 2 || key_info[1].tag != der::kTagBitString) return 0;
  const Span bits = key_info[1].content;
  if (bits.size() < 3 || bits[0] != 0) return 0;
  const Span point = bits.subspan(1);
  // For P-256 the uncompressed point has 65 octets, so 64 / 2 = 32; the compressed one has 33, so
  // 33 - 1 = 32.
  if (point[0] == 0x04 && (point.size() - 1) % 2 == 0) return (point.size() - 1) / 2;
  if (point[0] == 0x02 || point[0] == 0x03) return point.size() - 1;
  return 0;
}

}  // namespace

CertificateResult parse_certificate(Span der) {
  const auto certificate = der::der_read_element(der);
  const auto parts = certificate ? der::der_read_children(certificate->content) : std::nullopt;
  if (!parts || parts->empty()) return refusal(kInvalidCertificate);
  const auto fields = der::der_read_children(parts->front().content);
  if (!fields) return refusal(kInvalidCertificate);

  // The version field [0] is optional and moves all later fields up by one: the serial number is
  // field 1 with it and field 0 without. The six fields from the serial number to the key must be
  // there.
  const std::size_t v = (!fields->empty() && fields->front().tag == der::kTagContext0) ? 1 : 0;
  if (fields->size() < v + 6) return refusal(kInvalidCertificate);
  const DerElement& serial = (*fields)[v];
  const DerElement& issuer = (*fields)[v + 2];
  const DerElement& subject = (*fields)[v + 4];

  const auto validity = der::der_read_children((*fields)[v + 3].content);
  if (!validity) return refusal(kInvalidCertificate);

  const auto key_info = der::der_read_children((*fields)[v + 5].content);
  if (!key_info || key_info->empty()) return refusal(kInvalidCertificate);
  const auto algorithm = der::der_read_children(key_info->front().content);
  if (!algorithm || algorithm->empty()) return refusal(kInvalidCertificate);

  CertificateInfo info;
  const Span key_type = algorithm->front().element;
  if (der::same_octets(key_type, der::der_oid(der::oid::kRsaEncryption))) {
    info.is_ec = false;
  } else if (der::same_octets(key_type, der::der_oid(der::oid::kEcPublicKey))) {
    info.is_ec = true;
    info.ec_curve_bytes = ec_coordinate_length(*key_info);
  } else {
    // Comes before the times are read, so a certificate with both an unsupported key and
    // unreadable times is reported for its key.
    return refusal(kUnsupportedKey);
  }

  // Starts after the key; other optional fields there are passed over by tag.
  read_key_usage(*fields, v + 6, info.can_sign);
  info.subject = certificate_name_text(subject.content);
  info.issuer = certificate_name_text(issuer.content);

  const auto not_before = der_time_to_unix(*validity, 0);
  const auto not_after = der_time_to_unix(*validity, 1);
  if (!not_before || !not_after) return refusal(kInvalidCertificate);
  info.not_before = *not_before;
  info.not_after = *not_after;

  // Whole elements, tag and length included, that still point into `der`.
  info.serial_element = serial.element;
  info.issuer_element = issuer.element;
  return info;
}

// Leaves out the element views, so the record does not depend on the certificate's octets staying
// alive.
bridge::PdfCertificate to_pdf_certificate(const CertificateInfo& info, std::string id) {
  bridge::PdfCertificate out;
  out.id = std::move(id);
  out.name = info.subject;
  out.issuer = info.issuer;
  out.validFrom = info.not_before;
  out.validUntil = info.not_after;
  out.isEc = info.is_ec;
  out.canSign = info.can_sign;
  return out;
}

}  // namespace folvane::sign
