// The geometry of the viewer's page column for one zoom factor and one
// page-area width: where each page starts, how large it is drawn, how tall
// the column is and how wide the scrollable content is. Built once, never
// changed; a new zoom or width makes a new layout.
#pragma once

#include <vector>

#include "core/viewer/row_extents.h"
#include "folvane/bridge/records.h"

namespace folvane::app {

using PageSizes = std::vector<bridge::PdfPageSize>;

// One PDF point is drawn as zoom × 4/3 logical pixels (96 / 72).
inline constexpr double kPixelsPerPoint = 96.0 / 72.0;

// A page side in points as the layout uses it: a zero, negative, infinite or
// unknown size counts as 1 point, so no position becomes infinite or NaN.
double layoutPoints(double side);

class PageLayout final : public RowExtents {
 public:
  PageLayout(const PageSizes& pages, double zoom, double viewportWidth, double margin, double gap);

  double zoom() const { return zoom_; }
  double viewportWidth() const { return viewportWidth_; }
  double margin() const { return margin_; }
  double gap() const { return gap_; }
  int pageCount() const { return static_cast<int>(tops_.size()); }
  double top(int i) const { return tops_[i]; }
  double width(int i) const { return widths_[i]; }
  double height(int i) const { return heights_[i]; }
  double totalHeight() const { return totalHeight_; }
  double contentWidth() const { return contentWidth_; }

  // The page whose row holds the column position y (0 above the first row or
  // without pages): the lower half of a gap already belongs to the next page.
  int pageAt(double y) const;
  // Left edge of page i inside the content width: pages are centred.
  double left(int i) const;

  // Rows: each page's row takes half of the gaps around it, the first row the
  // whole top margin and the last row the whole bottom margin.
  int rowCount() const override { return pageCount(); }
  double rowTop(int i) const override;
  double extent(int i) const override;

  // The zoom at which the widest page fills the width less two margins.
  static double fitWidthZoom(const PageSizes& pages, double viewportWidth, double margin);
  // The zoom at which every page fits inside the area, the margin taken off
  // on all sides.
  static double fitPageZoom(const PageSizes& pages, double width, double height, double margin);

 private:
  double zoom_;
  double viewportWidth_;
  double margin_;
  double gap_;
  std::vector<double> tops_;
  std::vector<double> widths_;
  std::vector<double> heights_;
  double totalHeight_ = 0;
  double contentWidth_ = 0;
};

}  // namespace folvane::app
