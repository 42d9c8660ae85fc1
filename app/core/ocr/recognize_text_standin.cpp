/*
 * Recognises pages strictly one after another and adds up the words. A shared Loop carries the
 * position, total, callbacks and promise from step to step. Each step ends the run or starts a
 * page, whose completion calls the next step.
 */
#include "core/ocr/recognize_text_standin.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <memory>

#include "core/async/when_finished.h"
#include "core/edit_session/document_locked.h"
#include "core/edit_session/edit_session.h"

namespace folvane::app {
namespace {

// Kept alive by the callback of the page in progress; the session is held weakly and may go during
// the run.
struct Loop {
  QPointer<EditSession> session;
  QList<int> pages;
  PageRecognizer recognizer;
  std::function<bool()> stopRequested;
  std::function<void(int)> progress;
  QPromise<int> promise;
  int next = 0;
  int words = 0;

  void finish() {
    promise.addResult(words);
    promise.finish();
  }
  // Rethrows to find the type: a QException is stored as such, anything else as an exception
  // pointer.
  void fail(std::exception_ptr failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const QException& e) {
      promise.setException(e);
    } catch (...) {
      promise.setException(std::current_exception());
    }
    promise.finish();
  }
};

void step(const std::shared_ptr<Loop>& loop) {
  // Stopping is checked between pages only. A stopped run succeeds with the words counted so far.
  if (loop->next >= loop->pages.size() || loop->stopRequested()) {
    loop->finish();
    return;
  }
  const int page = loop->pages.at(loop->next);
  QFuture<int> recognized;
  try {
    recognized = loop->recognizer(page);
  } catch (...) {
    loop->fail(std::current_exception());
    return;
  }
  QObject* context = loop->session ? static_cast<QObject*>(loop->session.data()) : QCoreApplication::instance();
  whenFinished(recognized, context, [loop](QFuture<int> done) {
    if (std::exception_ptr failure = failureOf(done)) {
      loop->fail(failure);
      return;
    }
    const int added = done.result();
    // Pages that add no words do not mark the document as changed.
    if (added > 0) {
      loop->words += added;
      if (loop->session) loop->session->setChanged(true);
    }
    // Advances before reporting, so progress receives 1 after the first page.
    ++loop->next;
    loop->progress(loop->next);
    step(loop);
  });
}

}  // namespace

QFuture<int> recognizeTextStandin(EditSession* session, const QList<int>& pages, PageRecognizer recognizer,
                                  std::function<bool()> stopRequested, std::function<void(int)> progress) {
  auto loop = std::make_shared<Loop>();
  QFuture<int> future = loop->promise.future();
  loop->promise.start();
  // A missing session is reported as a locked document too, through the future.
  if (session == nullptr || !session->canEdit()) {
    loop->promise.setException(session != nullptr
                                   ? DocumentLockedException(session->lock(), session->pdfaReadOnly())
                                   : DocumentLockedException(PdfLock::none, true));
    loop->promise.finish();
    return future;
  }
  loop->session = session;
  loop->pages = pages;
  loop->recognizer = std::move(recognizer);
  loop->stopRequested = std::move(stopRequested);
  loop->progress = std::move(progress);
  step(loop);
  return future;
}

}  // namespace folvane::app
