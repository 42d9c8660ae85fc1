// What a key pressed in the search panel's query field does.
#pragma once

#include <QObject>

namespace folvane::app {

class SearchFieldKeys : public QObject {
  Q_OBJECT
 public:
  enum Action { None, Next, Previous, Close };
  Q_ENUM(Action)

  // Enter, keypad Enter and F3 step (back with Shift), the arrows step,
  // Escape closes; every other key is left to the field.
  Q_INVOKABLE static Action actionFor(int key, int modifiers);
};

}  // namespace folvane::app
