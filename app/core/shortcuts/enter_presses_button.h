// Enter on a focused button presses it, as Space does. Qt Quick's buttons
// take only Space; a dialog hands its own item to this watcher, and Enter
// (or the keypad's Enter) that reaches it from a focused, enabled button
// inside is turned into that button's own Space press and release, so the
// button does what a click does (its clicked signal, its dialog role).
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace folvane::app {

// Whether `item` is a Qt Quick button (any AbstractButton).
bool isButton(const QQuickItem* item);

class EnterPressesButton : public QObject {
  Q_OBJECT
  Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)

 public:
  explicit EnterPressesButton(QObject* parent = nullptr);
  ~EnterPressesButton() override;

  QQuickItem* item() const { return item_; }
  void setItem(QQuickItem* item);

 signals:
  void itemChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QQuickItem> item_;
};

}  // namespace folvane::app
