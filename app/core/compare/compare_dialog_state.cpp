/*
 * Runs one attempt at a time to compare the open document with a PDF the user picks, and keeps the
 * outcome for the dialog. The dialog state starts a load object whose steps follow one another
 * through callbacks on futures: pick, open, copy, read. The load reports through a single promise,
 * which runAttempt turns into an error, a result or neither. Both sides share the flag behind
 * gone_, because the work may outlast the dialog. The load holds the opened documents until the
 * comparison has been read, and from then on the comparison owns them.
 */
#include "core/compare/compare_dialog_state.h"

#include <QCoreApplication>
#include <QTimer>

#include "bridge/api/edit.h"
#include "core/async/failure_text.h"
#include "core/async/user_error.h"
#include "core/async/when_finished.h"
#include "core/edit_session/doc_snapshot.h"
#include "core/merge/picked_pdf.h"

namespace folvane::app {
namespace {

using ComparisonPtr = std::shared_ptr<PdfComparison>;
using DocumentPtr = std::shared_ptr<PdfDocument>;

// One attempt of the dialog: pick, open (asking for a password as often as
// the user tries), copy the open document, read and compare. Completes with
// the comparison, or nothing when the user cancelled or the dialog went; a
// failure closes whatever it opened before it is passed on.
class CompareLoad : public std::enable_shared_from_this<CompareLoad> {
 public:
  CompareLoad(std::shared_ptr<bool> gone, QPointer<EditSession> session, std::shared_ptr<FilePicker> picker,
              CompareDialogState::PasswordAsker askPassword, PdfComparison::Progress progress)
      : gone_(std::move(gone)), session_(std::move(session)), picker_(std::move(picker)),
        askPassword_(std::move(askPassword)), progress_(std::move(progress)) {
    done_.start();
  }

  QFuture<std::optional<ComparisonPtr>> done() { return done_.future(); }

  // Each callback holds shared_from_this(), which keeps the load alive between steps, so the
  // object must already be owned by a shared_ptr when this is called.
  void pick() {
    QFuture<QList<PickedFile>> picking;
    try {
      picking = picker_->pickFiles(CompareDialogState::kPickTitle, QStringLiteral("pdf"), false);
    } catch (...) {
      // A picker that throws at once ends the attempt the same way as one whose future fails; the
      // later steps follow the same pattern.
      return fail(std::current_exception());
    }
    whenFinished(picking, qApp, [self = shared_from_this()](const QFuture<QList<PickedFile>>& f) {
      if (auto failure = failureOf(f)) return self->fail(failure);
      if (f.result().isEmpty() || *self->gone_) return self->none();
      self->file_ = f.result().first();
      self->open();
    });
  }

 private:
  // Runs again after each password the user types; on the first try password_ is still empty.
  void open() {
    QFuture<DocumentPtr> opening;
    try {
      opening = openPickedPdf(file_, password_);
    } catch (...) {
      return openFailed(std::current_exception());
    }
    whenFinished(opening, qApp, [self = shared_from_this()](const QFuture<DocumentPtr>& f) {
      if (auto failure = failureOf(f)) return self->openFailed(failure);
      self->chosen_ = f.result();
      if (*self->gone_) return self->none();
      self->copy();
    });
  }

  // A password problem is recognised only by the word "wachtwoord" in the failure's text, so
  // rewording that message would stop the question from being asked. Any other failure ends the
  // attempt.
  void openFailed(const std::exception_ptr& failure) {
    if (*gone_) return none();
    if (!failureText(failure).contains(QLatin1String("wachtwoord"))) return fail(failure);
    // The argument is false for the first question and true once a password has been tried, which
    // lets the dialog tell a retry apart.
    whenFinished(askPassword_(password_.has_value()), qApp,
                 [self = shared_from_this()](const QFuture<std::optional<QString>>& f) {
                   // A password dialog that itself fails is treated as a cancel, not as an error.
                   if (failureOf(f) || !f.result() || *self->gone_) return self->none();
                   self->password_ = *f.result();
                   self->open();
                 });
  }

