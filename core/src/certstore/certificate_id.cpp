/*
 * Derives ids from the hash of the whole DER encoding, and recognises self-issued certificates by
 * comparing first the parsed names and then the encoded ones.
 */
#include "certstore/certificate_id.h"

#include "crypto/sha256.h"
#include "der/der_reader.h"
#include "sign/certificate.h"

namespace folvane::certstore {

std::string certificate_id(std::span<const std::uint8_t> der) {
  static constexpr char kHex[] = "0123456789abcdef";
  const crypto::Sha256Digest digest = crypto::sha256(der);
  std::string id;
  id.reserve(64);
  for (const std::uint8_t b : digest) {
    // High half first: the byte 0xA7 becomes "a7".
    id.push_back(kHex[b >> 4]);
    id.push_back(kHex[b & 0x0F]);
  }
  return id;
}

bool is_self_issued(std::span<const std::uint8_t> der) {
  const auto info = sign::parse_certificate(der);
  if (!info || info->subject != info->issuer) return false;
  const auto certificate = der::der_read_element(der);
  const auto parts = certificate ? der::der_read_children(certificate->content) : std::nullopt;
  if (!parts || parts->empty()) return false;
  const auto fields = der::der_read_children(parts->front().content);
  if (!fields) return false;
  // The version field is optional and shifts the others: with it issuer and subject are fields 3
  // and 5, without it 2 and 4, hence the minimum of v + 5.
  const std::size_t v = (!fields->empty() && fields->front().tag == der::kTagContext0) ? 1 : 0;
  if (fields->size() < v + 5) return false;
  return der::same_octets((*fields)[v + 2].element, (*fields)[v + 4].element);
}

}  // namespace folvane::certstore
