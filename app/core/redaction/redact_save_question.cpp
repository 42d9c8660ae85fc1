/*
 * Keeps at most one question open, as a promise in pending_. confirmRedactionSave starts the
 * promise and emits the dialog's title and text; answer turns the dialog's number into a choice,
 * and finish hands that to whoever holds the future. An empty choice stands for cancelling
 * throughout, and saveAfter and saveAsGoesOn read it as a stop.
 */
#include "core/redaction/redact_save_question.h"

#include "core/redaction/redact_texts.h"

namespace folvane::app {

namespace {

QFuture<std::optional<RedactSaveChoice>> answered(std::optional<RedactSaveChoice> choice) {
  QPromise<std::optional<RedactSaveChoice>> promise;
  promise.start();
  promise.addResult(choice);
  promise.finish();
  return promise.future();
}

}  // namespace

RedactSaveQuestion::RedactSaveQuestion(QObject* parent) : QObject(parent) {}

RedactSaveQuestion::~RedactSaveQuestion() {
  // A save still waiting gets the empty choice; a promise destroyed without a result would leave
  // it a cancelled future with nothing to read.
  if (pending_) {
    pending_->addResult(std::nullopt);
    pending_->finish();
  }
}

QFuture<std::optional<RedactSaveChoice>> RedactSaveQuestion::confirmRedactionSave(EditSession* session,
                                                                                  bool allowOverwrite) {
  if (pending_ || !session) return answered(std::nullopt);
  pending_ = std::make_shared<QPromise<std::optional<RedactSaveChoice>>>();
  pending_->start();
  allowOverwrite_ = allowOverwrite;
  // Taken before the signals go out: a slot that answers at once empties pending_.
  auto future = pending_->future();
  emit askingChanged();
  emit asked(RedactTexts::confirmTitle(static_cast<int>(session->redactions().size())), allowOverwrite,
             RedactTexts::confirmText(session->doc() && session->doc()->hasForm()));
  return future;
}

void RedactSaveQuestion::answer(int answer) {
  switch (answer) {
    case Copy:
      finish(RedactSaveChoice::copy);
      break;
    case Overwrite:
      // Only offered when allowed; an answer that was not offered cancels.
      finish(allowOverwrite_ ? std::optional(RedactSaveChoice::overwrite) : std::nullopt);
      break;
    default:
      finish(std::nullopt);
  }
}

void RedactSaveQuestion::finish(std::optional<RedactSaveChoice> choice) {
  if (!pending_) return;
  // Moved out before finishing, because a continuation may run inside finish() and must find no
  // question open if it asks again.
  auto promise = std::move(pending_);
  pending_.reset();
  promise->addResult(choice);
  promise->finish();
  emit askingChanged();
}

SaveAfterQuestion saveAfter(std::optional<RedactSaveChoice> choice) {
  if (!choice) return SaveAfterQuestion::stop;
  return *choice == RedactSaveChoice::copy ? SaveAfterQuestion::saveAsConfirmed : SaveAfterQuestion::save;
}

bool saveAsGoesOn(std::optional<RedactSaveChoice> choice) { return choice.has_value(); }

}  // namespace folvane::app
