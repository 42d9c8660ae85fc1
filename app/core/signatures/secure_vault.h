#pragma once
// The encrypted files of the signature library: AES-256-GCM under one 32-byte
// key per user, kept (base64) in the account's secure store. A blob is
// "ZQV1", a 12-byte random nonce, the ciphertext and the 16-byte tag; the
// blob's purpose is its associated data, so no blob can stand in for another.
#include <QByteArray>
#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

#include "core/async/async_task.h"

namespace folvane::app {

class SecureStore;

// Where the vault's key is kept.
class VaultKeyStore {
 public:
  virtual ~VaultKeyStore() = default;
  virtual QFuture<std::optional<QString>> read() = 0;
  virtual QFuture<void> write(const QString& text) = 0;
};

// The key in the secure store under "folvane.signature-key.v1"; a key under
// the older name "trel.signature-key.v1" moves to it on first read.
class PlatformVaultKeyStore : public VaultKeyStore {
 public:
  explicit PlatformVaultKeyStore(SecureStore& store) : _store(&store) {}
  static QString keyName() { return QStringLiteral("folvane.signature-key.v1"); }
  static QString olderKeyName() { return QStringLiteral("trel.signature-key.v1"); }
  QFuture<std::optional<QString>> read() override;
  QFuture<void> write(const QString& text) override;

 private:
  Async<std::optional<QString>> readMoving();
  SecureStore* _store;
};

class SecureVault {
 public:
  explicit SecureVault(std::shared_ptr<VaultKeyStore> keys);
  // The vault on SecureStore::instance().
  static SecureVault& instance();

  static constexpr int kNonceBytes = 12;
  static constexpr int kTagBytes = 16;
  static constexpr int kHeaderBytes = 4 + kNonceBytes;
  static constexpr int kSmallestBlob = kHeaderBytes + kTagBytes;

  // Fails with UserError when the key cannot be read or made.
  QFuture<QByteArray> encrypt(const QByteArray& bytes, const QString& purpose);
  // Fails with UserError "geen versleuteld bestand" for input that is no
  // blob, and with a Dutch text when key, purpose or bytes do not match.
  QFuture<QByteArray> decrypt(const QByteArray& blob, const QString& purpose);
  static bool isEncrypted(const QByteArray& bytes);

  // The cipher itself, on the calling thread; both throw UserError.
  static QByteArray seal(const QByteArray& key, const QByteArray& nonce, const QByteArray& bytes,
                         const QString& purpose);
  static QByteArray open(const QByteArray& key, const QByteArray& blob, const QString& purpose);

 private:
  Async<QByteArray> encryptWithKey(QByteArray bytes, QString purpose);
  Async<QByteArray> decryptWithKey(QByteArray blob, QString purpose);
  // The shared key lookup; a failed one is forgotten so the next call retries.
  Async<QByteArray> _secret();
  Async<QByteArray> _loadKey();

  std::shared_ptr<VaultKeyStore> _keys;
  std::optional<QFuture<QByteArray>> _pending;
  quint64 _lookup = 0;
};

}  // namespace folvane::app
