// The viewer's side of the document search: the model made on first use,
// opening the panel prefilled from the selection or the last query, closing
// it, stepping through hits from the keyboard, and revealing a hit.
#include <algorithm>

#include "core/viewer/search_preset.h"
#include "core/viewer/viewer_state.h"

namespace folvane::app {

// Built on the first call, with the page count of that moment; refreshSearch brings the count up
// to date later. Without a searchPage service the search runs on the open document's handle, or on
// 0 when there is no document.
DocumentSearch* ViewerState::search() {
  if (!search_) {
    if (services_.searchPage) {
      search_ = new DocumentSearch(pageCount(), services_.searchPage, nullptr, this);
    } else {
      const quint32 handle = session_->doc() ? session_->doc()->handle() : 0;
      search_ = DocumentSearch::forDocument(handle, pageCount(), this).release();
    }
    search_->setCurrentPage([this] { return canvas_->currentPage(); });
    search_->setOnReveal([this](const SearchMatch& match) { revealArea(match.page, match.bounds()); });
  }
  return search_;
}

void ViewerState::refreshSearch() {
  if (disposed_ || !search_) return;
  search_->setPageCount(pageCount());
  search_->refresh();
}

void ViewerState::openSearch() {
  if (disposed_) return;
  const std::optional<QString> preset = selection_ ? searchPreset(selection_->text) : std::nullopt;
  // Read before searchOpen_ changes, as it decides below whether the last query comes back.
  const bool wasOpen = searchOpen_;
  search();
  if (!wasOpen) {
    searchOpen_ = true;
    emit searchOpenChanged();
  }
  // Selected text wins over the last query, which returns only when the panel was closed.
  // Otherwise the field is requested with an empty text.
  QString query;
  if (preset) {
    query = *preset;
  } else if (!wasOpen && !lastQuery_.isEmpty()) {
    query = lastQuery_;
  }
  emit searchFieldRequested(query);
}

void ViewerState::closeSearch() {
  if (disposed_) return;
  DocumentSearch* s = search();
  // An empty query leaves the remembered one alone, so closing twice does not lose it.
  if (!s->query().isEmpty()) lastQuery_ = s->query();
  s->clear();
  if (searchOpen_) {
    searchOpen_ = false;
    emit searchOpenChanged();
  }
}

void ViewerState::findNext(bool back) {
  if (disposed_) return;
  if (!searchOpen_ || search()->matches().isEmpty()) {
    openSearch();
    return;
  }
  if (back) {
    search()->previous();
  } else {
    search()->next();
  }
}

void ViewerState::revealArea(int page, const QRectF& rect) {
  if (disposed_ || page < 0 || page >= pageCount()) return;
  // With the panel open the last argument is at least 80: a searchCover_ of 50 gives 80, one of
  // 100 gives 116.
  canvas_->revealArea(page, rect, searchOpen_ ? std::max(80.0, searchCover_ + 16) : 16);
}

}  // namespace folvane::app
