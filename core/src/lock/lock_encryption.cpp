/*
 * Loads the bytes with qpdf, gives the document an ID if it lacks one, and writes it out again
 * under a fresh owner password that is wiped on leaving. OpenSSL supplies the password, the ID and
 * qpdf's own random data, the last through a provider installed during static initialisation.
 * Exceptions raised after loading become returned errors, and the caller's bytes are replaced once
 * the new file is complete.
 */
#include "lock/lock_encryption.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <qpdf/QUtil.hh>
#include <qpdf/RandomDataProvider.hh>

#include <stdexcept>
#include <string>

#include "lock/qpdf_io.h"

namespace folvane::lock {
namespace {

// RAND_bytes takes an int length, so a longer request is refused before the cast. Throwing keeps a
// caller from going on with an unfilled buffer.
void random_bytes(unsigned char* out, std::size_t len) {
  if (len > static_cast<std::size_t>(INT32_MAX) || RAND_bytes(out, static_cast<int>(len)) != 1) {
    throw std::runtime_error("geen willekeurige gegevens beschikbaar");
  }
}

// qpdf draws the file key and the initialisation vectors from the same
// source as the owner password.
class OpenSslRandom final : public RandomDataProvider {
 public:
  void provideRandomData(unsigned char* data, size_t len) override { random_bytes(data, len); }
};

// Installed when the library is loaded, before any thread uses qpdf.
const bool g_random_installed = [] {
  // qpdf stores the pointer, so the provider needs static lifetime.
  static OpenSslRandom provider;
  QUtil::setRandomDataProvider(&provider);
  return true;
}();

// 24 random bytes as 48 lower-case hex digits. The caller wipes it.
std::string random_owner_password() {
  unsigned char raw[24];
  random_bytes(raw, sizeof raw);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(48, '0');
  for (std::size_t i = 0; i < sizeof raw; ++i) {
    // High half first: byte 0x3F becomes the characters 3 and f.
    text[2 * i] = kHex[raw[i] >> 4];
    text[2 * i + 1] = kHex[raw[i] & 0x0F];
  }
  // Unlike a plain memset on a dying buffer, this call is not optimised away.
  OPENSSL_cleanse(raw, sizeof raw);
  return text;
}

// Wipes a secret held in a string when it goes out of scope.
struct WipeOnExit {
  std::string& secret;
  ~WipeOnExit() {
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  }
};

void give_random_id_when_missing(QPDF& pdf) {
  QPDFObjectHandle trailer = pdf.getTrailer();
  if (trailer.hasKey("/ID")) return;
  unsigned char raw[16];
  random_bytes(raw, sizeof raw);
  const std::string id(reinterpret_cast<const char*>(raw), sizeof raw);
  trailer.replaceKey("/ID", QPDFObjectHandle::newArray(
                                {QPDFObjectHandle::newString(id), QPDFObjectHandle::newString(id)}));
}

engine::EngineError failure(const std::string& cause) {
  return engine::EngineError::pdf("vergrendelen mislukt: " + cause);
}

}  // namespace

std::uint32_t permission_word(bridge::PdfLock level) {
  return level == bridge::PdfLock::signOnly ? 2836u : 2580u;
}

std::int32_t written_permissions(bridge::PdfLock level) {
  const std::uint32_t reserved = (1u << 6) | (1u << 7) | 0xFFFFF000u;
  return static_cast<std::int32_t>(permission_word(level) | reserved);
}

// Level none must be filtered out before, as lock_pass does: here it would encrypt like sealed.
std::optional<engine::EngineError> encrypt_for_lock(bridge::Bytes& bytes, bridge::PdfLock level) {
  (void)g_random_installed;
  auto loaded = load_pdf(bytes);
  if (auto* f = std::get_if<LoadFailure>(&loaded)) {
    if (f->needs_password) return engine::EngineError::pdf("dit document is met een wachtwoord beveiligd");
    return failure(f->text);
  }
  QPDF& pdf = *std::get<std::unique_ptr<QPDF>>(loaded);
  try {
    give_random_id_when_missing(pdf);
    std::string owner = random_owner_password();
    // Declared after the string it refers to, so it is destroyed first, also when writing throws.
    WipeOnExit wipe{owner};
    const bool form_filling = level == bridge::PdfLock::signOnly;
    // pdf reads the old bytes lazily, so they must stay until write_pdf returns, and nothing may
    // read pdf after the assignment. The 1024 is spare capacity, not a limit.
    bytes = write_pdf(pdf, bytes.size() + 1024, [&](QPDFWriter& w) {
      w.setPreserveEncryption(false);
      w.setR6EncryptionParameters("", owner.c_str(), /*allow_accessibility=*/true, /*allow_extract=*/true,
                                  /*allow_assemble=*/false, /*allow_annotate_and_form=*/false, form_filling,
                                  /*allow_modify_other=*/false, qpdf_r3p_full, /*encrypt_metadata_aes=*/true);
    });
  } catch (const std::exception& e) {
    return failure(e.what());
  }
  return std::nullopt;
}

}  // namespace folvane::lock
