// The geometry of the thumbnail column: one row per page holding a 116-pixel
// wide page image, its page number and their spacing; which rows are near
// enough to the view to be rendered; and where the column scrolls to follow
// the current page.
#pragma once

#include <optional>
#include <vector>

#include "core/viewer/page_layout.h"

namespace folvane::app {

inline constexpr double kThumbColumnWidth = 188;
inline constexpr double kThumbWidth = 116;
inline constexpr double kThumbListPadding = 12;
// Space under the image (6), the page-number label and the row spacing.
inline constexpr double kThumbRowExtra = 30 + 14;
// Rows this far beyond the view are rendered too.
inline constexpr double kThumbRenderBand = 200;

// Height of a page's image at the thumbnail width.
double thumbHeight(const bridge::PdfPageSize& page);

class ThumbnailRows final : public RowExtents {
 public:
  explicit ThumbnailRows(const PageSizes& pages);

  int rowCount() const override { return static_cast<int>(offsets_.size()); }
  double rowTop(int i) const override { return offsets_[i]; }
  double extent(int i) const override { return extents_[i]; }
  // Height of the list: the rows with the padding above and below.
  double totalHeight() const { return totalHeight_; }

  // Pages whose rows lie within the render band around the view.
  RowRange nearView(double offset, double viewHeight) const;
  // Rows that exist: those in view and one view height beyond each end.
  RowRange built(double offset, double viewHeight) const;
  // Where the column scrolls so that the page's row shows with the padding to
  // spare; nothing when the row is already in view or the page is unknown.
  std::optional<double> followTarget(int page, double offset, double viewHeight, double maxOffset) const;

 private:
  std::vector<double> extents_;
  std::vector<double> offsets_;
  double totalHeight_ = 0;
};

}  // namespace folvane::app
