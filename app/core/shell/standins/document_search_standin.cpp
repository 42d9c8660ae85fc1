/*
 * Looks queries up in a table of preset hits and moves a current index through the result. setHits
 * fills the table without touching the matches on show; the next search or refresh picks them up.
 * Stepping and searching emit changed before onReveal is called, so listeners hear of the new
 * index first.
 */
#include "core/shell/standins/document_search_standin.h"

namespace folvane::app {

DocumentSearchStandin* DocumentSearchStandin::forDocument(quint32 handle, int pageCount, QObject* parent) {
  auto* search = new DocumentSearchStandin(parent);
  search->handle_ = handle;
  search->pageCount_ = pageCount;
  return search;
}

void DocumentSearchStandin::setHits(const QString& query, QList<SearchMatch> hits) {
  hits_.insert(query.toCaseFolded(), std::move(hits));
}

void DocumentSearchStandin::search(const QString& text) {
  if (disposed_) return;
  query_ = text;
  // The key is case-folded but not trimmed, so " cat" and "cat" are different queries.
  matches_ = text.trimmed().isEmpty() ? QList<SearchMatch>() : hits_.value(text.toCaseFolded());
  current_.reset();
  if (!matches_.isEmpty()) {
    const int from = currentPage ? currentPage() : 0;
    // Index 0 stands when all hits lie before the current page. With hits on pages 1, 4 and 9,
    // page 5 selects index 2 and page 10 wraps to index 0.
    current_ = 0;
    for (int i = 0; i < matches_.size(); ++i) {
      if (matches_[i].page >= from) {
        current_ = i;
        break;
      }
    }
  }
  emit changed();
  reveal();
}

void DocumentSearchStandin::clear() {
  query_.clear();
  matches_.clear();
  current_.reset();
  emit changed();
}

void DocumentSearchStandin::next() {
  if (disposed_ || matches_.isEmpty()) return;
  current_ = current_ ? (*current_ + 1) % static_cast<int>(matches_.size()) : 0;
  emit changed();
  reveal();
}

void DocumentSearchStandin::previous() {
  if (disposed_ || matches_.isEmpty()) return;
  const int n = static_cast<int>(matches_.size());
  // Adding n first keeps the remainder from going negative: with 3 hits, index 0 steps back to (0
  // + 2) % 3 = 2.
  current_ = current_ ? (*current_ + n - 1) % n : n - 1;
  emit changed();
  reveal();
}

void DocumentSearchStandin::refresh() {
  if (query_.trimmed().isEmpty()) return;
  const auto keep = current_;
  matches_ = hits_.value(query_.toCaseFolded());
  // Keeps the position, not the hit itself, and drops it when the new list is too short. Nothing
  // is revealed, so a refresh does not move the view.
  current_ = keep && *keep < matches_.size() ? keep : std::nullopt;
  emit changed();
}

void DocumentSearchStandin::reveal() {
  if (current_ && onReveal) onReveal(matches_[*current_]);
}

}  // namespace folvane::app
