#pragma once
// A one-shot signal that ends a running sign-in.
#include <QObject>

namespace folvane::app {

class CancelSignal : public QObject {
  Q_OBJECT

 public:
  bool hasFired() const { return _fired; }
  void fire() {
    if (_fired) return;
    _fired = true;
    emit fired();
  }

 signals:
  void fired();

 private:
  bool _fired = false;
};

}  // namespace folvane::app