  void copy() {
    progress_(QStringLiteral("Geopende PDF voorbereiden…"));
    if (!session_ || !session_->doc()) return fail(std::make_exception_ptr(UserError(QStringLiteral("geen document geopend"))));
    // Name and password are taken before the waiting starts, so they belong to the document that
    // was open when the copy was begun.
    const QString name = session_->doc()->name();
    // The saved bytes of a protected document open with its password.
    const std::optional<QString> password = session_->doc()->password();
    QFuture<DocSnapshot> taking;
    try {
      taking = session_->snapshot();
    } catch (...) {
      return fail(std::current_exception());
    }
    whenFinished(taking, qApp, [self = shared_from_this(), name, password](const QFuture<DocSnapshot>& f) {
      if (auto failure = failureOf(f)) return self->fail(failure);
      // Released in every case, once the copy is open or has failed.
      auto snapshot = std::make_shared<DocSnapshot>(f.result());
      QFuture<QByteArray> saving;
      try {
        saving = api::pdfSaveBytes(snapshot->handle);
      } catch (...) {
        snapshot->release();
        return self->fail(std::current_exception());
      }
      whenFinished(saving, qApp, [self, snapshot, name, password](const QFuture<QByteArray>& saved) {
        if (auto failure = failureOf(saved)) {
          snapshot->release();
          return self->fail(failure);
        }
        QFuture<DocumentPtr> opening;
        try {
          opening = PdfDocument::openBytes(saved.result(), name, password);
        } catch (...) {
          snapshot->release();
          return self->fail(std::current_exception());
        }
        whenFinished(opening, qApp, [self, snapshot](const QFuture<DocumentPtr>& opened) {
          // Released before the outcome is looked at, so success and failure both give the
          // snapshot back.
          snapshot->release();
          if (auto failure = failureOf(opened)) return self->fail(failure);
          self->copy_ = opened.result();
          self->read();
        });
      });
    });
  }

  // The reader gets a function that polls the shared flag, so it can notice that the dialog has
  // gone without touching the dialog.
  void read() {
    auto gone = gone_;
    QFuture<ComparisonPtr> reading;
    try {
      reading = PdfComparison::read(copy_, chosen_, [gone] { return *gone; }, progress_);
    } catch (...) {
      return fail(std::current_exception());
    }
    whenFinished(reading, qApp, [self = shared_from_this()](const QFuture<ComparisonPtr>& f) {
      if (auto failure = failureOf(f)) return self->fail(failure);
      // The comparison owns both documents from here.
      self->copy_.reset();
      // Only the pointers are dropped here. Calling closeOpened() instead would close the
      // documents under the comparison that now uses them.
      self->chosen_.reset();
      self->done_.addResult(std::optional<ComparisonPtr>(f.result()));
      self->done_.finish();
    });
  }

  // Either pointer may be null, depending on how far the attempt got.
  void closeOpened() {
    if (copy_) copy_->close();
    if (chosen_) chosen_->close();
    copy_.reset();
    chosen_.reset();
  }

  // Ends with a value that holds no comparison, so the receiver can tell a cancel from a failure,
  // which arrives as an exception.
  void none() {
    closeOpened();
    done_.addResult(std::optional<ComparisonPtr>());
    done_.finish();
  }

  void fail(const std::exception_ptr& failure) {
    closeOpened();
    done_.setException(failure);
    done_.finish();
  }

