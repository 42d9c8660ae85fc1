/*
 * Tracks whether the application's focus object is editable text and decides from that which key
 * bindings may fire. Focus changes reported by QGuiApplication update one cached flag, which
 * mayFire reads before it looks at the key sequence. A separate part hands the focus back to a
 * wrapper item: its rule is tested when asked and again after a frame, since the focus may have
 * moved in between.
 */
#include "core/shortcuts/shortcut_guard.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <array>

namespace folvane::app {
namespace {

constexpr std::array kTextEditingKeys = {Qt::Key_A,     Qt::Key_C,    Qt::Key_X,    Qt::Key_V,     Qt::Key_Z,
                                         Qt::Key_Y,     Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,   Qt::Key_Down,
                                         Qt::Key_Home,  Qt::Key_End,  Qt::Key_Backspace, Qt::Key_Delete};

bool editableTextItself(const QObject* object) {
  // Matching by class name also accepts subclasses, such as the text fields of Qt Quick Controls.
  if (!object->inherits("QQuickTextInput") && !object->inherits("QQuickTextEdit")) return false;
  return !object->property("readOnly").toBool();
}

}  // namespace

bool allowedInText(QKeyCombination combination) {
  // Shift is not a commanding modifier: Shift+A types a letter and is refused here, while
  // Ctrl+Shift+A passes this test and is refused below for its key.
  const Qt::KeyboardModifiers commanding = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  if (!(combination.keyboardModifiers() & commanding)) return false;
  return std::find(kTextEditingKeys.begin(), kTextEditingKeys.end(), combination.key()) == kTextEditingKeys.end();
}

bool typesAltGrText(Qt::KeyboardModifiers modifiers, const QString& text) {
  if (!(modifiers & Qt::ControlModifier) || !(modifiers & Qt::AltModifier) || (modifiers & Qt::MetaModifier)) {
    return false;
  }
  if (text.isEmpty()) return false;
  // A character beyond 16 bits arrives as two surrogates, which isPrint rejects, so they are
  // accepted separately. Control characters fail both tests.
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c.isSurrogate(); });
}

bool isEditableText(const QObject* object) {
  for (auto* item = qobject_cast<const QQuickItem*>(object); item; item = item->parentItem()) {
    if (editableTextItself(item)) return true;
  }
  // Covers an object that is no QQuickItem, for which the loop above never runs, and null.
  return object && editableTextItself(object);
}

bool shouldReclaimFocus(const QQuickItem* wrapper, const QQuickItem* focused) {
  if (!wrapper || !wrapper->window()) return false;
  // Another window has the keyboard (the desktop's file chooser, say): the
  // window gives it back to the item that had it once it is active again,
  // which may be a dialog over the wrapper.
  if (!wrapper->window()->isActive()) return false;
  if (!focused) return true;
  if (!(focused->flags() & QQuickItem::ItemIsFocusScope) && focused != wrapper->window()->contentItem()) return false;
  // The walk starts at the parent, so a wrapper that already has the focus itself gets false.
  for (auto* ancestor = wrapper->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
    if (ancestor == focused) return true;
  }
  return false;
}

ShortcutGuard::ShortcutGuard(QObject* parent) : QObject(parent) {
  if (qGuiApp) {
    connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, &ShortcutGuard::focusObjectChanged);
    // The signal reports later changes only, so the present focus is read once here.
    focusObjectChanged(QGuiApplication::focusObject());
  }
}

ShortcutGuard& ShortcutGuard::instance() {
  static auto* guard = new ShortcutGuard();
  return *guard;
}

void ShortcutGuard::focusObjectChanged(QObject* object) {
  const bool text = object && isEditableText(object);
  if (text == _textFocused) return;
  _textFocused = text;
  emit textFocusedChanged();
}

bool ShortcutGuard::allowedInText(const QString& sequence) const {
  const QKeySequence keys(sequence);
  return !keys.isEmpty() && folvane::app::allowedInText(keys[0]);
}

bool ShortcutGuard::typesText(int modifiers, const QString& text) const {
  return typesAltGrText(Qt::KeyboardModifiers(modifiers), text);
}

bool ShortcutGuard::mayFire(const QString& sequence) const { return !_textFocused || allowedInText(sequence); }

void ShortcutGuard::reclaimLater(QQuickItem* wrapper) {
  if (!wrapper || !wrapper->window()) return;
  QPointer<QQuickItem> target(wrapper);
  QQuickWindow* window = wrapper->window();
  if (!shouldReclaimFocus(wrapper, window->activeFocusItem())) return;
  // With target as context the lambda runs in the item's thread, even when the render thread emits
  // frameSwapped, and the connection ends if the item is destroyed.
  connect(
      window, &QQuickWindow::frameSwapped, target,
      [target, window] {
        if (target && shouldReclaimFocus(target, window->activeFocusItem())) target->forceActiveFocus();
      },
      Qt::SingleShotConnection);
  // An idle scene swaps no frame, so one is requested or the lambda could wait indefinitely.
  window->update();
}

}  // namespace folvane::app
