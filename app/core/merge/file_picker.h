// The native file dialog as the document tools use it: it answers, for each
// chosen file, its name and either the local file (reached by the bytes of
// its path) or, when there is none, its bytes. Nothing chosen is an empty
// list.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/files/local_file.h"

namespace folvane::app {

struct PickedFile {
  QString name;
  std::optional<LocalFile> file;  // a local file
  QByteArray bytes;               // the contents when there is no local file

  // A picked local file, reached by the bytes of its name; nothing for a URL
  // that is no local file.
  static std::optional<PickedFile> fromUrl(const QUrl& url);
  // The contents: `bytes`, or what the file holds. Fails with the file's
  // shown path and the system's reason.
  QByteArray contents() const;
};

class FilePicker {
 public:
  virtual ~FilePicker() = default;
  // Opens the dialog for one file or for several, offering the files whose
  // extension is `extension` (without a dot).
  virtual QFuture<QList<PickedFile>> pickFiles(const QString& title, const QString& extension, bool multiple) = 0;
};

// The picker a screen shows in QML: each request is a signal with a ticket,
// and the screen answers each ticket once with the chosen URLs (none when
// cancelled). A URL that is no local file is left out, as the dialog on
// this desktop only hands out local files. Unanswered requests end empty
// when the picker goes.
class QmlFilePicker : public QObject, public FilePicker {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~QmlFilePicker() override;

  QFuture<QList<PickedFile>> pickFiles(const QString& title, const QString& extension, bool multiple) override;
  Q_INVOKABLE void answerFiles(int ticket, const QList<QUrl>& files);
  Q_INVOKABLE void cancelFiles(int ticket) { answerFiles(ticket, {}); }
  // The dialog starts in the folder of the document whose path this gives
  // (empty for a document without a file).
  void setDocumentPath(std::function<QString()> path) { documentPath_ = std::move(path); }
  // That folder; the home folder for a document without a file.
  Q_INVOKABLE QUrl startFolder() const;
  // Every open request ends empty (its screen has gone).
  void cancelAll();

  bool asking() const { return !pending_.isEmpty(); }
  static PickedFile fromLocalPath(const QString& path);

 signals:
  void filesRequested(int ticket, const QString& title, const QString& extension, bool multiple);

 private:
  std::function<QString()> documentPath_;
  int nextTicket_ = 1;
  QHash<int, std::shared_ptr<QPromise<QList<PickedFile>>>> pending_;
};

}  // namespace folvane::app
