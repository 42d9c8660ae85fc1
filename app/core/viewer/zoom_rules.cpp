/*
 * Keeps zoom values in range, picks the next step and sets the column's spacing by the width of
 * the page area.
 */
#include "core/viewer/zoom_rules.h"

#include <algorithm>
#include <cmath>

namespace folvane::app {

// NaN is handled first because std::clamp would pass it through.
double clampZoom(double zoom) { return std::isnan(zoom) ? kMinZoom : std::clamp(zoom, kMinZoom, kMaxZoom); }

double nextZoomStep(bool up, double zoom) {
  if (up) {
    for (double step : kZoomSteps) {
      // The tolerance skips a step that is practically reached: from 0.328, up gives 0.5 and not
      // 0.33.
      if (step > zoom + 0.005) return step;
    }
    return kMaxZoom;
  }
  for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it) {
    if (*it < zoom - 0.005) return *it;
  }
  return kMinZoom;
}

double columnMargin(double areaWidth) { return areaWidth >= 600 ? 28 : 10; }

double columnGap(double areaWidth) { return areaWidth >= 600 ? 18 : 10; }

double fitZoom(FitMode mode, const PageSizes& pages, double areaWidth, double areaHeight) {
  const double margin = columnMargin(areaWidth);
  if (mode == FitMode::page) return PageLayout::fitPageZoom(pages, areaWidth, areaHeight, margin);
  // FitMode::none also ends here and gets the width fit.
  return PageLayout::fitWidthZoom(pages, areaWidth, margin);
}

}  // namespace folvane::app
