/*
 * Drives text recognition from page scan to word count. scan() tests the pages one by one and
 * publishes needs_ only when the last is done; pages() then picks either that list or every page,
 * and the labels, the progress and run() all derive from it. run() passes the pages to
 * recognizeText_ with callbacks for stopping and progress. shown_ is cleared before finished or
 * cancelled is emitted, so at most one of them is sent and later results are dropped.
 * showOcrDialog connects those signals to the future it returns.
 */
#include "core/ocr/ocr_dialog_state.h"

#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <memory>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/edit_session/edit_session.h"
#include "core/ocr/ocr_service.h"

namespace folvane::app {

OcrDialogState::OcrDialogState(int pageCount, PageTest needs, PageRecognizer recognize, RecognizeText recognizeText,
                               QObject* parent)
    : QObject(parent),
      count_(std::max(pageCount, 0)),
      needs_test_(std::move(needs)),
      recognize_(std::move(recognize)),
      recognizeText_(std::move(recognizeText)) {}

// The callbacks hold the session weakly, since they can be called after it has gone. They then
// answer with "no recognition needed" or zero words instead of failing. The page count is read
// once, here, and is 0 without a document.
OcrDialogState* OcrDialogState::forSession(EditSession* session, QObject* parent) {
  QPointer<EditSession> s(session);
  const int count = session != nullptr && session->doc() != nullptr ? session->doc()->pageCount() : 0;
  auto needs = [s](int page) -> QFuture<bool> {
    if (!s || s->doc() == nullptr) return QtFuture::makeReadyFuture(false);
    return OcrService::needsOcr(*s->doc(), page);
  };
  auto recognize = [s](int page) -> QFuture<int> {
    if (!s || s->doc() == nullptr) return QtFuture::makeReadyFuture(0);
    return OcrService::recognizePage(*s->doc(), page);
  };
  auto recognizeText = [s](const QList<int>& pages, PageRecognizer recognizer, std::function<bool()> stop,
                           std::function<void(int)> progress) {
    if (!s) return QtFuture::makeReadyFuture(0);
    return s->recognizeText(pages, std::move(recognizer), std::move(stop), std::move(progress));
  };
  return new OcrDialogState(count, std::move(needs), std::move(recognize), std::move(recognizeText), parent);
}

// k is the number of pages without text and n the page count. With k = 3 and n = 10 the last
// sentence is used, in the plural; k = 1 and n = 10 gives the singular form.
QString OcrDialogState::summary() const {
  if (!needs_) return QStringLiteral("Pagina's bekijken…");
  const int k = static_cast<int>(needs_->size());
  const int n = count_;
  if (k == 0) return QStringLiteral("Alle pagina's hebben al tekst. Je kunt ze toch opnieuw laten herkennen.");
  if (k == n) {
    return n == 1 ? QStringLiteral("Deze pagina is een scan zonder tekst.")
                  : QStringLiteral("Alle %1 pagina's zijn scans zonder tekst.").arg(n);
  }
  return QStringLiteral("%1 van de %2 pagina's %3 zonder tekst.")
      .arg(k)
      .arg(n)
      .arg(k == 1 ? QStringLiteral("is een scan") : QStringLiteral("zijn scans"));
}

// False while the scan is unfinished, and also when every page needs recognition, as the choice
// would then change nothing.
bool OcrDialogState::offersAllPages() const { return needs_ && needs_->size() < count_; }

QString OcrDialogState::allPagesLabel() const {
  if (!offersAllPages()) return {};
  return needs_->isEmpty() ? QStringLiteral("Toch alle pagina's herkennen")
                           : QStringLiteral("Ook pagina's die al tekst hebben");
}

// Refused during a run: progress() and progressText() take their total from pages(), which would
// change halfway.
void OcrDialogState::setAllPages(bool all) {
  if (all == allPages_ || running_) return;
  allPages_ = all;
  emit changed();
}

// Empty until the scan has finished unless all pages were chosen, which keeps canRun() false and
// makes run() return at once.
QList<int> OcrDialogState::pages() const {
  if (allPages_) {
    QList<int> all;
    for (int i = 0; i < count_; ++i) all.append(i);
    return all;
  }
  return needs_.value_or(QList<int>());
}

double OcrDialogState::progress() const {
  const auto n = pages().size();
  return n == 0 ? 0.0 : static_cast<double>(done_) / static_cast<double>(n);
}

// Shows the page being worked on, hence done_ + 1: with 5 pages, done_ = 0 gives "Pagina 1 van 5".
// After the last page done_ + 1 is 6, and the minimum keeps it at 5.
QString OcrDialogState::progressText() const {
  if (stopRequested_) return QStringLiteral("Stoppen na deze pagina…");
  const int n = static_cast<int>(pages().size());
  return QStringLiteral("Pagina %1 van %2").arg(std::min(std::max(done_ + 1, 1), n)).arg(n);
}

QString OcrDialogState::runLabel() const {
  const auto n = pages().size();
  return n < 2 ? QStringLiteral("Herkennen") : QStringLiteral("%1 pagina's herkennen").arg(n);
}

void OcrDialogState::scan() { scanFrom(0, {}); }

// Each finished test starts the next, so one page is tested at a time. The list travels along in
// found and reaches needs_ only at the end; a failure stops the scan and leaves needs_ unset.
void OcrDialogState::scanFrom(int page, QList<int> found) {
  if (!shown_) return;
  if (page >= count_) {
    needs_ = std::move(found);
    emit changed();
    return;
  }
  QFuture<bool> tested;
  // A test can fail by throwing at once or through its future; both give the same message.
  try {
    tested = needs_test_(page);
  } catch (...) {
    error_ = QStringLiteral("Pagina's bekijken mislukt: ") + failureText(std::current_exception());
    emit changed();
    return;
  }
  whenFinished(tested, this, [this, page, found = std::move(found)](QFuture<bool> done) mutable {
    if (!shown_) return;
    if (std::exception_ptr failure = failureOf(done)) {
      error_ = QStringLiteral("Pagina's bekijken mislukt: ") + failureText(failure);
      emit changed();
      return;
    }
    if (done.result()) found.append(page);
    scanFrom(page + 1, std::move(found));
  });
}

// Works on its own copy of the page list. After a failure running_ is cleared and the dialog
// stays, so the user can run again.
void OcrDialogState::run() {
  const QList<int> targets = pages();
  if (!shown_ || targets.isEmpty() || running_) return;
  running_ = true;
  done_ = 0;
  error_.clear();
  // A new run starts without the stop request of an earlier, failed one.
  stopRequested_ = false;
  emit changed();
  QPointer<OcrDialogState> self(this);
  QFuture<int> ran;
  try {
    // The stop callback answers true once the state is destroyed, so a run does not continue for a
    // dialog that no longer exists.
    ran = recognizeText_(
        targets, recognize_, [self] { return !self || self->stopRequested_; },
        [self](int handled) {
          if (!self || !self->shown_) return;
          self->done_ = handled;
          emit self->changed();
        });
  } catch (...) {
    running_ = false;
    error_ = QStringLiteral("Tekst herkennen mislukt: ") + failureText(std::current_exception());
    emit changed();
    return;
  }
  whenFinished(ran, this, [this](QFuture<int> done) {
    if (!shown_) return;
    if (std::exception_ptr failure = failureOf(done)) {
      running_ = false;
      error_ = QStringLiteral("Tekst herkennen mislukt: ") + failureText(failure);
      emit changed();
      return;
    }
    // running_ stays true on success; with shown_ false, neither cancel() nor another run() can
    // follow.
    shown_ = false;
    emit finished(done.result());
  });
}

// Only raises the flag that the stop callback reads. The run itself ends through its future, and
// progressText() shows the waiting text until then.
void OcrDialogState::requestStop() {
  if (!running_ || stopRequested_) return;
  stopRequested_ = true;
  emit changed();
}

// Does nothing during a run, which can only be ended early through requestStop().
void OcrDialogState::cancel() {
  if (running_ || !shown_) return;
  shown_ = false;
  emit cancelled();
}

void OcrDialogState::dispose() { shown_ = false; }

QFuture<std::optional<int>> showOcrDialog(QQuickItem* context, EditSession* session) {
  auto promise = std::make_shared<QPromise<std::optional<int>>>();
  QFuture<std::optional<int>> future = promise->future();
  promise->start();
  // Has no guard against a second call; it relies on the state sending either finished or
  // cancelled, and only once.
  const auto answer = [promise](std::optional<int> words) {
    promise->addResult(words);
    promise->finish();
  };
  QQmlEngine* engine = context != nullptr ? qmlEngine(context) : nullptr;
  if (engine == nullptr || session == nullptr) {
    answer(std::nullopt);
    return future;
  }
  QQuickItem* host = context->window() != nullptr ? context->window()->contentItem() : context;
  OcrDialogState* state = OcrDialogState::forSession(session);
  QQmlComponent component(engine);
  component.setData("import Folvane\nOcrDialog {}", QUrl());
  QObject* dialog = component.createWithInitialProperties(
      {{QStringLiteral("parent"), QVariant::fromValue(host)}, {QStringLiteral("ocrState"), QVariant::fromValue(state)}},
      qmlContext(context));
  if (dialog == nullptr) {
    qWarning("OcrDialog: %s", qPrintable(component.errorString()));
    delete state;
    answer(std::nullopt);
    return future;
  }
  // Ties the state's life to the dialog. Before this it has no owner, which is why the failure
  // branch above deletes it.
  state->setParent(dialog);
  // The dialog is deleted later, not at once, because its child, the state, is still emitting this
  // signal.
  QObject::connect(state, &OcrDialogState::finished, dialog, [dialog, answer](int words) {
    answer(words);
    dialog->deleteLater();
  });
  QObject::connect(state, &OcrDialogState::cancelled, dialog, [dialog, answer] {
    answer(std::nullopt);
    dialog->deleteLater();
  });
  QMetaObject::invokeMethod(dialog, "open");
  // Starts after the signals are connected and the dialog is told to open; summary() shows its
  // waiting text until the results are in.
  state->scan();
  return future;
}

}  // namespace folvane::app
