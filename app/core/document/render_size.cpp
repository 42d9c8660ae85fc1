/*
 * Turns a wanted width and a page's proportions into bounded pixel sizes, comparing as doubles so
 * that no out-of-range value is cast to int.
 */
#include "core/document/render_size.h"

#include <algorithm>
#include <cmath>

namespace folvane::app {
namespace {

bool usable(double points) { return std::isfinite(points) && points > 0; }

}  // namespace

int roundRenderWidth(double width) {
  // A width of 900 gives ceil(7.03) x 128 = 1024.
  const double rounded = std::ceil(width / kRenderWidthStep) * kRenderWidthStep;
  if (!(rounded >= kMinRenderWidth)) return kMinRenderWidth;  // also NaN
  if (rounded >= kMaxRenderWidth) return kMaxRenderWidth;
  return static_cast<int>(rounded);
}

int renderHeight(int width, const QSizeF& pageSize) {
  if (!usable(pageSize.width()) || !usable(pageSize.height())) return std::clamp(width, 1, kMaxRenderHeight);
  // A page of 595 x 842 points at width 1024 gives ceil(1449.1) = 1450.
  const double height = std::ceil(width * (pageSize.height() / pageSize.width()));
  if (!(height >= 1)) return 1;
  if (height >= kMaxRenderHeight) return kMaxRenderHeight;
  return static_cast<int>(height);
}

}  // namespace folvane::app
