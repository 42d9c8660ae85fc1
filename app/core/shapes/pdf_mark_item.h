#pragma once
// PdfMark: the program's mark as a Qt Quick item, `size` high.
#include <QColor>
#include <QQuickPaintedItem>

namespace folvane::app {

class PdfMarkItem : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
  Q_PROPERTY(QColor ink READ ink WRITE setInk NOTIFY inkChanged)

 public:
  explicit PdfMarkItem(QQuickItem* parent = nullptr);
  qreal size() const { return _size; }
  void setSize(qreal size);
  QColor ink() const { return _ink; }
  void setInk(const QColor& ink);
  void paint(QPainter* painter) override;

 signals:
  void sizeChanged();
  void inkChanged();

 private:
  qreal _size = 26;
  QColor _ink = Qt::black;
};

}  // namespace folvane::app
