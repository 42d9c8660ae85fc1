/*
 * Reads and writes the secret store as a whole: an operation takes _mutex, asks for the folder,
 * lets load() decrypt the file into a Contents, and after a change has save() encrypt all of it
 * again. keyFor() supplies the key, from the place the file's header names or, when there is no
 * file yet, by reusing or making one. load(), keyFor() and save() take no lock themselves: the
 * caller holds the mutex, which is not recursive. Failures go through fail(), which throws a
 * UserError.
 */
#include "core/secure_store/secure_store.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent>

#include "core/async/user_error.h"
#include "core/secure_store/private_file.h"
#include "core/secure_store/store_cipher.h"
#include "core/settings/private_folder.h"
#include "core/settings/settings_store.h"

namespace folvane::app {

using store_cipher::Keeper;

struct SecureStore::Key {
  Keeper keeper;
  QByteArray bytes;
};

// The decrypted store on its way from load() through one change to save(). Carrying the key along
// spares save() a second lookup and keeps the file with the keeper it already had.
struct SecureStore::Contents {
  std::optional<Key> key;  // set when the file exists
  QJsonObject values;
};

namespace {

[[noreturn]] void fail(const QString& text) { throw UserError(text); }

QString keyringSilent(const QString& reason) {
  return QStringLiteral("De beveiligde opslag is niet te openen: de sleutelbos antwoordt niet (%1).").arg(reason);
}

QString keyMissing() { return QStringLiteral("De beveiligde opslag is niet te openen: de sleutel ontbreekt."); }

QString keyFileOpen() {
  return QStringLiteral(
      "Het sleutelbestand van de beveiligde opslag is ook voor anderen leesbaar en wordt niet gebruikt.");
}

QString damaged() { return QStringLiteral("De beveiligde opslag is beschadigd of hoort bij een andere sleutel."); }

QString readFailed(const QString& reason) {
  return QStringLiteral("De beveiligde opslag kon niet worden gelezen: %1").arg(reason);
}

QString writeFailed(const QString& reason) {
  return QStringLiteral("De beveiligde opslag kon niet worden bewaard: %1").arg(reason);
}

// A missing file is no error here: the answer is empty with `exists` false, and keyFor() decides
// whether that means a lost key or a new one to make.
QByteArray readKeyFile(const QString& path, bool* exists) {
  const auto file = private_file::read(path);
  *exists = file.exists;
  if (!file.exists) return {};
  if (file.error) fail(readFailed(*file.error));
  if (file.othersMayRead) fail(keyFileOpen());
  if (file.bytes.size() != store_cipher::kKeySize) fail(damaged());
  return file.bytes;
}

std::shared_ptr<KeyringAccess>& instanceKeyring() {
  static std::shared_ptr<KeyringAccess> keyring = KeyringAccess::secretService();
  return keyring;
}

}  // namespace

SecureStore::SecureStore(std::function<QString()> folder, std::shared_ptr<KeyringAccess> keyring)
    : _folder(std::move(folder)), _keyring(std::move(keyring)), _worker(std::make_unique<QThreadPool>()) {
  _worker->setMaxThreadCount(1);
}

// Queued operations hold a bare `this`, so they have to finish while the members still exist.
SecureStore::~SecureStore() { _worker->waitForDone(); }

SecureStore& SecureStore::instance() {
  static SecureStore store([] { return SettingsStore::folder(); }, instanceKeyring());
  return store;
}

void SecureStore::setKeyringForTesting(std::shared_ptr<KeyringAccess> keyring) {
  instance().setKeyring(keyring ? std::move(keyring) : KeyringAccess::secretService());
}

void SecureStore::setKeyring(std::shared_ptr<KeyringAccess> keyring) {
  // Waits for an operation in progress, so that no operation sees two keyrings.
  QMutexLocker lock(&_mutex);
  _keyring = std::move(keyring);
}

SecureStore::Key SecureStore::keyFor(const QString& folder, std::optional<int> keeper, bool create) {
  const QString keyPath = QDir(folder).filePath(keyFileName());
  // A set `keeper` is binding: when its place has no key the call fails, and the other place is
  // not tried. An empty `keeper` equals neither value, so a new store passes both branches.
  if (keeper == int(Keeper::keyring)) {
    const auto found = _keyring->lookup(folder);
    if (found.status == KeyringAccess::Status::found) return {Keeper::keyring, found.key};
    if (found.status == KeyringAccess::Status::absent) fail(keyMissing());
    fail(keyringSilent(found.error));
  }
  if (keeper == int(Keeper::keyFile)) {
    bool exists = false;
    QByteArray key = readKeyFile(keyPath, &exists);
    if (!exists) fail(keyMissing());
    return {Keeper::keyFile, key};
  }
  if (!create) fail(keyMissing());
  // A new store: a key that is already kept somewhere is used again.
  const auto found = _keyring->lookup(folder);
  if (found.status == KeyringAccess::Status::found) return {Keeper::keyring, found.key};
  bool exists = false;
  QByteArray key = readKeyFile(keyPath, &exists);
  if (exists) return {Keeper::keyFile, key};
  key = store_cipher::newKey();
  // Only a keyring that answered without a key is given the new one. When it did not answer, or
  // fails to store it, the same new key goes to the key file instead.
  if (found.status == KeyringAccess::Status::absent) {
    QString error;
    if (_keyring->store(folder, key, &error)) return {Keeper::keyring, key};
  }
  private_folder::make(folder);
  if (const auto error = private_file::createExclusively(keyPath, key, &exists)) {
    // With `exists` set another key file came first, and its key replaces ours, which has sealed
    // nothing yet.
    if (!exists) fail(writeFailed(*error));
    key = readKeyFile(keyPath, &exists);  // made by someone else meanwhile
  }
  return {Keeper::keyFile, key};
}

SecureStore::Contents SecureStore::load(const QString& folder) {
  // A store or key planted by someone else (or a link) is set aside: a new
  // store is made rather than one read or written through it.
  private_folder::setAsideForeign(folder, {fileName(), keyFileName()});
  const auto file = private_file::read(QDir(folder).filePath(fileName()));
  // No key in the result tells save() that it has to find or make one.
  if (!file.exists) return {};
  if (file.error) fail(readFailed(*file.error));
  const auto keeper = store_cipher::keeperOf(file.bytes);
  if (!keeper) fail(damaged());
  // `create` is false because a new key could not open this file.
  Key key = keyFor(folder, int(*keeper), false);
  const auto plain = store_cipher::open(key.bytes, file.bytes);
  if (!plain) fail(damaged());
  const QJsonDocument json = QJsonDocument::fromJson(*plain);
  if (!json.isObject()) fail(damaged());
  return {std::move(key), json.object()};
}

void SecureStore::save(const QString& folder, const Contents& contents) {
  const Key key = contents.key ? *contents.key : keyFor(folder, std::nullopt, true);
  const QByteArray plain = QJsonDocument(contents.values).toJson(QJsonDocument::Compact);
  QByteArray sealed;
  try {
    sealed = store_cipher::seal(key.keeper, key.bytes, plain);
  } catch (const std::exception& e) {
    fail(writeFailed(QString::fromUtf8(e.what())));
  }
  // The folder must exist first, as the temporary file is created in it. Encryption is already
  // done, so a failure there has left the old file alone.
  private_folder::make(folder);
  if (const auto error = private_file::writeAtomically(QDir(folder).filePath(fileName()), sealed)) {
    fail(writeFailed(*error));
  }
}

std::optional<QString> SecureStore::read(const QString& key) {
  QMutexLocker lock(&_mutex);
  const Contents contents = load(_folder());
  const QJsonValue value = contents.values.value(key);
  // An absent key gives an undefined value, which is no string; a stored empty string is still
  // answered as a value.
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

void SecureStore::write(const QString& key, const QString& value) {
  QMutexLocker lock(&_mutex);
  const QString folder = _folder();
  Contents contents = load(folder);
  contents.values.insert(key, value);
  save(folder, contents);
}

void SecureStore::remove(const QString& key) {
  QMutexLocker lock(&_mutex);
  const QString folder = _folder();
  Contents contents = load(folder);
  // Returning here also keeps save() from making a key and a file for a store that does not exist.
  if (!contents.values.contains(key)) return;
  contents.values.remove(key);
  save(folder, contents);
}

QFuture<std::optional<QString>> SecureStore::readAsync(const QString& key) {
  // The key is captured by value, since the caller's string may be gone before the worker gets to
  // it.
  return QtConcurrent::run(_worker.get(), [this, key] { return read(key); });
}

QFuture<void> SecureStore::writeAsync(const QString& key, const QString& value) {
  return QtConcurrent::run(_worker.get(), [this, key, value] { write(key, value); });
}

QFuture<void> SecureStore::removeAsync(const QString& key) {
  return QtConcurrent::run(_worker.get(), [this, key] { remove(key); });
}

}  // namespace folvane::app
