// The one clamp of the editing session, and the rectangle rule every
// placement and redaction mark passes through. Nothing that is not a finite
// number may reach a placement, a mark or the core.
#pragma once

#include <QPointF>
#include <QRectF>

namespace folvane::app {

// `value` limited to [lower, upper]. Bounds that cross give the upper bound;
// NaN gives the lower bound (the upper when they cross); an infinite value
// gives the bound on its side.
double clampValue(double value, double lower, double upper);

bool isFinitePoint(const QPointF& point);
bool isFiniteRect(const QRectF& rect);

// Width and height each in [0.005, 1], left in [0, 1 - width] and top in
// [0, 1 - height]; the size is kept. A rectangle in page fractions.
QRectF clampRect(const QRectF& rect);

}  // namespace folvane::app
