#pragma once
// The home screen's side of the open flow: runs flows for the screen and asks
// the screen, through signals with a ticket, for the dialogs and the viewer.
// The screen answers each ticket once.
#include <QHash>
#include <QList>
#include <QPromise>
#include <QUrl>
#include <memory>

#include "core/shell/open_flow.h"

namespace folvane::app {

class OpenFlowController : public OpenFlowHost {
  Q_OBJECT
  // Whether the screen that owns the controller is shown.
  Q_PROPERTY(bool shown READ screenShown WRITE setShown NOTIFY shownChanged)

 public:
  explicit OpenFlowController(QObject* parent = nullptr);
  ~OpenFlowController() override;

  // How documents are opened; the engine's opener unless a test sets another.
  void setOpener(DocumentOpener opener) { _opener = std::move(opener); }
  static void setDefaultOpener(DocumentOpener opener);

  Q_INVOKABLE void pick();
  Q_INVOKABLE void openPath(const QString& path);
  // Opens the first dropped PDF; with none among dropped files, a notice.
  Q_INVOKABLE void openDropped(const QList<QUrl>& urls);

  Q_INVOKABLE void answerPassword(int ticket, const QString& password);
  Q_INVOKABLE void cancelPassword(int ticket);
  Q_INVOKABLE void answerFile(int ticket, const QUrl& file);
  Q_INVOKABLE void cancelFile(int ticket);
  Q_INVOKABLE void viewerLeft(int ticket);
  // Shows a document made elsewhere (a merge result) in a viewer of its own,
  // taking it over; the viewer closes it when it is left.
  Q_INVOKABLE void showDocument(QObject* document);

  bool screenShown() const override { return _shown; }
  void setShown(bool shown);
  void showNotice(const QString& text) override { emit notice(text); }
  QFuture<std::optional<QString>> askPassword(bool retry) override;
  QFuture<std::optional<QUrl>> pickFile() override;
  QFuture<void> showViewer(std::shared_ptr<OpenedDocument> document) override;

 signals:
  void shownChanged();
  void notice(const QString& text);
  void passwordRequested(int ticket, bool retry);
  void fileRequested(int ticket, const QString& title);
  void viewerRequested(int ticket, folvane::app::OpenedDocument* document);
  // A flow ended: the viewer was left, or nothing was opened.
  void flowFinished();

 private:
  template <typename T>
  using Pending = QHash<int, std::shared_ptr<QPromise<T>>>;
  template <typename T>
  QFuture<T> ticketed(Pending<T>& pending, int& ticket);
  void track(const QFuture<void>& flow);

  DocumentOpener _opener;
  bool _shown = true;
  int _nextTicket = 1;
  Pending<std::optional<QString>> _passwords;
  Pending<std::optional<QUrl>> _files;
  Pending<void> _viewers;
  QHash<int, std::shared_ptr<OpenedDocument>> _documents;
};

}  // namespace folvane::app
