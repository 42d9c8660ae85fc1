/*
 * Turns a file dialog shown in QML into a future: `pickFiles` files a promise under a ticket and
 * announces it by signal, and `answerFiles` with that ticket finishes it. Answering takes the
 * promise out of the table, so a second answer to the same ticket does nothing.
 */
#include "core/merge/file_picker.h"

#include <QDir>
#include <QFileInfo>

namespace folvane::app {

QmlFilePicker::~QmlFilePicker() { cancelAll(); }

void QmlFilePicker::cancelAll() {
  // The table is emptied first, so code that runs when a promise finishes sees no open request and
  // cannot disturb this loop.
  const auto pending = std::exchange(pending_, {});
  for (const auto& promise : pending) {
    promise->addResult(QList<PickedFile>());
    promise->finish();
  }
}

QFuture<QList<PickedFile>> QmlFilePicker::pickFiles(const QString& title, const QString& extension, bool multiple) {
  auto promise = std::make_shared<QPromise<QList<PickedFile>>>();
  promise->start();
  const int ticket = nextTicket_++;
  // Filed before the signal goes out, as a directly connected slot may answer within the emit.
  pending_.insert(ticket, promise);
  emit filesRequested(ticket, title, extension, multiple);
  return promise->future();
}

void QmlFilePicker::answerFiles(int ticket, const QList<QUrl>& files) {
  const auto promise = pending_.take(ticket);
  if (!promise) return;
  QList<PickedFile> picked;
  for (const QUrl& url : files)
    if (const auto file = PickedFile::fromUrl(url)) picked.append(*file);
  promise->addResult(picked);
  promise->finish();
}

QUrl QmlFilePicker::startFolder() const {
  const QString path = documentPath_ ? documentPath_() : QString();
  if (path.isEmpty()) return QUrl::fromLocalFile(QDir::homePath());
  return QUrl::fromLocalFile(QFileInfo(path).absolutePath());
}

PickedFile QmlFilePicker::fromLocalPath(const QString& path) { return {QFileInfo(path).fileName(), LocalFile(path), {}}; }

std::optional<PickedFile> PickedFile::fromUrl(const QUrl& url) {
  const std::optional<LocalFile> file = LocalFile::fromUrl(url);
  if (!file) return std::nullopt;
  return PickedFile{file->name(), file, {}};
}

QByteArray PickedFile::contents() const { return file ? file->read() : bytes; }

}  // namespace folvane::app