  std::shared_ptr<bool> gone_;
  QPointer<EditSession> session_;
  std::shared_ptr<FilePicker> picker_;
  CompareDialogState::PasswordAsker askPassword_;
  PdfComparison::Progress progress_;
  PickedFile file_;
  std::optional<QString> password_;
  DocumentPtr chosen_, copy_;
  QPromise<std::optional<ComparisonPtr>> done_;
};

}  // namespace

CompareDialogState::CompareDialogState(QObject* parent) : QObject(parent), qmlPicker_(new QmlFilePicker(this)) {
  // The QML picker belongs to this object; the shared pointer must not delete it.
  picker_ = std::shared_ptr<FilePicker>(qmlPicker_, [](FilePicker*) {});
  askPassword_ = [this](bool retry) { return askPasswordInQml(retry); };
  qmlPicker_->setDocumentPath([this] { return session_ && session_->doc() ? session_->doc()->pathInFolder() : QString(); });
}

// Does nothing more if close() was called earlier, because closed_ stops the second pass.
CompareDialogState::~CompareDialogState() { close(); }

void CompareDialogState::setSession(EditSession* session) {
  if (session_ == session) return;
  session_ = session;
  emit sessionChanged();
}

void CompareDialogState::setStatus(const QString& status) {
  status_ = status;
  emit changed();
}

void CompareDialogState::run() { runAttempt(); }

// The future only says that the attempt has ended; the outcome is read from error() and result().
// A call while busy or after closing starts nothing and gets a future that is already finished.
QFuture<void> CompareDialogState::runAttempt() {
  auto finished = std::make_shared<QPromise<void>>();
  finished->start();
  if (closed_ || busy_) {
    finished->finish();
    return finished->future();
  }
  busy_ = true;
  error_.reset();
  status_ = QStringLiteral("PDF kiezen…");
  emit changed();
  // Copied because the callbacks may run after this object is destroyed, when gone_ can no longer
  // be reached through it.
  auto gone = gone_;
  QPointer<CompareDialogState> self(this);
  auto progress = [self, gone](const QString& text) {
    if (!*gone && self) self->setStatus(text);
  };
  auto load = std::make_shared<CompareLoad>(gone_, session_, picker_, askPassword_, progress);
  load->pick();
  whenFinished(load->done(), qApp, [self, gone, finished](const QFuture<std::optional<ComparisonPtr>>& f) {
    const auto failure = failureOf(f);
    if (*gone || !self) {
      // A comparison that arrives too late has nobody to show it, so it is disposed of here.
      if (!failure && f.result()) (*f.result())->dispose();
      finished->finish();
      return;
    }
    if (failure) {
      // A comparison writes nothing: a system error is one of reading.
      self->error_ = QStringLiteral("Vergelijken mislukt: ") + failureText(failure, FileUse::reading);
    } else if (const auto comparison = f.result()) {
      // The view of the earlier comparison goes with this change; its
      // documents close once the event loop has moved on.
      auto previous = std::exchange(self->result_, *comparison);
      // The new comparison is already in result_ when the signal goes out, while the local
      // variable keeps the old one alive for views that still point at it.
      emit self->resultChanged();
      if (previous) QTimer::singleShot(0, qApp, [previous] { previous->dispose(); });
    }
    // Success, failure and cancel all come through here. A cancel leaves error_ empty and the
    // earlier comparison in place.
    self->busy_ = false;
    emit self->changed();
    finished->finish();
  });
  return finished->future();
}

void CompareDialogState::close() {
  if (closed_) return;
  closed_ = true;
  *gone_ = true;
  // The shared flag is raised before the open questions are cancelled, so callbacks set off by the
  // cancelling already see that the dialog has gone.
  passwords_.cancelAll();
  qmlPicker_->cancelAll();
  if (result_) result_->dispose();
  emit changed();
}

// The ticket ties the QML answer to this question: answerPassword or cancelPassword must pass back
// the number that the signal carried.
QFuture<std::optional<QString>> CompareDialogState::askPasswordInQml(bool retry) {
  return passwords_.ask(retry, [this](int ticket, bool again) { emit passwordRequested(ticket, again); });
}

void CompareDialogState::answerPassword(int ticket, const QString& password) { passwords_.answer(ticket, password); }

void CompareDialogState::cancelPassword(int ticket) { passwords_.cancel(ticket); }

}  // namespace folvane::app
