#include "core/shell/open_flow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QUrl>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/shell/recent_files.h"

namespace folvane::app {
namespace {

// One run of the flow: lives until the viewer was left, or the flow ended
// without one. Its steps run on the GUI thread; the host may go away between
// them.
class FlowRun : public std::enable_shared_from_this<FlowRun> {
 public:
  FlowRun(OpenFlowHost* host, DocumentOpener opener) : _host(host), _opener(std::move(opener)) { _done.start(); }
  FlowRun(const FlowRun&) = delete;
  FlowRun& operator=(const FlowRun&) = delete;

  QFuture<void> done() { return _done.future(); }
  void pick();
  void open(const LocalFile& file);

 private:
  bool shown() const { return _host && _host->screenShown(); }
  void attempt();
  void opened(const std::shared_ptr<OpenedDocument>& document);
  void failed(const std::exception_ptr& failure);
  void finish() { _done.finish(); }
  static QObject* context() { return QCoreApplication::instance(); }

  QPointer<OpenFlowHost> _host;
  DocumentOpener _opener;
  FileToOpen _file;
  std::optional<QString> _password;
  QPromise<void> _done;
};

void FlowRun::pick() {
  if (!shown()) return finish();
  whenFinished(_host->pickFile(), context(), [self = shared_from_this()](const QFuture<std::optional<QUrl>>& picked) {
    if (failureOf(picked) || !picked.result() || !self->shown()) return self->finish();
    const QUrl url = *picked.result();
    self->open(LocalFile::fromUrl(url).value_or(LocalFile(url.toString())));
  });
}

void FlowRun::open(const LocalFile& file) {
  if (file.gone()) {
    if (shown()) _host->showNotice(QStringLiteral("Bestand niet gevonden:\n") + file.shownPath());
    try {
      RecentFiles::remove(file.stored());
    } catch (const std::exception& e) {
      qDebug().noquote() << QStringLiteral("recent bestand niet verwijderd: ") + QString::fromUtf8(e.what());
    }
    return finish();
  }
  // A path given relative to the working folder (a command-line argument)
  // is kept in full, so the recent entry still finds it from elsewhere.
  _file = file.held() ? file : LocalFile(QFileInfo(file.path()).absoluteFilePath());
  attempt();
}

void FlowRun::attempt() {
  QFuture<std::shared_ptr<OpenedDocument>> opening;
  try {
    opening = _opener(_file, _password);
  } catch (...) {
    return failed(std::current_exception());
  }
  whenFinished(opening, context(), [self = shared_from_this()](const QFuture<std::shared_ptr<OpenedDocument>>& done) {
    if (auto failure = failureOf(done)) return self->failed(failure);
    self->opened(done.result());
  });
}

void FlowRun::opened(const std::shared_ptr<OpenedDocument>& document) {
  // The held descriptor has done its part.
  _file = LocalFile();
  try {
    if (const auto path = document->path()) {
      RecentFiles::add({*path, document->name(), QDateTime::currentDateTime(), document->pageCount()});
    }
  } catch (...) {
    // Nobody shows this document: release it before reporting.
    document->close();
    return failed(std::current_exception());
  }
  if (!shown()) {
    document->close();
    return finish();
  }
  whenFinished(_host->showViewer(document), context(),
               [self = shared_from_this()](const QFuture<void>&) { self->finish(); });
}

void FlowRun::failed(const std::exception_ptr& failure) {
  if (!shown()) return finish();
  const QString text = failureText(failure, FileUse::reading);
  if (!text.contains(QLatin1String("wachtwoord"))) {
    _host->showNotice(text);
    return finish();
  }
  whenFinished(_host->askPassword(_password.has_value()), context(),
               [self = shared_from_this()](const QFuture<std::optional<QString>>& answer) {
                 if (failureOf(answer) || !answer.result() || !self->shown()) return self->finish();
                 self->_password = *answer.result();
                 self->attempt();
               });
}

}  // namespace

QFuture<void> OpenFlow::pick(OpenFlowHost* host, DocumentOpener opener) {
  auto run = std::make_shared<FlowRun>(host, std::move(opener));
  run->pick();
  return run->done();
}

QFuture<void> OpenFlow::openPath(OpenFlowHost* host, DocumentOpener opener, const QString& path) {
  // A name on the command line that is no UTF-8 arrives as its file://
  // address, which keeps its bytes; the recent list keeps such a path so.
  return openFile(host, std::move(opener), LocalFile::fromStored(path));
}

QFuture<void> OpenFlow::openFile(OpenFlowHost* host, DocumentOpener opener, const LocalFile& file) {
  auto run = std::make_shared<FlowRun>(host, std::move(opener));
  run->open(file);
  return run->done();
}

}  // namespace folvane::app
