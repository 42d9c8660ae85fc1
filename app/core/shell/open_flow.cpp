#include "core/shell/open_flow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/files/raw_file_names.h"
#include "core/shell/recent_files.h"

namespace folvane::app {
namespace {

// Whether nothing is at `path` any more (a link whose file is gone counts).
// Something that is there but no file the engine reads (a folder, a pipe, a
// device) is not gone: the engine says what it is.
bool gone(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) == 0) return false;
  return errno == ENOENT || errno == ENOTDIR;
}

// One run of the flow: lives until the viewer was left, or the flow ended
// without one. Its steps run on the GUI thread; the host may go away between
// them.
class FlowRun : public std::enable_shared_from_this<FlowRun> {
 public:
  FlowRun(OpenFlowHost* host, DocumentOpener opener) : _host(host), _opener(std::move(opener)) { _done.start(); }
  ~FlowRun() { release(); }
  FlowRun(const FlowRun&) = delete;
  FlowRun& operator=(const FlowRun&) = delete;

  QFuture<void> done() { return _done.future(); }
  void pick();
  void openPath(const QString& path);
  void openHeld(const QByteArray& path);

 private:
  void release();
  bool shown() const { return _host && _host->screenShown(); }
  void attempt();
  void opened(const std::shared_ptr<OpenedDocument>& document);
  void failed(const std::exception_ptr& failure);
  void finish() { _done.finish(); }
  static QObject* context() { return QCoreApplication::instance(); }

  QPointer<OpenFlowHost> _host;
  DocumentOpener _opener;
  FileToOpen _file;
  // The descriptor a file whose name is no UTF-8 is read through, and its
  // path as shown.
  int _held = -1;
  QString _heldPath;
  std::optional<QString> _password;
  QPromise<void> _done;
};

void FlowRun::pick() {
  if (!shown()) return finish();
  whenFinished(_host->pickFile(), context(), [self = shared_from_this()](const QFuture<std::optional<QUrl>>& picked) {
    if (failureOf(picked) || !picked.result() || !self->shown()) return self->finish();
    const QUrl url = *picked.result();
    const QByteArray bytes = localPathBytes(url);
    if (!bytes.isEmpty() && !isUtf8(bytes)) return self->openHeld(bytes);
    self->openPath(url.isLocalFile() ? url.toLocalFile() : url.toString());
  });
}

void FlowRun::openPath(const QString& path) {
  if (path.isEmpty() || gone(path)) {
    if (shown()) _host->showNotice(QStringLiteral("Bestand niet gevonden:\n") + path);
    try {
      RecentFiles::remove(path);
    } catch (const std::exception& e) {
      qDebug().noquote() << QStringLiteral("recent bestand niet verwijderd: ") + QString::fromUtf8(e.what());
    }
    return finish();
  }
  // A path given relative to the working folder (a command-line argument)
  // is kept in full, so the recent entry still finds it from elsewhere.
  _file.path = QFileInfo(path).absoluteFilePath();
  attempt();
}

// The core takes its paths as UTF-8: a name that is not is opened here and
// handed on as the descriptor's path, which reaches the same file.
void FlowRun::openHeld(const QByteArray& path) {
  _heldPath = QFile::decodeName(path);
  _held = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (_held < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      if (shown()) _host->showNotice(QStringLiteral("Bestand niet gevonden:\n") + _heldPath);
      return finish();
    }
    return failed(std::make_exception_ptr(std::runtime_error(
        (_heldPath + QStringLiteral(": %1 (os error %2)").arg(QString::fromLocal8Bit(std::strerror(error))).arg(error))
            .toStdString())));
  }
  _file.path = QStringLiteral("/proc/self/fd/%1").arg(_held);
  _file.heldName = QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
  attempt();
}

void FlowRun::release() {
  if (_held >= 0) ::close(_held);
  _held = -1;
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
  release();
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
  QString text = failureText(failure, FileUse::reading);
  // The descriptor's path means nothing to the user: the file's does.
  if (_file.heldName) text.replace(_file.path, _heldPath);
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
  auto run = std::make_shared<FlowRun>(host, std::move(opener));
  run->openPath(path);
  return run->done();
}

}  // namespace folvane::app
