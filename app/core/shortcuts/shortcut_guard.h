#pragma once
// Keyboard shortcuts that leave keys to text fields: while an editable text
// has the keyboard focus, only combinations with Control, Alt or Meta fire,
// and not those that edit text (Ctrl+A, C, X, V, Z, Y and the arrow, Home,
// End, Backspace and Delete keys with a modifier).
#include <QKeyCombination>
#include <QObject>
#include <QPointer>

class QQuickItem;

namespace folvane::app {

// Whether a binding for `combination` may fire while a text field has the focus.
bool allowedInText(QKeyCombination combination);

// Whether a key pressed with Control and Alt types its text. On Linux the
// AltGr keys (”, @, €) arrive as Ctrl+Alt carrying the character they make;
// Qt's text fields drop such keys, so editors type the text themselves.
bool typesAltGrText(Qt::KeyboardModifiers modifiers, const QString& text);

// Whether `object` is an editable text item or lies inside one.
bool isEditableText(const QObject* object);

// Whether `wrapper` should take the focus back: its window is the active one
// and nothing has the focus, or the focus fell back to a focus scope that
// encloses the wrapper.
bool shouldReclaimFocus(const QQuickItem* wrapper, const QQuickItem* focused);

class ShortcutGuard : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool textFocused READ textFocused NOTIFY textFocusedChanged)

 public:
  explicit ShortcutGuard(QObject* parent = nullptr);
  static ShortcutGuard& instance();

  bool textFocused() const { return _textFocused; }
  // Whether a binding for `sequence` (its first combination) may fire now.
  Q_INVOKABLE bool mayFire(const QString& sequence) const;
  Q_INVOKABLE bool allowedInText(const QString& sequence) const;
  // typesAltGrText for a QML key event's modifiers and text.
  Q_INVOKABLE bool typesText(int modifiers, const QString& text) const;
  // Gives `wrapper` the focus after the next frame, when shouldReclaimFocus
  // still holds then.
  Q_INVOKABLE void reclaimLater(QQuickItem* wrapper);

 signals:
  void textFocusedChanged();

 private:
  void focusObjectChanged(QObject* object);

  bool _textFocused = false;
};

}  // namespace folvane::app
