/*
 * Cuts a straight stroked line against rectangles by keeping a list of intervals along it and
 * splitting that list area by area. stroke_segments handles lines along an axis, with intervals in
 * user space coordinates, and hands other lines to slanted_segments, whose intervals are fractions
 * from 0 to 1 of the way along. Both turn the intervals that are left back into points, and return
 * no value once an area takes from a dashed line.
 */
#include "contentcut/stroke_segments.h"

#include <algorithm>
#include <cmath>

namespace folvane::contentcut {
namespace {

// stroke_segments of a line along neither axis: the segment of it within the
// areas grown by its reach goes.
std::optional<std::vector<StrokeSegment>> slanted_segments(StrokePoint from, StrokePoint to, const StrokeFacts& stroke,
                                                       const std::vector<Rect>& areas, bool& cut) {
  // At least 0.5, so that even a line of width 0 stays 0.75 away from the areas.
  const double half = std::max(std::max(stroke.width_across_x, stroke.width_across_y) / 2, 0.5);
  // The corner of a square cap lies √2 (about 1.41) half widths from the line's end, so 1.5 covers
  // it at any angle.
  const double reach = half * 1.5;
  const double dx = to.first - from.first, dy = to.second - from.second;
  std::vector<std::pair<double, double>> kept = {{0.0, 1.0}};  // along the line
  for (const Rect& a : areas) {
    // Where the line runs inside the grown area (Liang-Barsky).
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {from.first - (a.left - reach), (a.right + reach) - from.first,
                         from.second - (a.bottom - reach), (a.top + reach) - from.second};
    bool inside = true;
    // A negative p is a side the line enters by and raises t0, a positive one a side it leaves by
    // and lowers t1. From (0, 0) to (100, 100) with width 2, an area from 40 to 60 both ways grows
    // to 38.5 to 61.5, giving t0 = 0.385 and t1 = 0.615.
    for (int k = 0; k < 4 && inside; ++k) {
      if (p[k] == 0) {
        inside = q[k] >= 0;
      } else if (p[k] < 0) {
        t0 = std::max(t0, q[k] / p[k]);
      } else {
        t1 = std::min(t1, q[k] / p[k]);
      }
    }
    if (!inside || t1 <= t0) continue;
    if (stroke.dashed) return std::nullopt;
    std::vector<std::pair<double, double>> next;
    for (const auto& [f, t] : kept) {
      if (t <= t0 || f >= t1) {
        next.emplace_back(f, t);
        continue;
      }
      // Set but never cleared here, so a true from an earlier call stays.
      cut = true;
      if (f < t0) next.emplace_back(f, t0);
      if (t1 < t) next.emplace_back(t1, t);
    }
    kept = std::move(next);
  }
  std::vector<StrokeSegment> out;
  const auto point = [&](double t) {
    if (t == 0) return from;
    if (t == 1) return to;
    return std::pair<double, double>{from.first + t * dx, from.second + t * dy};
  };
  for (const auto& [f, t] : kept) out.emplace_back(point(f), point(t));
  return out;
}

}  // namespace

std::optional<std::vector<StrokeSegment>> stroke_segments(StrokePoint from, StrokePoint to, const StrokeFacts& stroke,
                                                          const std::vector<Rect>& areas, bool& cut) {
  if (from.first != to.first && from.second != to.second) return slanted_segments(from, to, stroke, areas, cut);
  const bool across = from.second == to.second;  // a horizontal line
  const double half = (across ? stroke.width_across_y : stroke.width_across_x) / 2;
  const double start = across ? from.first : from.second, end = across ? to.first : to.second;
  const bool forward = start <= end;
  const double lo = std::min(start, end), hi = std::max(start, end);
  const double at = across ? from.second : from.first;
  std::vector<std::pair<double, double>> kept = {{lo, hi}};
  for (const Rect& a : areas) {
    const double a_lo = across ? a.left : a.bottom, a_hi = across ? a.right : a.top;
    const double b_lo = across ? a.bottom : a.left, b_hi = across ? a.top : a.right;
    // An overlap of up to 0.001 only counts as touching. A line of no width has no overlap to
    // measure, so the next test asks whether it lies strictly inside.
    if (std::min(b_hi, at + half) - std::max(b_lo, at - half) <= 1e-3 && half > 0) continue;
    if (half == 0 && !(b_lo < at && at < b_hi)) continue;
    std::vector<std::pair<double, double>> next;
    for (const auto& [f, t] : kept) {
      if (std::min(t, a_hi) - std::max(f, a_lo) <= 1e-3) {
        next.emplace_back(f, t);
        continue;
      }
      // A line of width 4 at y = 10 fills 8 to 12: an area from 5 to 20 can cut it, one from 9 to
      // 20 would leave a strip.
      if (stroke.dashed || b_lo > at - half || b_hi < at + half) return std::nullopt;
      cut = true;
      if (a_lo > f) next.emplace_back(f, a_lo);
      if (a_hi < t) next.emplace_back(a_hi, t);
    }
    kept = std::move(next);
  }
  // The intervals ran upwards from lo; a line from 100 to 0 that kept 0–40 and 60–100 now gives
  // 100–60, then 40–0.
  if (!forward) {
    std::reverse(kept.begin(), kept.end());
    for (auto& k : kept) std::swap(k.first, k.second);
  }
  std::vector<StrokeSegment> out;
  const auto point = [&](double along) {
    return across ? std::pair<double, double>{along, at} : std::pair<double, double>{at, along};
  };
  for (const auto& [f, t] : kept) {
    // A line's own ends stay exactly where they were, so that segments meet
    // at its corners.
    out.emplace_back(f == start ? from : point(f), t == end ? to : point(t));
  }
  return out;
}

}  // namespace folvane::contentcut
