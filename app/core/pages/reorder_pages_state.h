// The state of the page order dialog: the order shown (new position → page
// index as it was when the dialog opened), the selected page, the page being
// dragged, and the grid's columns for a width. It changes nothing in the
// document: it answers the order, which the viewer applies.
#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <optional>

class QQuickItem;

namespace folvane::app {

class PdfDocument;

class ReorderPagesState : public QObject {
  Q_OBJECT
  Q_PROPERTY(int pageCount READ pageCount CONSTANT)
  Q_PROPERTY(QList<int> order READ order NOTIFY changed)
  Q_PROPERTY(int selected READ selected WRITE select NOTIFY changed)
  Q_PROPERTY(int dragged READ dragged WRITE setDragged NOTIFY changed)
  Q_PROPERTY(bool isChanged READ isChanged NOTIFY changed)
  Q_PROPERTY(bool canMoveBack READ canMoveBack NOTIFY changed)
  Q_PROPERTY(bool canMoveOn READ canMoveOn NOTIFY changed)

 public:
  // One page size in points per page, in the document's page order.
  ReorderPagesState(QList<QSizeF> pageSizes, int currentPage, QObject* parent = nullptr);

  int pageCount() const { return static_cast<int>(order_.size()); }
  const QList<int>& order() const { return order_; }
  int selected() const { return selected_; }
  void select(int page);
  // The page being dragged, -1 for none.
  int dragged() const { return dragged_; }
  void setDragged(int page);
  // Some position holds another page than at the start.
  bool isChanged() const;
  bool canMoveBack() const { return positionOf(selected_) > 0; }
  bool canMoveOn() const {
    const int p = positionOf(selected_);
    return p >= 0 && p < pageCount() - 1;
  }
  // Width over height of a page; a side that is zero, negative or not
  // finite counts as 1 point, as in the viewer.
  Q_INVOKABLE double aspect(int page) const;
  Q_INVOKABLE int positionOf(int page) const { return static_cast<int>(order_.indexOf(page)); }

  // Puts `page` at `position` (clamped); nothing when it is there already.
  Q_INVOKABLE void moveTo(int page, int position);
  // The selected page one place earlier (-1) or later (+1).
  Q_INVOKABLE void nudge(int step);
  // "Herstellen": the pages back in their first order; the selection stays.
  Q_INVOKABLE void restore();
  // "Toepassen" answers the order, "Annuleren" and the close button nothing.
  Q_INVOKABLE void apply();
  Q_INVOKABLE void cancel();
  // The dialog is gone.
  Q_INVOKABLE void close();
  bool closed() const { return closed_; }

  // Grid columns for an available width: one per 150 units, 2 to 8.
  Q_INVOKABLE static int columnsFor(double width);

 signals:
  void changed();
  void finished(const QList<int>& order);
  void cancelled();

 private:
  QList<QSizeF> sizes_;
  QList<int> order_;
  int selected_ = 0;
  int dragged_ = -1;
  bool closed_ = false;
};

// Shows the page order dialog for `document` over the window of `context`,
// with its own page renderer (48 MiB, 2 renders at a time) that goes with
// it. The future holds the new order, or nothing when the user cancelled.
QFuture<std::optional<QList<int>>> showReorderPagesDialog(QQuickItem* context, PdfDocument* document, int currentPage);

}  // namespace folvane::app
