// The zoom of one viewer: the factor, the fit mode, the choice of the start
// zoom, steps, fits and setZoom, which keeps the point under a focal position
// in place while the zoom changes. It also keeps the layout the canvas draws.
#pragma once

#include <memory>
#include <optional>

#include "core/viewer/page_layout.h"
#include "core/viewer/zoom_rules.h"

namespace folvane::app {

struct ScrollOffsets {
  double vertical = 0;
  double horizontal = 0;
  bool operator==(const ScrollOffsets&) const = default;
};

struct AreaPoint {
  double x = 0;
  double y = 0;
};

class ViewerZoom {
 public:
  explicit ViewerZoom(PageSizes pages = {});

  double zoom() const { return zoom_; }
  FitMode fit() const { return fit_; }
  bool ready() const { return ready_; }
  double areaWidth() const { return areaWidth_; }
  double areaHeight() const { return areaHeight_; }
  const PageSizes& pages() const { return pages_; }
  // The layout the canvas draws; none before the page area's first size.
  const PageLayout* layout() const { return layout_.get(); }
  std::shared_ptr<const PageLayout> sharedLayout() const { return layout_; }

  // The document's pages in display order changed (a reorder): the layout is
  // made again for the same zoom.
  void setPages(PageSizes pages);

  // The page area laid out at this size. The first size chooses the start
  // zoom; later sizes follow the fit mode. Answers whether anything changed.
  bool onViewport(double width, double height);

  // The one way to change the zoom after start. Answers the scroll offsets
  // that keep the focal point in place (not yet clamped to the new column),
  // or nothing when the view does not move. focal defaults to the centre of
  // the page area; current holds the scroll offsets before the change.
  std::optional<ScrollOffsets> setZoom(double value, FitMode fit, std::optional<AreaPoint> focal,
                                       ScrollOffsets current);
  std::optional<ScrollOffsets> zoomIn(ScrollOffsets current);
  std::optional<ScrollOffsets> zoomOut(ScrollOffsets current);
  std::optional<ScrollOffsets> fitWidth(ScrollOffsets current);
  std::optional<ScrollOffsets> fitPage(ScrollOffsets current);

  PageLayout layoutFor(double zoom) const;
  double fitZoomFor(FitMode mode) const;

 private:
  // Makes a new layout when none exists or the current one was built for
  // another zoom, width or margin.
  void ensureLayout();

  PageSizes pages_;
  double zoom_ = 1;
  FitMode fit_ = FitMode::width;
  bool ready_ = false;
  double areaWidth_ = 0;
  double areaHeight_ = 0;
  std::shared_ptr<const PageLayout> layout_;
};

}  // namespace folvane::app
