/*
 * Keeps the edited page order and runs the dialog around it, turning the way the dialog ends into
 * one future result. Edits change order_ or the selection and emit changed. apply() and cancel()
 * only emit signals; the lambdas connected in showReorderPagesDialog answer the promise and ask
 * the dialog to close. Clean-up waits for close(), which emits cancelled once more with closed_
 * set. The first answer wins, so that late cancelled cannot replace an applied order.
 */
#include "core/pages/reorder_pages_state.h"

#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>

#include "core/document/pdf_document.h"
#include "core/document/page_renderer.h"
#include "core/viewer/page_layout.h"

namespace folvane::app {

ReorderPagesState::ReorderPagesState(QList<QSizeF> pageSizes, int currentPage, QObject* parent)
    : QObject(parent), sizes_(std::move(pageSizes)) {
  const int pageCount = static_cast<int>(sizes_.size());
  for (int i = 0; i < pageCount; ++i) order_ << i;
  // With no pages the upper bound would be -1, below the lower one, which std::clamp does not
  // allow; the inner max keeps it at 0.
  selected_ = std::clamp(currentPage, 0, std::max(pageCount - 1, 0));
}

void ReorderPagesState::select(int page) {
  // The argument is a page index, not a position, so the selection follows its page when the order
  // changes.
  if (page < 0 || page >= pageCount() || page == selected_) return;
  selected_ = page;
  emit changed();
}

void ReorderPagesState::setDragged(int page) {
  if (page < -1 || page >= pageCount() || page == dragged_) return;
  dragged_ = page;
  if (page >= 0) selected_ = page;
  emit changed();
}

double ReorderPagesState::aspect(int page) const {
  // value() gives a default size for an index outside the list instead of reading past its end.
  const QSizeF size = sizes_.value(page);
  return layoutPoints(size.width()) / layoutPoints(size.height());
}

bool ReorderPagesState::isChanged() const {
  for (int i = 0; i < order_.size(); ++i)
    if (order_[i] != i) return true;
  return false;
}

void ReorderPagesState::moveTo(int page, int position) {
  const int from = positionOf(page);
  if (from < 0 || from == position) return;
  // The position counts after the removal: with 0,1,2,3, moveTo(0, 2) leaves 1,2,3 and then gives
  // 1,2,0,3. The clamp uses the shortened list too, so its upper bound is the last place.
  order_.removeAt(from);
  order_.insert(std::clamp(position, 0, static_cast<int>(order_.size())), page);
  emit changed();
}

void ReorderPagesState::nudge(int step) {
  const int p = positionOf(selected_);
  if (p < 0) return;
  // At either end the clamp yields the present position, and moveTo then does nothing.
  moveTo(selected_, std::clamp(p + step, 0, pageCount() - 1));
}

void ReorderPagesState::restore() {
  if (!isChanged()) return;
  // The list holds each index from 0 once, so sorting gives the first order again.
  std::sort(order_.begin(), order_.end());
  emit changed();
}

void ReorderPagesState::apply() {
  if (closed_ || !isChanged()) return;
  emit finished(order_);
}

void ReorderPagesState::cancel() {
  if (closed_) return;
  emit cancelled();
}

void ReorderPagesState::close() {
  if (closed_) return;
  // Set before the signal, because the cancelled handler reads closed() to tell a request to close
  // from the final clean-up.
  closed_ = true;
  emit cancelled();
}

int ReorderPagesState::columnsFor(double width) {
  if (!std::isfinite(width) || width <= 0) return 2;
  // A width of 700 gives 4 columns, 100 is raised to 2 and 2000 is cut to 8.
  return static_cast<int>(std::clamp(std::floor(width / 150.0), 2.0, 8.0));
}

QFuture<std::optional<QList<int>>> showReorderPagesDialog(QQuickItem* context, PdfDocument* document,
                                                          int currentPage) {
  // Shared because both connected lambdas keep a copy after this function returns. If they are
  // destroyed unanswered, the promise goes too and the future ends cancelled, without a result.
  auto promise = std::make_shared<QPromise<std::optional<QList<int>>>>();
  promise->start();
  QFuture<std::optional<QList<int>>> future = promise->future();
  const auto answer = [promise](std::optional<QList<int>> order) {
    if (promise->future().isFinished()) return;
    promise->addResult(std::move(order));
    promise->finish();
  };
  QQmlEngine* engine = context != nullptr ? qmlEngine(context) : nullptr;
  if (engine == nullptr || document == nullptr || document->isClosed()) {
    answer(std::nullopt);
    return future;
  }
  QQuickItem* host = context->window() != nullptr ? context->window()->contentItem() : context;
  auto* state = new ReorderPagesState(document->pageSizes(), currentPage);
  auto* renderer = new PageRenderer(document, PageRenderer::kPageOrderBudget, PageRenderer::kPageOrderConcurrency);
  QQmlComponent component(engine);
  component.setData("import Folvane\nReorderPagesDialog {}", QUrl());
  QObject* dialog = component.createWithInitialProperties(
      {{QStringLiteral("parent"), QVariant::fromValue(host)},
       {QStringLiteral("orderState"), QVariant::fromValue(state)},
       {QStringLiteral("renderer"), QVariant::fromValue(renderer)},
       {QStringLiteral("document"), QVariant::fromValue(document)}},
      qmlContext(context));
  if (dialog == nullptr) {
    qWarning("ReorderPagesDialog: %s", qPrintable(component.errorString()));
    // Neither object has a parent yet, so this path must delete both; further down the dialog
    // becomes their owner.
    delete state;
    delete renderer;
    answer(std::nullopt);
    return future;
  }
  // The dialog goes with its window at the latest.
  dialog->setParent(host);
  state->setParent(dialog);
  renderer->setParent(dialog);
  QObject::connect(state, &ReorderPagesState::finished, dialog, [dialog, answer](const QList<int>& order) {
    // Answer before closing: if closing leads to state->close(), its cancelled signal finds the
    // promise finished and the order stands.
    answer(order);
    QMetaObject::invokeMethod(dialog, "close");
  });
  QObject::connect(state, &ReorderPagesState::cancelled, dialog, [state, dialog, renderer, answer] {
    answer(std::nullopt);
    if (!state->closed()) {
      QMetaObject::invokeMethod(dialog, "close");
      return;
    }
    // Closed in any way: the renderer and its pictures go with the dialog.
    renderer->dispose();
    // Deferred because this runs inside a signal of state, which is a child of the dialog.
    dialog->deleteLater();
  });
  QMetaObject::invokeMethod(dialog, "open");
  return future;
}

}  // namespace folvane::app
