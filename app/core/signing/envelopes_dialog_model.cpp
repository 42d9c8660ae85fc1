/*
 * Holds what the envelopes dialog shows, either the list or one opened envelope, and runs its
 * server actions one at a time. Each action goes through guard, which sets the busy state, starts
 * the request and turns its outcome into a notice or an error; the rows and lines are worked out
 * from the stored envelopes when read. Saving also waits for the view: saveAsked asks for a file
 * and answerSave continues the action. dispose ends the model's reactions and releases a waiting
 * save.
 */
#include "core/signing/envelopes_dialog_model.h"

#include <QDebug>
#include <QVariantMap>

#include "bridge/api/lock.h"
#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/signing/envelope_texts.h"
#include "core/signing/signing_api.h"

namespace folvane::app {
namespace {

// An already finished future, for a branch that has nothing to wait for but must return the same
// type as one that does.
QFuture<QString> finishedWith(QString text) {
  QPromise<QString> promise;
  promise.start();
  promise.addResult(std::move(text));
  promise.finish();
  return promise.future();
}

}  // namespace

// The parameter does not hide the namespace in api::pdfWriteFile: before :: only namespaces and
// types are looked up.
EnvelopesDialogModel::EnvelopesDialogModel(SigningApi* api, QObject* parent)
    : QObject(parent), _api(api), _write(&api::pdfWriteFile) {}

EnvelopesDialogModel::~EnvelopesDialogModel() { dispose(); }

QString EnvelopesDialogModel::title() const {
  return _open ? _open->title : QStringLiteral("Ondertekenverzoeken");
}

// The rows keep the order of the list, because openAt takes a row's position as its index. Before
// the first answer there are none.
QVariantList EnvelopesDialogModel::envelopes() const {
  QVariantList rows;
  if (!_list) return rows;
  for (const Envelope& envelope : *_list) {
    rows.append(QVariantMap{{QStringLiteral("title"), envelope.title},
                            {QStringLiteral("icon"), envelope_texts::statusIcon(envelope.status)},
                            {QStringLiteral("line"), envelope_texts::overviewLine(envelope)}});
  }
  return rows;
}

QString EnvelopesDialogModel::detailIcon() const {
  return _open ? envelope_texts::statusIcon(_open->status) : QString();
}

QString EnvelopesDialogModel::detailProgress() const {
  return _open ? envelope_texts::progress(*_open) : QString();
}

QString EnvelopesDialogModel::detailLine() const { return _open ? envelope_texts::detailLine(*_open) : QString(); }

// The row position is likewise the index for remindRecipient, so no signer may be skipped here.
QVariantList EnvelopesDialogModel::recipients() const {
  QVariantList rows;
  if (!_open) return rows;
  for (const EnvelopeSigner& signer : _open->signers) {
    rows.append(QVariantMap{{QStringLiteral("icon"), envelope_texts::recipientIcon(signer)},
                            {QStringLiteral("name"), signer.name.isEmpty() ? signer.email : signer.name},
                            {QStringLiteral("line"), envelope_texts::recipientLine(signer)},
                            {QStringLiteral("bell"), envelope_texts::canRemind(*_open, signer)}});
  }
  return rows;
}

bool EnvelopesDialogModel::canCancel() const { return _open && envelope_texts::isOpen(*_open); }

bool EnvelopesDialogModel::canSaveSigned() const { return _open && _open->status == EnvelopeStatus::completed; }

// Does not test the busy state itself; the callers do so before they change anything. The action
// must return the notice text, empty for none.
void EnvelopesDialogModel::guard(const std::function<QFuture<QString>()>& action) {
  _busy = true;
  _error.clear();
  _notice.clear();
  emit changed();
  QFuture<QString> running;
  try {
    if (!_api) throw SigningApiException(QStringLiteral("Verbinding verbroken: de verbinding met de server is gesloten."));
    // An error thrown while starting becomes a failed future, so it ends in the same handler as a
    // later one and the busy state is cleared there.
    running = action();
  } catch (...) {
    QPromise<QString> failed;
    failed.start();
    failed.setException(std::current_exception());
    failed.finish();
    running = failed.future();
  }
  whenFinished(running, this, [this](QFuture<QString> finished) {
    // After dispose the outcome is dropped and nothing is emitted.
    if (!_shown) return;
    if (const std::exception_ptr failure = failureOf(finished)) {
      // An exception_ptr cannot be inspected, so it is rethrown to tell the server's errors from
      // the rest.
      try {
        std::rethrow_exception(failure);
      } catch (const SigningApiException& e) {
        _error = e.message();
      } catch (...) {
        // Not the server's: writing the signed version, for one.
        _error = QStringLiteral("Opslaan mislukt: ") + failureText(failure);
      }
    } else if (finished.resultCount() > 0 && !finished.result().isEmpty()) {
      _notice = finished.result();
    }
    _busy = false;
    emit changed();
  });
}

// The continuation runs in this object's thread and only on success, so after a failure the
// previous list stays visible beside the error.
QFuture<QString> EnvelopesDialogModel::loadList() {
  return _api->listEnvelopes().then(this, [this](const QList<Envelope>& list) {
    _list = list;
    return QString();
  });
}

// Needs an open envelope: its id is read as soon as guard starts the action.
QFuture<QString> EnvelopesDialogModel::loadOpen() {
  return _api->getEnvelope(_open->id).then(this, [this](const Envelope& envelope) {
    _open = envelope;
    return QString();
  });
}

void EnvelopesDialogModel::start() {
  guard([this] { return loadList(); });
}

void EnvelopesDialogModel::openAt(int index) {
  if (_busy || !_list || index < 0 || index >= _list->size()) return;
  // The list's copy is shown at once and replaced when the full answer arrives.
  _open = _list->at(index);
  guard([this] { return loadOpen(); });
}

void EnvelopesDialogModel::back() {
  if (_busy) return;
  // Returns to the stored list immediately, while the reload runs.
  _open.reset();
  guard([this] { return loadList(); });
}

void EnvelopesDialogModel::refresh() {
  if (_busy) return;
  if (_open) guard([this] { return loadOpen(); });
  else guard([this] { return loadList(); });
}

void EnvelopesDialogModel::remindRecipient(int index) {
  if (_busy || !_open || index < 0 || index >= _open->signers.size()) return;
  // Copied, because the notice is made after the answer, when the open envelope may have been
  // replaced.
  const EnvelopeSigner signer = _open->signers.at(index);
  const QString name = signer.name.isEmpty() ? signer.email : signer.name;
  const QString id = _open->id;
  guard([this, id, signer, name] {
    return _api->remind(id, signer.id).then(this, [name] {
      return QStringLiteral("Herinnering verstuurd naar ") + name + u'.';
    });
  });
}

void EnvelopesDialogModel::remindEveryone() {
  if (_busy || !_open) return;
  const QString id = _open->id;
  guard([this, id] {
    // Without a signer id the reminder is for the envelope as a whole.
    return _api->remind(id, std::nullopt).then(this, [] {
      return QStringLiteral("Herinnering verstuurd naar wie nog moet tekenen.");
    });
  });
}

void EnvelopesDialogModel::cancelEnvelope() {
  if (_busy || !_open) return;
  const QString id = _open->id;
  guard([this, id] {
    return _api->cancel(id).then(this, [this](const Envelope& envelope) {
      // The server's answer replaces the envelope, so canCancel() and the lines follow the status
      // it reports.
      _open = envelope;
      return QStringLiteral("Verzoek ingetrokken.");
    });
  });
}

void EnvelopesDialogModel::saveSigned() {
  if (_busy || !_open) return;
  const Envelope envelope = *_open;
  guard([this, envelope] {
    // The continuations return futures inside futures; unwrap() flattens all levels, so guard
    // stays busy through the download, the choice of a file and the writing.
    return _api->downloadSigned(envelope)
        .then(this,
              [this, envelope](const QByteArray& bytes) {
                _saveAnswer = std::make_shared<QPromise<QString>>();
                _saveAnswer->start();
                // Taken before the signal: a view that answers during the emit makes answerSave
                // empty _saveAnswer, and reading the future from it afterwards would use a null
                // pointer.
                auto chosen = _saveAnswer->future();
                emit saveAsked(QStringLiteral("Getekende versie opslaan"),
                               envelope_texts::signedFileName(envelope.title));
                return chosen.then(this, [this, bytes](const QString& path) {
                  // No file chosen: the action ends without writing and without a notice.
                  if (path.isEmpty()) return finishedWith(QString());
                  return _write(path, bytes).then(this, [] { return QStringLiteral("Getekende versie opgeslagen."); });
                });
              })
        .unwrap();
  });
}

void EnvelopesDialogModel::answerSave(const QUrl& file) {
  if (!_saveAnswer) return;
  // Moving the promise out empties the member, so a second answer is ignored and the promise is
  // completed once.
  const auto answer = std::move(_saveAnswer);
  // Reached by the bytes of its path, held until the next answer.
  _saveTarget = LocalFile::fromUrl(file);
  // A URL that gives no local file counts as no choice, through the empty path.
  answer->addResult(_saveTarget ? _saveTarget->path() : QString());
  answer->finish();
}

void EnvelopesDialogModel::dispose() {
  // Set before the waiting save is answered, so the end of that action no longer changes the
  // model. A second call, such as the destructor's after the dialog's, finds no promise and does
  // nothing more.
  _shown = false;
  if (_saveAnswer) {
    const auto answer = std::move(_saveAnswer);
    answer->addResult(QString());
    answer->finish();
  }
}

}  // namespace folvane::app
