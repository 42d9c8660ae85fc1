#include "core/redaction/redact_search_state.h"

#include <set>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/redaction/redact_gestures.h"
#include "core/redaction/redact_texts.h"

namespace folvane::app {

RedactSearchState::RedactSearchState(QObject* parent)
    : QObject(parent), find_([](quint32 handle, const QString& query, bool whole) {
        return RedactionMark::find(handle, query, whole);
      }) {}

void RedactSearchState::setSession(EditSession* session) {
  if (session == session_) return;
  session_ = session;
  emit changed();
}

void RedactSearchState::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  results_.reset();
  emit changed();
}

void RedactSearchState::setWholeWords(bool value) {
  if (value == wholeWords_) return;
  wholeWords_ = value;
  results_.reset();
  emit changed();
}

int RedactSearchState::pageCount() const {
  std::set<int> pages;
  if (results_) {
    for (const auto& hit : *results_) pages.insert(hit.first);
  }
  return static_cast<int>(pages.size());
}

QString RedactSearchState::resultLine() const {
  return results_ ? RedactTexts::resultLine(hitCount(), pageCount()) : QString();
}

QString RedactSearchState::mainButton() const {
  return canMark() ? RedactTexts::markButton(hitCount()) : QStringLiteral("Zoeken");
}

void RedactSearchState::accept() {
  if (canMark()) {
    markAll();
  } else {
    search();
  }
}

void RedactSearchState::search() {
  const QString query = query_.trimmed();
  if (query.isEmpty() || searching_ || !session_ || !session_->doc()) return;
  searching_ = true;
  error_.reset();
  emit changed();
  const quint64 generation = ++generation_;
  QFuture<Hits> found;
  try {
    found = find_(session_->doc()->handle(), query, wholeWords_);
  } catch (...) {
    searching_ = false;
    error_ = QStringLiteral("Zoeken mislukt: ") + failureText(std::current_exception());
    emit changed();
    return;
  }
  whenFinished(found, this, [this, generation](QFuture<Hits> done) {
    if (!shown_ || generation != generation_) return;
    if (const std::exception_ptr failure = failureOf(done)) {
      error_ = QStringLiteral("Zoeken mislukt: ") + failureText(failure);
    } else {
      results_ = done.resultCount() > 0 ? done.result() : Hits{};
    }
    searching_ = false;
    emit changed();
  });
}

int RedactSearchState::markAll() {
  if (!canMark()) return 0;
  const int added = session_ ? session_->addRedactions(redact::paddedHits(*results_)) : 0;
  emit closeRequested();
  return added;
}

void RedactSearchState::reset() {
  ++generation_;
  shown_ = true;
  query_.clear();
  wholeWords_ = false;
  searching_ = false;
  results_.reset();
  error_.reset();
  emit changed();
}

void RedactSearchState::closed() {
  shown_ = false;
  ++generation_;
}

}  // namespace folvane::app
