/*
 * Turns scroll positions into the rows that exist and the thumbnails wanted, and page changes into
 * scroll requests. onView stores the offset and height that follow reads, so follow does nothing
 * until a view with a positive height has been reported.
 */
#include "core/viewer/thumbnail_column_model.h"

#include <algorithm>

namespace folvane::app {

ThumbnailColumnModel::ThumbnailColumnModel(const PageSizes& pages, QObject* parent)
    : QObject(parent), rows_(pages), listed_(new RowRangeModel(this)) {
  listed_->setRows(&rows_);
}

double ThumbnailColumnModel::thumbHeight(int page) const {
  return page >= 0 && page < rows_.rowCount() ? rows_.extent(page) - kThumbRowExtra : 0;
}

void ThumbnailColumnModel::onView(double offset, double height) {
  offset_ = offset;
  height_ = height;
  listed_->setRange(rows_.built(offset, height));
  const RowRange near = rows_.nearView(offset, height);
  // An empty range is not announced, so visible_ keeps the last range that was.
  if (near.empty() || near == visible_) return;
  visible_ = near;
  emit visiblePagesChanged(near.first, near.last);
}

void ThumbnailColumnModel::follow(int page) {
  if (height_ <= 0) return;
  const double maxOffset = std::max(rows_.totalHeight() - height_, 0.0);
  if (const auto target = rows_.followTarget(page, offset_, height_, maxOffset)) emit glideRequested(*target);
}

}  // namespace folvane::app
