/*
 * Encrypts and decrypts the store file's bytes with OpenSSL's AES-256-GCM. seal() lays out header,
 * nonce, ciphertext and tag in one array; keeperOf() reads the keeper before the key is known, and
 * open() takes the same layout apart with the key fetched from there. Failures throw in newKey()
 * and seal(), while keeperOf() and open() answer none.
 */
#include "core/secure_store/store_cipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace folvane::app::store_cipher {
namespace {

constexpr char kMagic[] = "FVS1";
constexpr int kHeaderSize = 5;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext() { return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

QByteArray randomBytes(int n) {
  QByteArray bytes(n, Qt::Uninitialized);
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), n) != 1) {
    throw std::runtime_error("no secure random bytes");
  }
  return bytes;
}

const unsigned char* bytesOf(const QByteArray& a) { return reinterpret_cast<const unsigned char*>(a.constData()); }

}  // namespace

QByteArray newKey() { return randomBytes(kKeySize); }

QByteArray seal(Keeper keeper, const QByteArray& key, const QByteArray& plain) {
  if (key.size() != kKeySize) throw std::runtime_error("bad key size");
  QByteArray out = QByteArray(kMagic, 4) + char(keeper);
  // A new nonce for each call: the store is sealed again and again under one key, and GCM loses
  // its protection when a pair of key and nonce repeats.
  const QByteArray nonce = randomBytes(kNonceSize);
  out += nonce;
  auto ctx = newContext();
  int len = 0;
  QByteArray cipher(plain.size() + 16, Qt::Uninitialized);
  QByteArray tag(kTagSize, Qt::Uninitialized);
  // The nonce length is set before the key and nonce go in. The null output makes the last call
  // take associated data: `out` holds 17 bytes by now, of which the 5 of the header are
  // authenticated, so a changed keeper byte makes open() fail.
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytesOf(out), kHeaderSize) == 1;
  int total = 0;
  ok = ok && EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &len, bytesOf(plain),
                               int(plain.size())) == 1;
  total = len;
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + total, &len) == 1;
  total += len;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1;
  if (!ok) throw std::runtime_error("encryption failed");
  // Drops the 16 spare bytes. GCM does not pad, so 100 bytes of text become a file of 5 + 12 + 100
  // + 16 = 133.
  cipher.truncate(total);
  return out + cipher + tag;
}

std::optional<Keeper> keeperOf(const QByteArray& file) {
  // The shortest file is 33 bytes, an empty text sealed; the length test also keeps at(4) in
  // range.
  if (file.size() < kHeaderSize + kNonceSize + kTagSize || !file.startsWith(kMagic)) return std::nullopt;
  const auto keeper = static_cast<unsigned char>(file.at(4));
  if (keeper == 1) return Keeper::keyring;
  if (keeper == 2) return Keeper::keyFile;
  return std::nullopt;
}

std::optional<QByteArray> open(const QByteArray& key, const QByteArray& file) {
  if (key.size() != kKeySize || !keeperOf(file)) return std::nullopt;
  const QByteArray nonce = file.mid(kHeaderSize, kNonceSize);
  // Not negative, since keeperOf() has checked the length: a file of 133 bytes leaves 100 here.
  const QByteArray cipher = file.mid(kHeaderSize + kNonceSize, file.size() - kHeaderSize - kNonceSize - kTagSize);
  QByteArray tag = file.right(kTagSize);
  auto ctx = newContext();
  int len = 0;
  QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytesOf(file), kHeaderSize) == 1;
  ok = ok && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, bytesOf(cipher),
                               int(cipher.size())) == 1;
  int total = len;
  // The final step compares this tag, so it has to be set before; the decrypted bytes are not
  // handed out until that has succeeded.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1;
  ok = ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + total, &len) == 1;
  if (!ok) return std::nullopt;
  total += len;
  plain.truncate(total);
  return plain;
}

}  // namespace folvane::app::store_cipher
