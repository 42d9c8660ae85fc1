#pragma once
// The user's library of signatures, kept encrypted in the settings folder:
// "signatures.bin" holds the list as JSON, "signatures/<id>.bin" the PNG of
// each image signature. An older plain library ("signatures.json" with
// "signatures/<id>.png") is read once, written in the new form and removed.
// A library that could not be read is never overwritten: every later save
// fails with loadFailedText() until the program starts again.
#include <QFuture>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/async/async_task.h"
#include "core/edit_session/signature.h"

namespace folvane::app {

class SecureVault;

class SignatureStore : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)

 public:
  // `folder` is asked for the library's folder on every operation.
  SignatureStore(std::function<QString()> folder, SecureVault& vault, QObject* parent = nullptr);
  // The library in SettingsStore::folder() with SecureVault::instance().
  static SignatureStore& instance();

  static QString loadFailedText() {
    return QStringLiteral("Je opgeslagen handtekeningen konden niet worden gelezen; start de app opnieuw.");
  }

  // A copy, in insertion order.
  QList<Signature> items() const { return _items; }
  int count() const { return int(_items.size()); }
  bool loaded() const { return _loaded; }
  bool loadFailed() const { return _loadFailed; }

  // Reads the library once per store; later calls share the first.
  QFuture<void> load();
  Q_INVOKABLE void loadOnce() { load(); }
  // Each changes the list, notifies, then saves; a failed save (refused
  // after a failed load, disk, vault key) fails the future with its text.
  QFuture<void> add(const Signature& signature);
  QFuture<void> remove(const QString& id);

  QString _file() const { return QStringLiteral("signatures.bin"); }
  QString _legacyFile() const { return QStringLiteral("signatures.json"); }
  QString _imageFile(const QString& id) const { return QStringLiteral("signatures/") + id + QStringLiteral(".bin"); }
  QString _legacyImageFile(const QString& id) const {
    return QStringLiteral("signatures/") + id + QStringLiteral(".png");
  }
  QString _path(const QString& name) const;
  static QString _imagePurpose(const QString& id) { return QStringLiteral("signature-image:") + id; }

 signals:
  void changed();

 private:
  static QFuture<void> readyVoid();
  Async<void> loadSteps();
  Async<std::optional<PickedImage>> pictureOf(QJsonValue element, bool legacy, QStringList* remembered);
  Async<void> addSteps(Signature signature);
  Async<void> removeSteps(QString id);
  Async<void> _save();
  Async<void> _writeImage(QString id, PickedImage image);

  std::function<QString()> _folder;
  SecureVault* _vault;
  QList<Signature> _items;
  bool _loaded = false;
  bool _loadFailed = false;
  std::optional<QFuture<void>> _loading;
};

}  // namespace folvane::app
