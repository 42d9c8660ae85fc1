// The geometry of marking on a page: a drag or a click on text becomes a
// rectangle in page fractions (origin top-left), and a mark box is moved and
// resized. Sizes are the page's drawn size in pixels.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <utility>

namespace folvane::app::redact {

// The smallest drag, in pixels each way, that makes a mark.
constexpr double kMinDragPx = 4;

// The mark of a drag from `from` to `to` (pixels): none when it is less
// than 4 px wide or high; its corners are clamped to the page.
std::optional<QRectF> dragMark(const QPointF& from, const QPointF& to, const QSizeF& size);

// The text item a click at `point` (page fractions) hits: of the items whose
// box grown by 0.002 holds the point (left and top inclusive, right and
// bottom exclusive) the one of smallest area, the earlier on equal areas.
std::optional<int> textItemAt(const QPointF& point, const QList<QRectF>& items);
// A clicked item's mark: its box padded by 0.002 left and right and 0.001
// above and below.
QRectF clickedItemMark(const QRectF& item);

// A mark box moved by `offset` pixels from where the move started.
QRectF movedMark(const QRectF& start, const QPointF& offset, const QSizeF& size);
// A mark box whose bottom-right corner moved by (dx, dy) pixels: its width
// and height stay between 0.005 and the page edge; left and top stay.
QRectF resizedMark(const QRectF& rect, double dx, double dy, const QSizeF& size);

}  // namespace folvane::app::redact
