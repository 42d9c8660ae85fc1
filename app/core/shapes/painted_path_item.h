#pragma once
// PaintedPath: a shape given as SVG path data, filled (and, when asked,
// outlined) with the painter on a square grid of `viewSize` units that the
// item's box shows whole. It draws the program's symbols: painted into a
// texture at the window's device pixel ratio, it is sharp at every size and
// scale factor, and needs nothing of QtQuick.Shapes, whose software renderer
// (Qt 6.4) can index an empty path list when a popup holding a Shape is
// closed and opened again in one event turn.
#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <memory>

class QSvgRenderer;

namespace folvane::app {

class PaintedPathItem : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(QString path READ path WRITE setPath NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY changed)
  Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)
  Q_PROPERTY(qreal viewSize READ viewSize WRITE setViewSize NOTIFY changed)

 public:
  explicit PaintedPathItem(QQuickItem* parent = nullptr);
  ~PaintedPathItem() override;

  QString path() const { return _path; }
  void setPath(const QString& path);
  // The fill; with an alpha below 255 the shape is that transparent.
  QColor color() const { return _color; }
  void setColor(const QColor& color);
  // The outline along the path, centred on it; none while transparent or
  // `strokeWidth` is 0. Its width is in grid units.
  QColor strokeColor() const { return _strokeColor; }
  void setStrokeColor(const QColor& color);
  qreal strokeWidth() const { return _strokeWidth; }
  void setStrokeWidth(qreal width);
  // The side of the square grid the path is drawn on (24 for the symbols).
  qreal viewSize() const { return _viewSize; }
  void setViewSize(qreal size);

  // The SVG document the item paints: one path, filled even-odd.
  QByteArray document() const;
  void paint(QPainter* painter) override;

 protected:
  void updatePolish() override;

 signals:
  void changed();

 private:
  void restyle();

  QString _path;
  QColor _color = Qt::black;
  QColor _strokeColor = Qt::transparent;
  qreal _strokeWidth = 0;
  qreal _viewSize = 24;
  std::unique_ptr<QSvgRenderer> _renderer;  // read again after any change (updatePolish)
};

}  // namespace folvane::app
