#pragma once
// The application's one store of secrets (sign-in tokens, the signature
// vault): string values under string keys, kept as an encrypted JSON object
// in "secure-store.bin" of the settings folder. The 32-byte key lives in the
// user's keyring where one answers, else in "secure-store.key" beside the
// store, readable only by the user. Once the store is written with a key from
// one place, that key is read from there ever after: a keyring that stops
// answering, a lost key or changed bytes make every read and write fail with
// a Dutch text (UserError), and the store file is never replaced.
//
// Every call is synchronous and may block on the keyring; the asynchronous
// forms run on the store's own thread, one operation at a time, in the order
// they were asked for.
#include <QByteArray>
#include <QFuture>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/secure_store/keyring_access.h"

class QThreadPool;

namespace folvane::app {

class SecureStore {
 public:
  // `folder` is asked for the store's folder on every operation.
  SecureStore(std::function<QString()> folder, std::shared_ptr<KeyringAccess> keyring);
  ~SecureStore();
  SecureStore(const SecureStore&) = delete;
  SecureStore& operator=(const SecureStore&) = delete;

  // The store in SettingsStore::folder() with the user's Secret Service.
  static SecureStore& instance();
  // Replaces the keyring of instance() (tests; null goes back to the Secret
  // Service).
  static void setKeyringForTesting(std::shared_ptr<KeyringAccess> keyring);

  static QString fileName() { return QStringLiteral("secure-store.bin"); }
  static QString keyFileName() { return QStringLiteral("secure-store.key"); }

  // The value under `key`, or none. Throws UserError.
  std::optional<QString> read(const QString& key);
  // Throws UserError; the store file is unchanged on failure.
  void write(const QString& key, const QString& value);
  // Removing an absent key (or from an absent store) succeeds without a write.
  void remove(const QString& key);

  QFuture<std::optional<QString>> readAsync(const QString& key);
  QFuture<void> writeAsync(const QString& key, const QString& value);
  QFuture<void> removeAsync(const QString& key);

  void setKeyring(std::shared_ptr<KeyringAccess> keyring);

 private:
  struct Key;
  struct Contents;
  Contents load(const QString& folder);
  Key keyFor(const QString& folder, std::optional<int> keeper, bool create);
  void save(const QString& folder, const Contents& contents);

  std::function<QString()> _folder;
  std::shared_ptr<KeyringAccess> _keyring;
  QMutex _mutex;
  std::unique_ptr<QThreadPool> _worker;
};

}  // namespace folvane::app
