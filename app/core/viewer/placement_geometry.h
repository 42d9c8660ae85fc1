// The geometry of a pending placement on a drawn page: the room a small
// selected box keeps for its resize handle, moving from where the drag began,
// and resizing by kind. Rectangles are page fractions; travel and sizes are
// logical pixels of the page drawn at W × H.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace folvane::app {

// 12 when a selected box is narrower or lower than 40 pixels, else 0.
double handleRoom(bool selected, double width, double height);
// The drag's start rectangle moved by the total travel (not yet clamped:
// the session clamps it into the page).
QRectF movedRect(const QRectF& start, QPointF travel, QSizeF drawn);
// A text box's font scale for a handle dragged `travel` pixels to the right
// of a box `startWidth` (fraction) wide: clamp((travel + W0) / W0, 0.05, 20).
double textResizeFactor(double travel, double startWidth, double drawnWidth);
// A text field grown by (dx, dy) pixels: 16 to W wide, 8 to H high; on a
// page drawn smaller than the minimum the page wins.
QRectF resizedField(const QRectF& rect, QPointF delta, QSizeF drawn);
// An image, ink or checkbox grown by dx pixels, 24 to W wide, keeping its
// aspect (width / height); on a page drawn narrower than 24 the page wins.
QRectF resizedKeepingAspect(const QRectF& rect, double dx, double aspect, QSizeF drawn);

}  // namespace folvane::app
