#include "core/signatures/signature_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "core/async/failure_text.h"
#include "core/async/user_error.h"
#include "core/secure_store/private_file.h"
#include "core/settings/private_folder.h"
#include "core/settings/settings_store.h"
#include "core/signatures/secure_vault.h"
#include "core/signatures/signature_forms.h"
#include "core/signatures/signature_image.h"

namespace folvane::app {

namespace {

// A file of the library: read without following a link, without waiting
// on a pipe, and within private_file's cap.
QByteArray readFile(const QString& path) {
  private_file::ReadResult read = private_file::read(path);
  if (!read.exists) read.error = QStringLiteral("bestand ontbreekt");
  if (read.error) {
    throw UserError(QStringLiteral("%1 kan niet worden gelezen: %2").arg(QFileInfo(path).fileName(), *read.error));
  }
  return read.bytes;
}

// Puts `bytes` in the place of `path` as a whole (private_file's atomic
// write): the file is never left half-written.
void writeWhole(const QString& path, const QByteArray& bytes) {
  if (const std::optional<QString> failed = private_file::writeAtomically(path, bytes)) {
    throw UserError(QStringLiteral("%1 kan niet worden geschreven: %2").arg(QFileInfo(path).fileName(), *failed));
  }
}

void makeFolder(const QString& path) {
  if (!private_folder::make(path)) throw UserError(QStringLiteral("de map %1 kan niet worden gemaakt").arg(path));
}

QString textOf(const std::exception_ptr& failure) { return failureText(failure); }

}  // namespace

SignatureStore::SignatureStore(std::function<QString()> folder, SecureVault& vault, QObject* parent)
    : QObject(parent), _folder(std::move(folder)), _vault(&vault) {}

SignatureStore& SignatureStore::instance() {
  static SignatureStore* store = new SignatureStore(SettingsStore::folder, SecureVault::instance());
  return *store;
}

QString SignatureStore::_path(const QString& name) const { return _folder() + QLatin1Char('/') + name; }

QFuture<void> SignatureStore::load() {
  if (_loaded) return readyVoid();
  if (!_loading) _loading = loadSteps().future();
  return *_loading;
}

QFuture<void> SignatureStore::readyVoid() {
  QPromise<void> promise;
  promise.start();
  promise.finish();
  return promise.future();
}

Async<std::optional<PickedImage>> SignatureStore::pictureOf(QJsonValue element, bool legacy,
                                                              QStringList* remembered) {
  const QJsonObject o = element.toObject();
  const QString id = o.value(QLatin1String("id")).toString();
  try {
    const QJsonValue name = o.value(QLatin1String("name"));
    if (!name.isString() && !name.isNull() && !name.isUndefined())
      throw UserError(QStringLiteral("naam is geen tekst"));
    QByteArray png;
    if (legacy) {
      const QString path = _path(_legacyImageFile(id));
      png = readFile(path);
      remembered->append(path);
    } else {
      png = co_await _vault->decrypt(readFile(_path(_imageFile(id))), _imagePurpose(id));
    }
    PickedImage picture = co_await SignatureImage::process(png, false);
    co_return std::optional<PickedImage>(std::move(picture));
  } catch (...) {
    qDebug().noquote() << QStringLiteral("afbeelding van handtekening ontbreekt: ") + textOf(std::current_exception());
  }
  co_return std::optional<PickedImage>();
}

Async<void> SignatureStore::loadSteps() {
  try {
    // What someone else planted in the folder is not the user's library.
    private_folder::setAsideForeign(_folder(), {_file(), _legacyFile(), QStringLiteral("signatures")});
    const bool current = QFileInfo::exists(_path(_file()));
    const bool legacy = !current && QFileInfo::exists(_path(_legacyFile()));
    if (current || legacy) {
      QStringList remembered;
      QByteArray text;
      if (legacy) {
        text = readFile(_path(_legacyFile()));
        remembered.append(_path(_legacyFile()));
      } else {
        text = co_await _vault->decrypt(readFile(_path(_file())), QStringLiteral("signatures"));
      }
      QJsonParseError parsed{};
      const QJsonDocument doc = QJsonDocument::fromJson(text, &parsed);
      if (parsed.error != QJsonParseError::NoError)
        throw UserError(QStringLiteral("ongeldige JSON: ") + parsed.errorString());
      if (doc.isArray()) {
        QList<Signature> list;
        const QJsonArray elements = doc.array();
        for (qsizetype i = 0; i < elements.size(); ++i) {
          const QJsonValue element = elements.at(i);
          std::optional<PickedImage> picture;
          const QJsonObject o = element.toObject();
          if (element.isObject() && o.value(QLatin1String("image")).isString() &&
              o.value(QLatin1String("id")).isString()) {
            picture = co_await pictureOf(element, legacy, &remembered);
            if (!picture) {
              // Kept as stored: a later save must not lose it.
              Signature kept;
              kept.id = o.value(QLatin1String("id")).toString();
              kept.name = o.value(QLatin1String("name")).toString();
              kept.unavailable = true;
              kept.stored = QJsonDocument(o).toJson(QJsonDocument::Compact);
              list.append(std::move(kept));
              continue;
            }
          }
          if (auto signature = SignatureForms::fromJson(element, std::move(picture))) list.append(std::move(*signature));
        }
        _items = std::move(list);
      }
      if (legacy) {
        const QList<Signature> loadedList = _items;
        for (const Signature& s : loadedList)
          if (s.image) co_await _writeImage(s.id, *s.image);
        co_await _save();
        for (const QString& path : remembered) {
          QFile file(path);
          if (!file.remove())
            qDebug().noquote() << QStringLiteral("oud handtekeningbestand niet verwijderd: ") + file.errorString();
        }
      }
    }
  } catch (...) {
    qDebug().noquote() << QStringLiteral("handtekeningen laden mislukt: ") + textOf(std::current_exception());
    _loadFailed = true;
  }
  _loaded = true;
  _loading.reset();
  emit changed();
}

QFuture<void> SignatureStore::add(const Signature& signature) { return addSteps(signature); }

Async<void> SignatureStore::addSteps(Signature signature) {
  if (signature.image) co_await _writeImage(signature.id, *signature.image);
  QList<Signature> list = _items;
  list.append(signature);
  _items = std::move(list);
  emit changed();
  co_await _save();
}

QFuture<void> SignatureStore::remove(const QString& id) { return removeSteps(id); }

Async<void> SignatureStore::removeSteps(QString id) {
  bool hadImage = false;
  for (const Signature& s : _items) {
    if (s.id == id) {
      // An unavailable signature is an image whose picture could not be read.
      hadImage = s.isImage() || s.unavailable;
      break;
    }
  }
  QList<Signature> list;
  for (const Signature& s : _items)
    if (s.id != id) list.append(s);
  _items = std::move(list);
  emit changed();
  co_await _save();
  if (hadImage) QFile::remove(_path(_imageFile(id)));
}

Async<void> SignatureStore::_save() {
  if (_loadFailed) throw UserError(loadFailedText());
  const QString target = _path(_file());
  makeFolder(QFileInfo(target).absolutePath());
  const QByteArray blob = co_await _vault->encrypt(SignatureForms::toJsonText(_items), QStringLiteral("signatures"));
  writeWhole(target, blob);
}

Async<void> SignatureStore::_writeImage(QString id, PickedImage image) {
  makeFolder(_path(QStringLiteral("signatures")));
  const QByteArray png = co_await SignatureImage::encodePng(image);
  const QByteArray blob = co_await _vault->encrypt(png, _imagePurpose(id));
  writeWhole(_path(_imageFile(id)), blob);
}

}  // namespace folvane::app
