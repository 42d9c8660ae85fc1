/*
 * Completes a pending signature: the session is taken from the store, the signature value is
 * wrapped with the signed attributes and certificates in a CMS container, and the container is
 * written as hexadecimal into the run kept free in the prepared file. The container is then
 * verified against the digest stored at preparation before the file is released. Both finishing
 * functions share this path and differ only in answering a copy of the file or its block.
 */
#include "sign/sign_finish.h"

#include "der/cms_signature.h"
#include "der/ecdsa_signature.h"
#include "sign/certificate.h"
#include "sign/sign_session.h"
#include "sign/signature_check.h"

#include <utility>

namespace folvane::sign {

bool write_container(std::span<std::uint8_t> file, std::uint64_t start, std::uint64_t length, const bridge::Bytes& container) {
  // Each octet takes two digits, so a run of 11192 digits holds at most 5596 octets. Comparing
  // `start` first keeps the subtraction from wrapping below zero.
  if (length / 2 < container.size() || start > file.size() || file.size() - start < length) return false;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::uint8_t* out = file.data() + start;
  for (const std::uint8_t octet : container) {
    *out++ = static_cast<std::uint8_t>(kHex[octet >> 4]);
    *out++ = static_cast<std::uint8_t>(kHex[octet & 0x0F]);
  }
  return true;
}

namespace {

engine::EngineError refusal(const char* message) { return engine::EngineError::pdf(std::string("ondertekenen: ") + message); }

// Completes the session of `id` in its own prepared file.
engine::Result<PreparedFile> finish_session(std::uint32_t id, const bridge::Bytes& signature) {
  // The session leaves the store before any check, so a refusal below spends it too and a second
  // finish with this id finds nothing.
  std::optional<SignSession> taken = take_sign_session(id);
  if (!taken) return refusal("onbekende of verlopen ondertekening");
  SignSession& session = *taken;
  if (signature.empty()) return refusal("geen handtekening ontvangen");
  if (session.chain.empty()) return refusal(der::kCmsInternalError);

  auto signer = parse_certificate(session.chain.front());
  if (!signer) return signer.error();

  bridge::Bytes value = signature;
  // An EC value is converted to DER using the size of the signer's curve; any other value goes
  // into the container unchanged.
  if (session.is_ec) {
    auto converted = der::ecdsa_signature_der(signature, signer->ec_curve_bytes);
    if (!converted) return refusal(der::kInvalidEcdsaSignature);
    value = std::move(*converted);
  }
  const auto container = der::build_cms_signature({session.signed_attributes, value, session.is_ec, session.chain,
                                                   signer->issuer_element, signer->serial_element});
  if (!container) return refusal(der::kCmsInternalError);
  // The run lies between the two hashed ranges, so filling it leaves the stored document digest
  // valid and the file needs no second hash.
  if (!write_container(session.prepared.bytes(), session.contents_start, session.contents_length, *container)) {
    return refusal("de handtekening past niet in de gereserveerde ruimte");
  }
  if (!signature_verifies(*container, session.chain.front(), session.document_digest)) {
    return refusal("de handtekening is ongeldig");
  }
  return std::move(session.prepared);
}

}  // namespace

engine::Result<bridge::Bytes> sign_finish_document(std::uint32_t id, const bridge::Bytes& signature) {
  auto finished = finish_session(id, signature);
  if (!finished) return finished.error();
  const std::span<const std::uint8_t> file = std::as_const(*finished).bytes();
  return bridge::Bytes(file.begin(), file.end());
}

engine::Result<bridge::ReplyFrame> sign_finish_frame(std::uint32_t id, const bridge::Bytes& signature) {
  auto finished = finish_session(id, signature);
  if (!finished) return finished.error();
  return std::move(*finished).take_frame();
}

void sign_cancel(std::uint32_t id) { take_sign_session(id); }

}  // namespace folvane::sign
