#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include "core/viewer/control_key_watcher.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

// Stands for a text field: counts the key events that reach it.
class KeyReceiver : public QObject {
 public:
  int keys = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
      ++keys;
      return true;
    }
    return QObject::event(e);
  }
};

// The watcher follows Control from every key event and never takes one: the
// field still receives each of them.
TEST(ControlKeyWatcher, FollowsControlWithoutTakingTheKey) {
  struct Case {
    const char* name;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool down;
  } cases[] = {
      {"Control pressed", QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, true},
      {"a letter with Control held", QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, true},
      {"Control released", QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, false},
      {"a letter alone", QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, false},
      {"Control released, still reported as held", QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, false},
  };
  ControlKeyWatcher watcher;
  KeyReceiver field;
  int sent = 0;
  for (const auto& c : cases) {
    QKeyEvent event(c.type, c.key, c.modifiers);
    QCoreApplication::sendEvent(&field, &event);
    ++sent;
    EXPECT_EQ(watcher.down(), c.down) << c.name;
    EXPECT_EQ(field.keys, sent) << c.name;
  }
}

}  // namespace
}  // namespace folvane::app
