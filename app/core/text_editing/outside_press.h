// Reports a mouse or touch press in the window that lands outside an item
// (the inline editor's field) and outside every item that keeps the editor
// open: an item whose own property "keepsTextEditing" is true, or one
// inside such an item (the text style bar and its menus).
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <optional>

namespace folvane::app {

class OutsidePressWatcher : public QObject {
  Q_OBJECT
  Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

 public:
  explicit OutsidePressWatcher(QObject* parent = nullptr);
  ~OutsidePressWatcher() override;

  QQuickItem* item() const { return item_; }
  void setItem(QQuickItem* item);
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);

  // Whether a press at `scenePos` counts as outside `item`.
  static bool isOutside(QQuickItem* item, const QPointF& scenePos);

 signals:
  void itemChanged();
  void enabledChanged();
  void pressedOutside();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchWindow();

  QPointer<QQuickItem> item_;
  QPointer<QQuickWindow> window_;
  bool enabled_ = true;
};

}  // namespace folvane::app
