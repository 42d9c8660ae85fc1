/*
 * Keeps a page number text in step with the current page and turns typed text or back and forward
 * steps into page requests. It never changes the current page itself: it emits a request and waits
 * for setCurrentPage. The editing flag decides who owns the text: while it is set, sync leaves the
 * text alone, and clearing it writes the current number back. An event filter on the field's
 * window asks for the focus to be released when a press lands outside the field.
 */
#include "core/viewer/page_navigator_model.h"

#include <QPointerEvent>
#include <QQuickWindow>
#include <algorithm>
#include <limits>

namespace folvane::app {

PageNavigatorModel::PageNavigatorModel(QObject* parent) : QObject(parent) { sync(); }

void PageNavigatorModel::setCurrentPage(int page) {
  if (page == currentPage_) return;
  currentPage_ = page;
  emit currentPageChanged();
  // Does nothing during an entry; setEditing(false) catches up later.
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

void PageNavigatorModel::setField(QQuickItem* field) {
  if (field == field_) return;
  // Otherwise the old field moving to another window would still redirect the filter.
  if (field_) disconnect(field_, nullptr, this, nullptr);
  field_ = field;
  if (field_) connect(field_, &QQuickItem::windowChanged, this, &PageNavigatorModel::watchWindow);
  // windowChanged reports later changes only, so the window the field is already in is taken up
  // here.
  watchWindow(field_ ? field_->window() : nullptr);
  emit fieldChanged();
}

void PageNavigatorModel::watchWindow(QQuickWindow* window) {
  if (window == window_) return;
  if (window_) window_->removeEventFilter(this);
  window_ = window;
  if (window_) window_->installEventFilter(this);
}

// Watches the presses of the field's window; none is taken.
bool PageNavigatorModel::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin;
  if (!press || !editing_ || !field_ || watched != window_) return false;
  auto* pointer = static_cast<QPointerEvent*>(event);
  // point(0) below needs at least one point.
  if (pointer->pointCount() == 0) return false;
  // The press arrives in window coordinates, while contains() expects the field's own.
  const QPointF at = field_->mapFromScene(pointer->point(0).scenePosition());
  if (!field_->contains(at)) emit focusReleaseRequested();
  return false;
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
  // Signs, decimals and inner spaces make the entry invalid: "12" passes, "-3" and "1 2" do not.
  for (QChar c : trimmed) whole = whole && c >= u'0' && c <= u'9';
  if (whole) {
    // A number too long for an int still means "a page beyond the last".
    bool fits = false;
    const qlonglong n = trimmed.toLongLong(&fits);
    const qlonglong capped = fits ? std::min<qlonglong>(n, std::numeric_limits<int>::max()) : std::numeric_limits<int>::max();
    // Typed pages count from 1 and requests from 0, so "5" asks for page 4 and "0" for -1, which
    // is left to the receiver to clamp.
    emit goToPageRequested(static_cast<int>(capped) - 1);
  }
  emit focusReleaseRequested();
  // Comes after the request, so a page change already made by its receiver is the number shown.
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
