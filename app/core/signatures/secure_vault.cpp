/*
 * Seals and opens byte blobs with AES-256-GCM under a key that comes from a key store and is made
 * on first use. encrypt and decrypt wait for _secret, which shares one key lookup between callers,
 * and then hand the key to the static seal or open. Behind it _loadKey reads the stored key or
 * makes one, and the platform key store moves a key from its older name during that read.
 */
#include "core/signatures/secure_vault.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "core/async/user_error.h"
#include "core/secure_store/secure_store.h"

namespace folvane::app {

namespace {

const char kMagic[] = "ZQV1";

UserError notABlob() { return UserError(QStringLiteral("geen versleuteld bestand")); }
UserError mismatch() {
  return UserError(QStringLiteral("het versleutelde bestand is beschadigd of hoort bij een andere sleutel"));
}
UserError badKey() { return UserError(QStringLiteral("de sleutel van de handtekeningenkluis is ongeldig")); }

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

const unsigned char* bytesOf(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

}  // namespace

// ---- key store -------------------------------------------------------------

QFuture<std::optional<QString>> PlatformVaultKeyStore::read() { return readMoving(); }

Async<std::optional<QString>> PlatformVaultKeyStore::readMoving() {
  SecureStore* store = _store;
  std::optional<QString> current = co_await store->readAsync(keyName());
  if (current) co_return current;
  std::optional<QString> older = co_await store->readAsync(olderKeyName());
  if (!older) co_return std::optional<QString>();
  // Write before remove: if the write fails, the older entry is still there for the next read. If
  // only the remove fails, that read finds the key under the new name.
  co_await store->writeAsync(keyName(), *older);
  co_await store->removeAsync(olderKeyName());
  co_return older;
}

QFuture<void> PlatformVaultKeyStore::write(const QString& text) { return _store->writeAsync(keyName(), text); }

// ---- vault -----------------------------------------------------------------

SecureVault::SecureVault(std::shared_ptr<VaultKeyStore> keys) : _keys(std::move(keys)) {}

SecureVault& SecureVault::instance() {
  static SecureVault* vault = new SecureVault(std::make_shared<PlatformVaultKeyStore>(SecureStore::instance()));
  return *vault;
}

bool SecureVault::isEncrypted(const QByteArray& bytes) { return bytes.size() >= 4 && bytes.startsWith(kMagic); }

// A nonce must not come back under the same key, or GCM loses its protection; encryptWithKey draws
// a new one per call. For 100 bytes the result is 132 long: ciphertext from 16, tag from 116.
QByteArray SecureVault::seal(const QByteArray& key, const QByteArray& nonce, const QByteArray& bytes,
                             const QString& purpose) {
  // OpenSSL gets bare pointers without lengths, so a short key or nonce would be read past its
  // end.
  if (key.size() != 32) throw badKey();
  if (nonce.size() != kNonceBytes) throw UserError(QStringLiteral("versleutelen mislukt"));
  const QByteArray aad = purpose.toUtf8();
  Cipher ctx(EVP_CIPHER_CTX_new());
  QByteArray out(kHeaderBytes + bytes.size() + kTagBytes, Qt::Uninitialized);
  memcpy(out.data(), kMagic, 4);
  memcpy(out.data() + 4, nonce.constData(), kNonceBytes);
  auto* body = reinterpret_cast<unsigned char*>(out.data() + kHeaderBytes);
  int len = 0, total = 0;
  // The nonce length must be set before key and nonce go in, and the purpose must come before the
  // data. An update with a null output takes associated data: authenticated, but not written to
  // the blob.
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) == 1 &&
            (aad.isEmpty() || EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytesOf(aad), int(aad.size())) == 1);
  if (ok && !bytes.isEmpty()) {
    ok = EVP_EncryptUpdate(ctx.get(), body, &len, bytesOf(bytes), int(bytes.size())) == 1;
    total = len;
  }
  // The tag exists only after the final step, which adds no bytes in GCM.
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), body + total, &len) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, body + bytes.size()) == 1;
  if (!ok) throw UserError(QStringLiteral("versleutelen mislukt"));
  return out;
}

