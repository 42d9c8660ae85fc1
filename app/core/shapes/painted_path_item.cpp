/*
 * Turns a path and its style into a small SVG document and lets QSvgRenderer draw it. The setters
 * end in restyle(), which drops the renderer and asks for a polish and a repaint. updatePolish()
 * then builds the new renderer, and paint() only draws with it, so a change shows nothing until
 * that polish has run.
 */
#include "core/shapes/painted_path_item.h"

#include <QPainter>
#include <QSvgRenderer>

namespace folvane::app {
namespace {

// A colour as SVG paint and its opacity.
QByteArray svgPaint(const char* what, const QColor& color) {
  // HexRgb leaves the alpha out, so it travels in an attribute of its own: an alpha of 128 becomes
  // an opacity of 0.502.
  return QStringLiteral(R"( %1="%2" %1-opacity="%3")")
      .arg(QLatin1String(what), color.name(QColor::HexRgb), QString::number(color.alphaF(), 'g', 4))
      .toUtf8();
}

// QByteArray::number ignores the user's locale, so the decimal sign is the point that SVG needs.
QByteArray number(qreal value) { return QByteArray::number(value, 'g', 10); }

}  // namespace

PaintedPathItem::PaintedPathItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

// Defined here, where QSvgRenderer is a complete type, as deleting it through the unique_ptr
// requires.
PaintedPathItem::~PaintedPathItem() = default;

void PaintedPathItem::setPath(const QString& path) {
  if (_path == path) return;
  _path = path;
  restyle();
}

void PaintedPathItem::setColor(const QColor& color) {
  if (_color == color) return;
  _color = color;
  restyle();
}

void PaintedPathItem::setStrokeColor(const QColor& color) {
  if (_strokeColor == color) return;
  _strokeColor = color;
  restyle();
}

void PaintedPathItem::setStrokeWidth(qreal width) {
  if (qFuzzyCompare(_strokeWidth, width)) return;
  _strokeWidth = width;
  restyle();
}

void PaintedPathItem::setViewSize(qreal size) {
  if (qFuzzyCompare(_viewSize, size)) return;
  _viewSize = size;
  restyle();
}

void PaintedPathItem::restyle() {
  _renderer.reset();
  emit changed();
  // The document is read once per change of style, on this (the GUI) thread,
  // before the scene graph asks for a painting.
  polish();
  update();
}

void PaintedPathItem::updatePolish() {
  // An empty path or a grid of 0 or less leaves no renderer, and paint() then draws nothing.
  if (!_renderer && !_path.isEmpty() && _viewSize > 0) _renderer = std::make_unique<QSvgRenderer>(document());
}

QByteArray PaintedPathItem::document() const {
  const QByteArray side = number(_viewSize);
  QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + side + R"(" height=")" + side +
                   R"(" viewBox="0 0 )" + side + ' ' + side + R"("><path fill-rule="evenodd")";
  svg += svgPaint("fill", _color);
  if (_strokeWidth > 0 && _strokeColor.alpha() > 0) {
    svg += svgPaint("stroke", _strokeColor) + R"( stroke-width=")" + number(_strokeWidth) + '"';
  }
  // Escaped because a quote or an angle bracket in the path text would otherwise break the
  // document.
  svg += R"( d=")" + _path.toHtmlEscaped().toUtf8() + R"("/></svg>)";
  return svg;
}

void PaintedPathItem::paint(QPainter* painter) {
  if (!_renderer || !_renderer->isValid()) return;
  painter->setRenderHint(QPainter::Antialiasing);
  _renderer->render(painter, QRectF(QPointF(0, 0), size()));
}

}  // namespace folvane::app
