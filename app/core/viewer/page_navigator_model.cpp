#include "core/viewer/page_navigator_model.h"

#include <algorithm>
#include <limits>

namespace folvane::app {

PageNavigatorModel::PageNavigatorModel(QObject* parent) : QObject(parent) { sync(); }

void PageNavigatorModel::setCurrentPage(int page) {
  if (page == currentPage_) return;
  currentPage_ = page;
  emit currentPageChanged();
  sync();
}

void PageNavigatorModel::setPageCount(int count) {
  if (count == pageCount_) return;
  pageCount_ = count;
  emit pageCountChanged();
  emit currentPageChanged();  // the forward button depends on the count
}

void PageNavigatorModel::setEditing(bool editing) {
  if (editing == editing_) return;
  editing_ = editing;
  emit editingChanged();
  if (!editing_) sync();
}

QString PageNavigatorModel::digitsOnly(const QString& typed) {
  QString digits;
  for (QChar c : typed) {
    if (c >= u'0' && c <= u'9') digits.append(c);
  }
  return digits;
}

void PageNavigatorModel::setTyped(const QString& typed) { setText(digitsOnly(typed)); }

void PageNavigatorModel::submit(const QString& typed) {
  const QString trimmed = typed.trimmed();
  bool whole = !trimmed.isEmpty();
  for (QChar c : trimmed) whole = whole && c >= u'0' && c <= u'9';
  if (whole) {
    // A number too long for an int still means "a page beyond the last".
    bool fits = false;
    const qlonglong n = trimmed.toLongLong(&fits);
    const qlonglong capped = fits ? std::min<qlonglong>(n, std::numeric_limits<int>::max()) : std::numeric_limits<int>::max();
    emit goToPageRequested(static_cast<int>(capped) - 1);
  }
  emit focusReleaseRequested();
  setEditing(false);
}

void PageNavigatorModel::goBack() {
  if (canGoBack()) emit goToPageRequested(currentPage_ - 1);
}

void PageNavigatorModel::goForward() {
  if (canGoForward()) emit goToPageRequested(currentPage_ + 1);
}

void PageNavigatorModel::sync() {
  if (!editing_) setText(QString::number(currentPage_ + 1));
}

void PageNavigatorModel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  emit textChanged();
}

}  // namespace folvane::app