QByteArray SecureVault::open(const QByteArray& key, const QByteArray& blob, const QString& purpose) {
  if (!isEncrypted(blob) || blob.size() < kSmallestBlob) throw notABlob();
  if (key.size() != 32) throw badKey();
  const QByteArray aad = purpose.toUtf8();
  const QByteArray nonce = blob.mid(4, kNonceBytes);
  // A blob of exactly 32 bytes is a sealed empty array: n is 0 and only the tag is checked.
  const qsizetype n = blob.size() - kSmallestBlob;
  QByteArray tag = blob.right(kTagBytes);
  QByteArray plain(n, Qt::Uninitialized);
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  Cipher ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) == 1 &&
            (aad.isEmpty() || EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytesOf(aad), int(aad.size())) == 1);
  int total = 0;
  if (ok && n > 0) {
    ok = EVP_DecryptUpdate(ctx.get(), out, &len, bytesOf(blob) + kHeaderBytes, int(n)) == 1;
    total = len;
  }
  // The final step compares the tag, so the tag must be set first; until that succeeds the bytes
  // in plain are unverified.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
       EVP_DecryptFinal_ex(ctx.get(), out + total, &len) == 1;
  if (!ok) {
    plain.fill('\0');
    throw mismatch();
  }
  return plain;
}

QFuture<QByteArray> SecureVault::encrypt(const QByteArray& bytes, const QString& purpose) {
  return encryptWithKey(bytes, purpose);
}

QFuture<QByteArray> SecureVault::decrypt(const QByteArray& blob, const QString& purpose) {
  // Refused before the key lookup, so input that is no blob does not make the key store read or
  // create a key.
  if (!isEncrypted(blob) || blob.size() < kSmallestBlob) return refusedWith<QByteArray>(notABlob());
  return decryptWithKey(blob, purpose);
}

// Takes its arguments by value: the caller's references may be gone once the key arrives.
Async<QByteArray> SecureVault::encryptWithKey(QByteArray bytes, QString purpose) {
  const QByteArray key = co_await _secret();
  QByteArray nonce(kNonceBytes, Qt::Uninitialized);
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1)
    throw UserError(QStringLiteral("versleutelen mislukt: geen veilige willekeurige bytes"));
  co_return seal(key, nonce, bytes, purpose);
}

Async<QByteArray> SecureVault::decryptWithKey(QByteArray blob, QString purpose) {
  const QByteArray key = co_await _secret();
  co_return open(key, blob, purpose);
}

Async<QByteArray> SecureVault::_secret() {
  // Calls that arrive during a lookup wait on the same future, so two first calls cannot each make
  // a key and overwrite the other's. A successful lookup stays here and serves later calls.
  if (!_pending) {
    _pending = _loadKey().future();
    ++_lookup;
  }
  const QFuture<QByteArray> mine = *_pending;
  const quint64 lookup = _lookup;
  std::exception_ptr failure;
  QByteArray key;
  try {
    key = co_await mine;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Forgets only the lookup that failed. Say two callers wait on lookup 1: the first resets it,
    // a new call starts lookup 2, and the second caller then sees 2 instead of 1 and leaves it
    // alone.
    if (_pending && _lookup == lookup) _pending.reset();
    std::rethrow_exception(failure);
  }
  co_return key;
}

Async<QByteArray> SecureVault::_loadKey() {
  std::shared_ptr<VaultKeyStore> keys = _keys;
  const std::optional<QString> stored = co_await keys->read();
  if (!stored) {
    QByteArray key(32, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), 32) != 1)
      throw UserError(QStringLiteral("de sleutel van de handtekeningenkluis kon niet worden gemaakt"));
    // Stored before it is returned: if the write fails, nothing gets encrypted under a key that
    // would be lost.
    co_await keys->write(QString::fromLatin1(key.toBase64()));
    co_return key;
  }
  // A text that is not base64 fails instead of being replaced, as a new key could not open
  // existing blobs. The length is tested in seal and open.
  const auto decoded = QByteArray::fromBase64Encoding(stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw badKey();
  co_return decoded.decoded;
}

}  // namespace folvane::app
