#pragma once
// Where the secure store keeps its key when the desktop offers a keyring: the
// Secret Service (through libsecret), one secret per store folder under the
// schema "nl.folvane.SecureStore" with the attribute "folder".
#include <QByteArray>
#include <QString>
#include <memory>

namespace folvane::app {

class KeyringAccess {
 public:
  enum class Status { found, absent, unavailable };
  struct Lookup {
    Status status = Status::unavailable;
    QByteArray key;  // when found
    QString error;   // when unavailable: the keyring's own text
  };

  virtual ~KeyringAccess() = default;
  virtual Lookup lookup(const QString& folder) = 0;
  // False with the keyring's text in `error` when the key was not stored.
  virtual bool store(const QString& folder, const QByteArray& key, QString* error) = 0;

  // The user's Secret Service.
  static std::shared_ptr<KeyringAccess> secretService();
  // A keyring that never answers: the key-file path.
  static std::shared_ptr<KeyringAccess> none();
};

}  // namespace folvane::app
