#pragma once
// The program's mark, drawn from a fixed path in a 280 × 260 design space.
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

namespace folvane::app {

inline constexpr qreal kMarkDesignWidth = 280;
inline constexpr qreal kMarkDesignHeight = 260;

// The box of a mark `size` high: size × 14/13 wide.
inline QSizeF pdfMarkSize(qreal size) { return {size * kMarkDesignWidth / kMarkDesignHeight, size}; }
// The red block at the top left.
inline QRectF pdfMarkRedBlock() { return {0, 0, 158, 93}; }
// The letter, filled with the ink colour.
QPainterPath pdfMarkLetter();

}  // namespace folvane::app
