// The segments of a stroked straight line that stay outside the areas a cut is made against:
// a line along an axis loses exactly what an area covers across its whole
// width; a line in another direction loses the segment within reach of an area
// (its half width, and as much again for a square cap), so that nothing of
// the stroke of what stays reaches into an area.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "contentcut/cut_geometry.h"

namespace folvane::contentcut {

using StrokePoint = std::pair<double, double>;
using StrokeSegment = std::pair<StrokePoint, StrokePoint>;

// How the line is stroked, in user space.
struct StrokeFacts {
  double width_across_x = 0;  // the width of a vertical line
  double width_across_y = 0;  // the width of a horizontal line
  bool dashed = false;
};

// The segments of the line from `from` to `to` (user space) outside the areas,
// in its direction, its own ends kept exactly where they were; `cut` set when
// an area took a segment of it. None when it cannot be cut so: a dashed line
// (its dashes would move), or a line along an axis that an area meets along
// a fraction of its width only.
std::optional<std::vector<StrokeSegment>> stroke_segments(StrokePoint from, StrokePoint to, const StrokeFacts& stroke,
                                                          const std::vector<Rect>& areas, bool& cut);

}  // namespace folvane::contentcut
