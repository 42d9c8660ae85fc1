// Touch and trackpad pinch on the page area: while a pinch runs the shown
// pages are scaled about its centre; when it ends the scale becomes a zoom.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "core/viewer/viewer_zoom.h"

namespace folvane::app {

struct PinchCommit {
  double scale = 1;
  AreaPoint focal;
};

// What lifting a finger or ending a trackpad gesture did: whether a pinch
// ended, and the zoom to commit (none when the scale changed by 1 % or less).
struct PinchEnd {
  bool ended = false;
  std::optional<PinchCommit> commit;
};

class PagePinch {
 public:
  bool running() const { return start_.has_value(); }
  double scale() const { return scale_; }
  AreaPoint focal() const { return focal_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }

  // Touch pointers only: a second finger down starts the pinch; a third does
  // not restart it. Answers whether the pinch state changed.
  bool pointerDown(int id, AreaPoint at, bool touch);
  // zoom: the viewer's zoom, so the pinched zoom stays within the zoom range.
  bool pointerMove(int id, AreaPoint at, double zoom);
  // Also for a cancelled pointer; the pinch ends when fewer than two of its
  // fingers remain.
  PinchEnd pointerUp(int id);

  // Trackpad pan-zoom: scale relative to the start of the gesture. Changes
  // below 0.1 % are left to scrolling.
  bool trackpadUpdate(double scale, AreaPoint at, double zoom);
  PinchEnd trackpadEnd();

 private:
  void start();
  PinchEnd end();
  static double clampScale(double scale, double zoom);

  std::vector<std::pair<int, AreaPoint>> touches_;
  std::optional<double> start_;
  double scale_ = 1;
  AreaPoint focal_;
};

}  // namespace folvane::app
