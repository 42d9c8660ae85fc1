// The thumbnail column as QML sees it: its rows (made once from the page
// sizes; a new page order makes a new column), the rows that exist, the
// thumbnails handed to the thumbnail renderer, and following the viewer's
// current page.
#pragma once

#include <QObject>

#include "core/viewer/row_range_model.h"
#include "core/viewer/thumbnail_rows.h"

namespace folvane::app {

class ThumbnailColumnModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(double totalHeight READ totalHeight CONSTANT)
  Q_PROPERTY(int pageCount READ pageCount CONSTANT)
  Q_PROPERTY(QObject* rows READ rows CONSTANT)
  Q_PROPERTY(double columnWidth READ columnWidth CONSTANT)
  Q_PROPERTY(double thumbWidth READ thumbWidth CONSTANT)

 public:
  explicit ThumbnailColumnModel(const PageSizes& pages, QObject* parent = nullptr);

  double totalHeight() const { return rows_.totalHeight(); }
  int pageCount() const { return rows_.rowCount(); }
  RowRangeModel* rows() const { return listed_; }
  double columnWidth() const { return kThumbColumnWidth; }
  double thumbWidth() const { return kThumbWidth; }
  const ThumbnailRows& geometry() const { return rows_; }

  Q_INVOKABLE double thumbHeight(int page) const;
  // The column scrolled or was resized.
  Q_INVOKABLE void onView(double offset, double height);
  // The viewer's current page changed (and once after the first frame):
  // scrolls the column when the page's row is out of view.
  Q_INVOKABLE void follow(int page);

 signals:
  // Scroll the column there (260 ms, ease-out cubic).
  void glideRequested(double offset);
  // The thumbnails the renderer should render and keep.
  void visiblePagesChanged(int first, int last);

 private:
  ThumbnailRows rows_;
  RowRangeModel* listed_;
  double offset_ = 0;
  double height_ = 0;
  RowRange visible_;
};

}  // namespace folvane::app
