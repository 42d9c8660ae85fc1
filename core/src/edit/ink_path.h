// Freehand strokes as smoothed paths: the flat lists of the bridge paired
// into points, and each stroke drawn as quadratic curves through the
// midpoints of its points.
#pragma once

#include <vector>

#include "folvane/bridge/records.h"

namespace folvane::edit {

struct InkPoint {
  float x = 0, y = 0;
  bool operator==(const InkPoint&) const = default;
};

// Pairs x0, y0, x1, y1, … in order; an odd last value is dropped.
std::vector<InkPoint> stroke_points(const bridge::PdfInkStroke& stroke);

// One path segment after the start point: a line to `to`, or a cubic curve
// with control points c1 and c2 ending at `to`.
struct InkSegment {
  bool curve = false;
  InkPoint c1, c2, to;
  bool operator==(const InkSegment&) const = default;
};

// The segments that follow a move to the first point. One point: a line
// 0.01 to the right, a dot with round caps. Two: a line. More: quadratic
// curves (as cubics) from midpoint to midpoint with the points between as
// controls, then a line to the last point.
std::vector<InkSegment> smoothed_segments(const std::vector<InkPoint>& points);

// The stroke width in points: width × the rectangle's width, at least 0.2.
float ink_line_width(float width, float rect_width_points);

}  // namespace folvane::edit
