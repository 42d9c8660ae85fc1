// Saving over the document's file, saving as, the seal offer with its
// fallback, the save-or-discard question and the update guard.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/edit_session/edit_session.h"
#include "core/edit_session/session_errors.h"
#include "core/files/local_file.h"
#include "core/files/save_target.h"
#include "core/redaction/redact_texts.h"
#include "core/signing/signing_api_exception.h"
#include "core/viewer/viewer_flows.h"
#include "core/viewer/viewer_state.h"

namespace folvane::app {

namespace {

const QString kServerSealed = QStringLiteral("Verzegeld door Kestrow en opgeslagen");
const QString kLockedNoSeal = QStringLiteral("Vergrendeld (zonder zegel) en opgeslagen");
const QString kSaved = QStringLiteral("Opgeslagen");
const QString kReplacedMeanwhile =
    QStringLiteral("bestandsfout: het bestand is intussen vervangen of verplaatst; er is niets geschreven");
const QString kTakenMeanwhile =
    QStringLiteral("bestandsfout: onder deze naam staat intussen een bestand; er is niets geschreven");

QString savedText(const std::optional<bool>& server) {
  if (!server) return kSaved;
  return *server ? kServerSealed : kLockedNoSeal;
}

QFuture<QByteArray> asBytes(QFuture<void> done) {
  return done.then([] { return QByteArray(); });
}

}  // namespace

QString ViewerFlows::proposedName(const QString& name, bool unsavedWithoutPath, bool marks) {
  if (unsavedWithoutPath) return name;
  QString base = name;
  if (base.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) base.chop(4);
  return base + (marks ? QStringLiteral(" (zwartgemaakt).pdf") : QStringLiteral(" (getekend).pdf"));
}

std::optional<QString> ViewerFlows::documentFolder() const {
  EditSession* s = session();
  if (s && s->doc() && !s->doc()->folder().isEmpty()) return QFileInfo(s->doc()->folder()).absoluteFilePath();
  return std::nullopt;
}

// --- _save

QFuture<void> ViewerFlows::saveFlow() { return saveTask(); }

Async<void> ViewerFlows::saveTask() {
  EditSession* s = session();
  if (!s || disposed() || !s->dirty() || s->busy()) co_return;
  if (!s->doc() || !s->doc()->hasPath()) {
    co_await saveAsFlow();
    co_return;
  }
  // Nothing is written over another program's work unasked: asked first,
  // and again should the file change while the save runs.
  bool overwrite = false;
  if (s->fileChangedOnDisk()) {
    const std::optional<ChangedFileChoice> choice = co_await askOverwriteChanged();
    if (!choice || disposed()) co_return;
    if (*choice == ChangedFileChoice::copy) {
      co_await saveAsFlow();
      co_return;
    }
    overwrite = true;
    s = session();
    if (!s) co_return;
  }
  if (s->signaturesRemoved() && !overwriteConfirmed_) {
    if (!dialogs_.confirmOverwriteSigned) co_return;
    const auto choice = co_await dialogs_.confirmOverwriteSigned(s->doc()->name());
    if (!choice || disposed()) co_return;
    if (*choice == OverwriteSignedChoice::copy) {
      co_await saveAsFlow();
      co_return;
    }
    overwriteConfirmed_ = true;
  }
  if (session()->hasRedactions()) {
    if (!dialogs_.confirmRedactionSave) co_return;
    const auto choice = co_await dialogs_.confirmRedactionSave(true);
    if (disposed()) co_return;
    switch (saveAfter(choice)) {
      case SaveAfterQuestion::stop:
        co_return;
      case SaveAfterQuestion::saveAsConfirmed:
        co_await saveAsFlow(true);
        co_return;
      case SaveAfterQuestion::save:
        break;
    }
  }
  const std::optional<bool> seal = co_await askSeal();
  if (!seal || disposed()) co_return;
  for (;;) {
    s = session();
    bool changedElsewhere = false;
    try {
      std::optional<bool> server;
      if (*seal) {
        // Named steps, the coroutine called apart from the wait (see below).
        QPointer<EditSession> held(s);
        Step serverStep = [held, overwrite] { return asBytes(held->saveSealed(overwrite)); };
        Step fallbackStep = [held, overwrite] { return asBytes(held->save(true, overwrite)); };
        Async<std::optional<SealOutcome>> sealed = sealing(std::move(serverStep), std::move(fallbackStep));
        const auto outcome = co_await sealed;
        if (!outcome) co_return;
        server = outcome->server;
      } else {
        co_await s->save(false, overwrite);
      }
      if (services_.refreshSearch) services_.refreshSearch();
      if (*seal) afterSeal();
      toast(savedText(server) + QStringLiteral(" in ") + session()->doc()->name() +
            RedactTexts::attachmentsGone(session()->attachmentsGone()));
      co_return;
    } catch (const FileChangedElsewhereError&) {
      changedElsewhere = true;
    } catch (...) {
      toast(QStringLiteral("Opslaan mislukt: ") + failureText(std::current_exception()));
      co_return;
    }
    if (!changedElsewhere || disposed()) co_return;
    const std::optional<ChangedFileChoice> choice = co_await askOverwriteChanged();
    if (!choice || disposed()) co_return;
    if (*choice == ChangedFileChoice::copy) {
      co_await saveAsFlow(true);
      co_return;
    }
    overwrite = true;
  }
}

Async<std::optional<ChangedFileChoice>> ViewerFlows::askOverwriteChanged() {
  EditSession* s = session();
  if (!dialogs_.confirmOverwriteChanged || !s || !s->doc()) {
    // Without the question nothing is written: the reason is said.
    toast(QStringLiteral("Opslaan mislukt: ") + FileChangedElsewhereError().text());
    co_return std::nullopt;
  }
  emit hideNotice();
  const std::optional<ChangedFileChoice> choice = co_await dialogs_.confirmOverwriteChanged(s->doc()->name());
  co_return choice;
}

// --- _saveAs

QFuture<void> ViewerFlows::saveAsFlow(bool confirmed) { return saveAsTask(confirmed); }

Async<void> ViewerFlows::saveAsTask(bool confirmed) {
  EditSession* s = session();
  if (!s || disposed() || s->busy() || !s->doc()) co_return;
  const bool marks = s->hasRedactions();
  if (marks && !confirmed) {
    if (!dialogs_.confirmRedactionSave) co_return;
    const auto choice = co_await dialogs_.confirmRedactionSave(false);
    if (!saveAsGoesOn(choice) || disposed()) co_return;
  }
  const std::optional<bool> seal = co_await askSeal();
  if (!seal || disposed()) co_return;
  s = session();
  try {
    QByteArray bytes;
    std::optional<bool> server;
    if (*seal) {
      QPointer<EditSession> held(s);
      Step serverStep = [held] { return held->sealedBytes(); };
      Step fallbackStep = [held] { return held->saveBytes(true); };
      Async<std::optional<SealOutcome>> sealed = sealing(std::move(serverStep), std::move(fallbackStep));
      const auto outcome = co_await sealed;
      if (!outcome) co_return;
      bytes = outcome->value;
      server = outcome->server;
    } else {
      bytes = co_await s->saveBytes();
    }
    if (services_.refreshSearch) services_.refreshSearch();
    const bool noPath = !session()->doc()->hasPath();
    const QString name = proposedName(session()->doc()->name(), viewer_->unsaved() && noPath, marks);
    // Called apart from the wait: GCC 12 destroys the by-value arguments of
    // a coroutine called inside an awaited expression twice.
    auto copy = saveCopy(QStringLiteral("Opslaan als"), name, bytes);
    const auto written = co_await copy;
    if (!written) co_return;
    const std::optional<QString> path = written->path;
    // With redaction marks the bytes came from a scratch copy: only now,
    // with the file written, does the open document take the marks.
    auto adopted = savedAs(*written, *seal);
    co_await adopted;
    if (server.value_or(false)) {
      // The open document takes the server's signature too, so that a later
      // export carries it instead of claiming a seal it does not hold.
      co_await session()->adoptSignatures(bytes);
    }
    if (path) overwriteConfirmed_ = true;
    if (*seal) afterSeal();
    addRecent(path);
    viewer_->followLocation();
    toast(savedText(server) + QStringLiteral(" als ") + written->noticeName() +
          RedactTexts::attachmentsGone(session()->attachmentsGone()));
  } catch (...) {
    toast(QStringLiteral("Opslaan mislukt: ") + failureText(std::current_exception()));
  }
}

Async<std::optional<ViewerFlows::WrittenCopy>> ViewerFlows::saveCopy(QString title, QString name, QByteArray bytes) {
  if (!dialogs_.saveLocation) co_return std::nullopt;
  // Without a folder of its own the chooser starts where the user last was.
  QString folder = documentFolder().value_or(QString());
  QString reason;
  for (;;) {
    const std::optional<ChosenFile> chosen = co_await dialogs_.saveLocation(title, folder, name, reason);
    if (!chosen) co_return std::nullopt;
    // Reached by the bytes of its path: a folder whose name is no UTF-8
    // is written in, not one whose name is that name read as text.
    const std::optional<LocalFile> target = LocalFile::fromUrl(chosen->file);
    if (!target) throw UserError(QStringLiteral("bestandsfout: kies een bestand op deze computer"));
    std::exception_ptr failed;
    try {
      co_await services_.writeFile(pathToWrite(*chosen, *target), bytes);
    } catch (...) {
      failed = std::current_exception();
    }
    if (!failed) co_return WrittenCopy{target->held() ? std::nullopt : std::optional<QString>(target->path()), target->name()};
    // The chooser comes back, in the same folder with the same name, and
    // shows the reason itself.
    reason = QStringLiteral("Opslaan mislukt: ") + target->shown(failureText(failed));
    if (disposed()) co_return std::nullopt;
    folder = QFileInfo(target->shownPath()).absolutePath();
    name = target->name();
  }
}

QString ViewerFlows::pathToWrite(const ChosenFile& chosen, const LocalFile& target) {
  // What the user agreed to replace is written: the file a link led to when
  // asked, held since, and not whatever bears its name now (the core writes
  // nothing when that is another file).
  if (chosen.agreed) {
    try {
      chosen.agreed->check();
    } catch (...) {
      throw UserError(kReplacedMeanwhile);
    }
    return chosen.agreed->path();
  }
  // Nothing was to be replaced: nor is anything now. (A link that leads
  // nowhere reaches nothing, and is replaced by the file.)
  struct stat there {};
  if (::stat(QFile::encodeName(target.path()).constData(), &there) == 0) throw UserError(kTakenMeanwhile);
  return target.path();
}

Async<void> ViewerFlows::savedAs(const WrittenCopy& written, bool sealed) {
  QFuture<void> adopted = session()->savedAs(written.path, sealed);
  co_await adopted;
  // Written where no path reaches it again: the document keeps its name
  // only, and a later save asks where.
  if (!written.path && session() && session()->doc()) session()->doc()->setNameWithoutPath(written.name);
}

QString ViewerFlows::writtenName(const QString& path) {
  const QString name = PdfDocument::basename(path);
  const std::optional<QString> written = QFileInfo(path).isSymLink() ? replacedFile(path) : std::nullopt;
  return linkedName(name, written);
}

QString ViewerFlows::linkedName(const QString& name, const std::optional<QString>& written) {
  return written ? name + QStringLiteral(", een koppeling naar ") + *written : name;
}

void ViewerFlows::addRecent(const std::optional<QString>& path) {
  EditSession* s = session();
  if (!path || !s || !s->doc() || !services_.addRecent) return;
  services_.addRecent(RecentFile{*path, s->doc()->name(), services_.now(), s->doc()->pageCount()});
}

// --- the seal

Async<std::optional<bool>> ViewerFlows::askSeal() {
  EditSession* s = session();
  if (!s || !s->hasPendingSignatures()) co_return false;
  if (!dialogs_.seal) co_return false;
  const std::optional<bool> answer = co_await dialogs_.seal(s->lock() == PdfLock::signOnly);
  co_return answer;
}

Async<std::optional<ViewerFlows::SealOutcome>> ViewerFlows::sealing(Step server, Step fallback) {
  toast(QStringLiteral("Verzegelen bij de Kestrow-server…"));
  QString message;
  try {
    const QByteArray value = co_await server();
    co_return SealOutcome{true, value};
  } catch (const SigningApiException& e) {
    message = e.message();
  } catch (const SealException& e) {
    message = e.text();
  }
  if (disposed()) co_return std::nullopt;
  emit hideNotice();
  if (!dialogs_.sealFailed) co_return std::nullopt;
  const bool lockAnyway = co_await dialogs_.sealFailed(message);
  if (!lockAnyway || disposed()) co_return std::nullopt;
  const QByteArray value = co_await fallback();
  co_return SealOutcome{false, value};
}

// --- leaving and updating

QFuture<bool> ViewerFlows::confirmDiscard() {
  if (disposed()) return QtFuture::makeReadyFuture(false);
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> answer = promise->future();
  viewer_->leaveGuard()->confirmDiscard([promise](bool mayGo) {
    promise->addResult(mayGo);
    promise->finish();
  });
  return answer;
}

QFuture<bool> ViewerFlows::prepareUpdate() {
  EditSession* s = session();
  if (!s || disposed()) return QtFuture::makeReadyFuture(false);
  if (s->busy() || printing_) {
    toast(QStringLiteral("Wacht tot opslaan of printen klaar is en probeer de update opnieuw."));
    return QtFuture::makeReadyFuture(false);
  }
  stopEdits();
  if (!s->dirty()) return QtFuture::makeReadyFuture(true);
  return confirmDiscard();
}

}  // namespace folvane::app
