// The rule of guarded shortcuts and how it sees a focused text field.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "core/shortcuts/shortcut_guard.h"
#include "support/await.h"

namespace folvane::app {
namespace {

// Decides which shortcuts may fire while the user types. allowedInText() judges a key combination,
// typesAltGrText() tells typed characters from commands, and isEditableText() and
// shouldReclaimFocus() judge items in a real window. ShortcutGuard joins the first and third
// concerns: it tracks whether text has the focus and answers mayFire() accordingly. The window
// tests need an active window, so they ask for activation before they rely on focus.
TEST(ShortcutGuardRule, OnlyCommandingCombinationsThatDoNotEditTextFireInText) {
  struct Case {
    const char* sequence;
    bool allowed;
  };
  // Ctrl, Alt or Meta is needed, but not enough: clipboard, undo, cursor and deletion keys stay
  // with the field. Shift alone does not count as commanding, since Shift+S just types a capital.
  const Case cases[] = {
      {"Ctrl+S", true},       {"Ctrl+F", true},       {"Alt+Return", true},   {"Meta+K", true},
      {"Ctrl+Shift+S", true}, {"Ctrl+C", false},      {"Ctrl+V", false},      {"Ctrl+A", false},
      {"Ctrl+X", false},      {"Ctrl+Z", false},      {"Ctrl+Shift+Z", false}, {"Ctrl+Y", false},
      {"Ctrl+Left", false},   {"Alt+Up", false},      {"Ctrl+Home", false},   {"Ctrl+End", false},
      {"Ctrl+Backspace", false}, {"Ctrl+Del", false}, {"Esc", false},         {"Del", false},
      {"5", false},           {"S", false},           {"Shift+S", false},     {"Shift+Left", false},
  };
  for (const Case& c : cases) {
    const QKeySequence keys(QString::fromLatin1(c.sequence));
    // keys[0] below needs a sequence that was parsed into at least one combination.
    ASSERT_FALSE(keys.isEmpty()) << c.sequence;
    EXPECT_EQ(allowedInText(keys[0]), c.allowed) << c.sequence;
  }
}

// Windows reports AltGr as Ctrl+Alt, so the modifiers alone can't tell typing from a shortcut; the
// produced text decides. Shift may be added, while Meta, or only one of Ctrl and Alt, makes the
// answer false even with printable text.
TEST(ShortcutGuardRule, CtrlAltWithAPrintableTextIsAltGrTyping) {
  struct Case {
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool types;
  };
  const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
  const Case cases[] = {
      {ctrlAlt, QStringLiteral("”"), true},
      {ctrlAlt, QStringLiteral("@"), true},
      {ctrlAlt | Qt::ShiftModifier, QStringLiteral("€"), true},
      {ctrlAlt, QStringLiteral("𝄞"), true},  // a character outside the basic plane
      {ctrlAlt, QString(), false},                    // Ctrl+Alt+letter without text: a shortcut
      {ctrlAlt, QStringLiteral("\x02"), false},       // a control character
      {ctrlAlt | Qt::MetaModifier, QStringLiteral("b"), false},
      {Qt::ControlModifier, QStringLiteral("b"), false},
      {Qt::AltModifier, QStringLiteral("b"), false},
      {Qt::NoModifier, QStringLiteral("b"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typesAltGrText(c.modifiers, c.text), c.types) << c.text.toStdString() << " " << c.modifiers.toInt();
  }
}

// Loads a QML snippet into a shown window. Members are destroyed in reverse order, so the root
// item goes first, before the window that shows it and the engine that created it; keep root
// declared last.
class FocusedWindow : public ::testing::Test {
 protected:
  QQuickItem* load(const QByteArray& qml) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n" + qml, QUrl());
    root.reset(qobject_cast<QQuickItem*>(component.create()));
    EXPECT_TRUE(root) << component.errorString().toStdString();
    // This sets the visual parent only; the unique_ptr still owns the item.
    root->setParentItem(window.contentItem());
    window.resize(200, 200);
    window.show();
    return root.get();
  }
  // Looks by objectName among the descendants of root and gives null when none matches.
  QQuickItem* find(const char* name) { return root->findChild<QQuickItem*>(QString::fromLatin1(name)); }

  QQmlEngine engine;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> root;
};

// An item nested inside an editable field counts as editable text too, while a read-only editor
// does not.
TEST_F(FocusedWindow, EditableTextIsSeenAlsoFromInsideAndReadOnlyTextIsNot) {
  load("Item { TextInput { objectName: 'field'; Item { objectName: 'inner' } }"
       " TextEdit { objectName: 'readOnly'; readOnly: true } Item { objectName: 'plain' } }");
  EXPECT_TRUE(isEditableText(find("field")));
  EXPECT_TRUE(isEditableText(find("inner")));
  EXPECT_FALSE(isEditableText(find("readOnly")));
  EXPECT_FALSE(isEditableText(find("plain")));
}

TEST_F(FocusedWindow, FocusIsTakenBackOnlyFromNothingOrAnEnclosingScope) {
  load("FocusScope { objectName: 'outer'; FocusScope { objectName: 'wrapper'; TextInput { objectName: 'field' } }"
       " FocusScope { objectName: 'dialog' } }");
  QQuickItem* wrapper = find("wrapper");
  window.requestActivate();
  // Activation is asynchronous, and the true answers below depend on it: the same call with null
  // gives false at the end, when another window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_TRUE(shouldReclaimFocus(wrapper, nullptr));
  EXPECT_TRUE(shouldReclaimFocus(wrapper, find("outer")));
  // The content item encloses the wrapper, so focus there may be taken back. Focus inside the
  // wrapper, in a sibling scope or on the wrapper itself is left alone.
  EXPECT_TRUE(shouldReclaimFocus(wrapper, window.contentItem()));
  EXPECT_FALSE(shouldReclaimFocus(wrapper, find("field")));
  EXPECT_FALSE(shouldReclaimFocus(wrapper, find("dialog")));
  EXPECT_FALSE(shouldReclaimFocus(wrapper, wrapper));

  // Another window has the keyboard (a desktop's chooser): nothing is taken
  // back, so that a dialog over the wrapper has it again once the window is
  // active again.
  QWindow other;
  other.resize(100, 100);
  other.show();
  other.requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(window.isActive());
  EXPECT_FALSE(shouldReclaimFocus(wrapper, nullptr));
  EXPECT_FALSE(shouldReclaimFocus(wrapper, find("outer")));
}

// The guard is given no item or window; it picks up focus changes by itself, so each change is
// awaited before mayFire() is asked.
TEST_F(FocusedWindow, TheGuardFollowsTheFocusedItem) {
  load("Item { TextInput { objectName: 'field' } Item { objectName: 'plain' } }");
  ShortcutGuard guard;
  window.requestActivate();
  find("field")->forceActiveFocus();
  ASSERT_TRUE(test::spinUntil([&] { return guard.textFocused(); }));
  EXPECT_TRUE(guard.mayFire("Ctrl+S"));
  EXPECT_FALSE(guard.mayFire("Ctrl+C"));
  EXPECT_FALSE(guard.mayFire("Esc"));
  find("plain")->forceActiveFocus();
  ASSERT_TRUE(test::spinUntil([&] { return !guard.textFocused(); }));
  // Esc was refused while the field had the focus and fires now, so the answer depends on the
  // current focus and not on the keys alone.
  EXPECT_TRUE(guard.mayFire("Esc"));
}

}  // namespace
}  // namespace folvane::app
