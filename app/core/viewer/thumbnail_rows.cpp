/*
 * Lays the rows out once, in the constructor, as running tops and heights; the range and scroll
 * queries only read them.
 */
#include "core/viewer/thumbnail_rows.h"

#include <algorithm>

namespace folvane::app {

double thumbHeight(const bridge::PdfPageSize& page) {
  return layoutPoints(page.height) * kThumbWidth / layoutPoints(page.width);
}

ThumbnailRows::ThumbnailRows(const PageSizes& pages) {
  extents_.reserve(pages.size());
  offsets_.reserve(pages.size());
  double top = kThumbListPadding;
  for (const auto& page : pages) {
    // A page 200 wide and 300 high in layout points gets an image of 300 * 116 / 200 = 174 and a
    // row of 218, so as first row it starts at 12 and the next at 230.
    const double extent = thumbHeight(page) + kThumbRowExtra;
    offsets_.push_back(top);
    extents_.push_back(extent);
    top += extent;
  }
  totalHeight_ = top + kThumbListPadding;
}

RowRange ThumbnailRows::nearView(double offset, double viewHeight) const {
  return rowsIn(*this, offset - kThumbRenderBand, offset + viewHeight + kThumbRenderBand);
}

RowRange ThumbnailRows::built(double offset, double viewHeight) const {
  return rowsIn(*this, offset - viewHeight, offset + 2 * viewHeight);
}

std::optional<double> ThumbnailRows::followTarget(int page, double offset, double viewHeight,
                                                  double maxOffset) const {
  if (page < 0 || page >= rowCount()) return std::nullopt;
  const double e = extents_[page];
  const double o = offsets_[page];
  std::optional<double> target;
  if (o < offset + 8) target = o - kThumbListPadding;
  // Tested last, so a row that overflows both ends is aligned by its bottom. A row from 1000 to
  // 1218 in a 600 high view at 0 gives 1218 - 600 + 12 = 630.
  if (e + o > offset + viewHeight - 8) target = e + o - viewHeight + kThumbListPadding;
  if (!target) return std::nullopt;
  return std::clamp(*target, 0.0, std::max(maxOffset, 0.0));
}

}  // namespace folvane::app
