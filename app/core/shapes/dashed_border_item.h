/*
 * Holds the colour and the four lengths of the outline as properties that share one change signal,
 * so a change to one re-evaluates the bindings on the others too. The length setters go through
 * setLength(), and paint() reads the fields anew each time.
 */
#pragma once
// DashedBorder: a dashed rounded outline drawn over the item it fills.
#include <QColor>
#include <QQuickPaintedItem>

namespace folvane::app {

class DashedBorderItem : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
  Q_PROPERTY(qreal dash READ dash WRITE setDash NOTIFY changed)
  Q_PROPERTY(qreal gap READ gap WRITE setGap NOTIFY changed)
  Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)

 public:
  explicit DashedBorderItem(QQuickItem* parent = nullptr);
  QColor color() const { return _color; }
  void setColor(const QColor& color);
  qreal radius() const { return _radius; }
  void setRadius(qreal radius) { setLength(_radius, radius); }
  qreal dash() const { return _dash; }
  void setDash(qreal dash) { setLength(_dash, dash); }
  qreal gap() const { return _gap; }
  void setGap(qreal gap) { setLength(_gap, gap); }
  qreal strokeWidth() const { return _strokeWidth; }
  void setStrokeWidth(qreal width) { setLength(_strokeWidth, width); }
  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  // Writes `value` into `field`, which must be one of this item's own lengths, since the signal
  // and the repaint are this item's.
  void setLength(qreal& field, qreal value);

  QColor _color = Qt::gray;
  // Cut when painted to half the shorter side inside the stroke: a 20 × 20 item with a stroke of
  // 1.4 gets at most 9.3.
  qreal _radius = 12;
  // A dash of 0 or less draws nothing, and a negative gap counts as 0.
  qreal _dash = 6;
  qreal _gap = 5;
  qreal _strokeWidth = 1.4;
};

}  // namespace folvane::app
