// Whether a Control key is held, seen from every key event of the program.
// The viewer reads it to let the wheel zoom instead of scroll. It only looks:
// no key is taken from anyone. When the program loses the keyboard (another
// window became active) the key counts as released, so a release that
// happened elsewhere cannot leave the wheel zooming.
#pragma once

#include <QObject>

namespace folvane::app {

class ControlKeyWatcher : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool down READ down NOTIFY downChanged)

 public:
  explicit ControlKeyWatcher(QObject* parent = nullptr);
  ~ControlKeyWatcher() override;

  bool down() const { return down_; }

 signals:
  void downChanged(bool down);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setDown(bool down);

  bool down_ = false;
};

}  // namespace folvane::app
