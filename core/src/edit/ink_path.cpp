/*
 * Turns a stroke's flat number list into points, and those into line and curve segments to be
 * drawn after a move to the first point.
 */
#include "edit/ink_path.h"

#include <algorithm>

namespace folvane::edit {
namespace {

InkPoint towards(InkPoint from, InkPoint to, float t) {
  return InkPoint{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
}

}  // namespace

std::vector<InkPoint> stroke_points(const bridge::PdfInkStroke& stroke) {
  std::vector<InkPoint> points;
  points.reserve(stroke.points.size() / 2);
  for (std::size_t i = 0; i + 1 < stroke.points.size(); i += 2) {
    points.push_back(InkPoint{stroke.points[i], stroke.points[i + 1]});
  }
  return points;
}

std::vector<InkSegment> smoothed_segments(const std::vector<InkPoint>& p) {
  std::vector<InkSegment> out;
  const std::size_t n = p.size();
  if (n == 0) return out;
  if (n == 1) {
    out.push_back(InkSegment{false, {}, {}, InkPoint{p[0].x + 0.01f, p[0].y}});
    return out;
  }
  InkPoint current = p[0];
  for (std::size_t i = 1; i + 1 < n; ++i) {
    // For (0,0), (3,0), (6,6) the midpoint is (4.5,3), with cubic controls (2,0) and (3.5,1).
    const InkPoint mid{(p[i].x + p[i + 1].x) / 2, (p[i].y + p[i + 1].y) / 2};
    // The quadratic curve current → mid with control p[i], raised to a cubic.
    out.push_back(InkSegment{true, towards(current, p[i], 2.0f / 3), towards(mid, p[i], 2.0f / 3), mid});
    // The next curve starts where this one ended, on the line between the two controls, so the
    // joint has no corner.
    current = mid;
  }
  // With two points the loop never runs and this line is the whole stroke.
  out.push_back(InkSegment{false, {}, {}, p[n - 1]});
  return out;
}

float ink_line_width(float width, float rect_width_points) { return std::max(width * rect_width_points, 0.2f); }

}  // namespace folvane::edit
