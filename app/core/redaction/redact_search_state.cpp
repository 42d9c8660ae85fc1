/*
 * Runs the dialog's search and turns its hits into marks. accept searches first and, once hits are
 * there, marks them through the session; the search's callback stores either the hits or an error
 * text. generation_ numbers the searches, and closed and reset raise it too, so an answer begun
 * before either is dropped. The setters and the search report through the one changed signal.
 */
#include "core/redaction/redact_search_state.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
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
  // A set, so a page with several boxes counts once: boxes on pages 2, 2 and 5 give 2.
  std::set<int> pages;
  if (results_) {
    for (const auto& hit : results_->boxes) pages.insert(hit.first);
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
  QFuture<RedactionMark::Found> found;
  try {
    found = find_(session_->doc()->handle(), query, wholeWords_);
  } catch (...) {
    // The search can throw before there is a future, and then no callback comes to clear
    // searching_; left set, it would stop the next search at the guard above.
    searching_ = false;
    error_ = QStringLiteral("Zoeken mislukt: ") + failureText(std::current_exception());
    emit changed();
    return;
  }
  whenFinished(found, this, [this, generation](QFuture<RedactionMark::Found> done) {
    // Returns before searching_ is touched, since after a reset that flag may belong to a newer
    // search.
    if (!shown_ || generation != generation_) return;
    if (const std::exception_ptr failure = failureOf(done)) {
      error_ = QStringLiteral("Zoeken mislukt: ") + failureText(failure);
    } else {
      // A future that finished without a result counts as a search with no hits, so the dialog
      // shows that nothing was found.
      results_ = done.resultCount() > 0 ? done.result() : RedactionMark::Found{};
    }
    searching_ = false;
    emit changed();
  });
}

int RedactSearchState::markAll() {
  if (!canMark()) return 0;
  // Each hit's box as it stands: the mark takes the hit's characters. A
  // copy: closing the dialog may clear the results.
  const auto marks = results_->boxes;
  const int added = session_ ? session_->addRedactions(marks, true) : 0;
  // First by page, then top, then left: a box at the foot of page 1 comes before one at the head
  // of page 2. The list's own order is not relied on.
  const auto first = std::min_element(marks.begin(), marks.end(), [](const auto& a, const auto& b) {
    return std::make_tuple(a.first, a.second.top(), a.second.left()) <
           std::make_tuple(b.first, b.second.top(), b.second.left());
  });
  emit closeRequested();
  if (first != marks.end()) emit revealRequested(first->first, first->second);
  return added;
}

void RedactSearchState::reset() {
  ++generation_;
  // closed cleared this, and while it is false the callback drops each answer.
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
