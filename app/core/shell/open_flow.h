#pragma once
// The open flow: turns a path, a picked file or a dropped file into an open
// document shown in the viewer. It asks for a password when the document
// needs one (as often as the user tries), reports failures as notices and
// keeps the recent-files list up to date.
#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/files/local_file.h"
#include "core/shell/opened_document.h"

namespace folvane::app {

// A file to open: one whose name is not UTF-8 is reached through a held
// descriptor (local_file.h); such a document keeps no path of its own (it is
// saved with Save as) and joins no recent list.
using FileToOpen = LocalFile;

// Opens a file with an optional password; fails with the engine's text (a
// text containing "wachtwoord" when a password is needed).
using DocumentOpener = std::function<QFuture<std::shared_ptr<OpenedDocument>>(
    const FileToOpen& file, const std::optional<QString>& password)>;

// The screen that runs the flow: what the flow asks of it.
class OpenFlowHost : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Whether the screen is still shown; the flow stops silently when it is not.
  virtual bool screenShown() const = 0;
  // A floating notice of 4 seconds, queued behind one already shown.
  virtual void showNotice(const QString& text) = 0;
  // The password dialog: the typed text, or nothing when cancelled.
  virtual QFuture<std::optional<QString>> askPassword(bool retry) = 0;
  // The native open dialog: the chosen file, or nothing.
  virtual QFuture<std::optional<QUrl>> pickFile() = 0;
  // Pushes the viewer for `document`; completes when the viewer was left.
  // From here the viewer owns the document and closes it.
  virtual QFuture<void> showViewer(std::shared_ptr<OpenedDocument> document) = 0;
};

class OpenFlow {
 public:
  static inline const QString kPickTitle = QStringLiteral("PDF openen");

  // Shows the open dialog and opens the chosen file.
  static QFuture<void> pick(OpenFlowHost* host, DocumentOpener opener);
  // Opens the file at `path`; a missing file is reported and leaves the recent list.
  static QFuture<void> openPath(OpenFlowHost* host, DocumentOpener opener, const QString& path);
  // The same for a file reached by the bytes of its path (a drop).
  static QFuture<void> openFile(OpenFlowHost* host, DocumentOpener opener, const LocalFile& file);
};

}  // namespace folvane::app
