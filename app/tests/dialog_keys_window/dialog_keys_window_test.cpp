// The program's dialogs by keys, in a real window: Enter on a focused button
// presses it as Space does ("Bestand vervangen?": "Vervangen" and
// "Annuleren"), Enter in a dialog's text field presses no button, and every
// choice of the missing-font dialog is reached with Tab and taken with
// Space or Enter, and the choice it opens on is taken by a key alone.
#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "core/text_editing/missing_font_dialog_state.h"
#include "support/await.h"
#include "support/qt_app.h"
#include "support/settings_sandbox.h"
#include "support/shown_items.h"
#include "support/test_services.h"

namespace folvane::test {
namespace {

// A window of the program's style holding `content` (QML; a dialog in it is
// named "dialog").
class DialogKeys : public ::testing::Test {
 protected:
  void show(const QByteArray& content) {
    engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Folvane\n"
                      "ApplicationWindow { width: 900; height: 760; visible: true\n" +
                          content + "\n}\n",
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    window = qobject_cast<QQuickWindow*>(component.create());
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void TearDown() override {
    settle();
    delete window.data();
  }
  QObject* dialog() { return window->findChild<QObject*>(QStringLiteral("dialog")); }
  void openDialog() {
    QMetaObject::invokeMethod(dialog(), "open");
    ASSERT_TRUE(spinUntil([&] { return dialog()->property("opened").toBool(); }));
  }
  QString focused() const { return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(); }
  // Tab until the item named `name` has the focus.
  bool tabTo(const QString& name) {
    for (int i = 0; i < 8 && focused() != name; ++i) QTest::keyClick(window, Qt::Key_Tab);
    return focused() == name;
  }

  QQmlEngine engine;
  QPointer<QQuickWindow> window;
};

TEST_F(DialogKeys, EnterOnAFocusedButtonPressesIt) {
  show("ReplaceQuestion { objectName: \"dialog\"; path: \"/tmp/brief.pdf\" }");
  QSignalSpy replaced(dialog(), SIGNAL(replace()));
  QSignalSpy kept(dialog(), SIGNAL(keep()));
  const struct {
    const char* button;
    Qt::Key key;
    QSignalSpy* answered;
  } cases[] = {{"replaceButton", Qt::Key_Return, &replaced},
               {"replaceKeepButton", Qt::Key_Enter, &kept},
               {"replaceButton", Qt::Key_Space, &replaced}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    openDialog();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(tabTo(QString::fromLatin1(c.button)));
    const qsizetype before = c.answered->size();
    QTest::keyClick(window, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_TRUE(spinUntil([&] { return c.answered->size() == before + 1; }, 2000));
    EXPECT_TRUE(spinUntil([&] { return !dialog()->property("visible").toBool(); }, 2000));
  }
  EXPECT_EQ(replaced.size(), 2);
  EXPECT_EQ(kept.size(), 1);
}

TEST_F(DialogKeys, EnterInATextFieldPressesNoButton) {
  show("ThemedDialog { id: dialog; objectName: \"dialog\"\n"
       "  property int pressed: 0\n"
       "  TextField { objectName: \"field\" }\n"
       "  footer: DialogButtonBox { Button { objectName: \"ok\"; text: \"OK\"; onClicked: dialog.pressed++ } } }");
  openDialog();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(tabTo(QStringLiteral("field")));
  QTest::keyClick(window, Qt::Key_Return);
  QTest::qWait(100);
  EXPECT_EQ(dialog()->property("pressed").toInt(), 0);
  ASSERT_TRUE(tabTo(QStringLiteral("ok")));
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_EQ(dialog()->property("pressed").toInt(), 1);
}

// Without a web font service the choices are the standard face and
// "Annuleren"; Space takes the standard face.
TEST_F(DialogKeys, TheMissingFontDialogsChoicesAreReachedWithTabAndTakenWithSpace) {
  app::test::SettingsSandbox sandbox;
  app::test::TestServicesFile services(QMap<QString, QString>{{"webFonts", QString()}});
  show("Item { objectName: \"screen\"; anchors.fill: parent }");
  auto answer = app::showMissingFontDialog(
      shownItem(window, "screen"),
      app::MissingFontException(QStringLiteral("ABCDEF+Georgia"), QStringLiteral("Georgia"), false, false, true, true,
                                QStringLiteral("Prijs"), QStringLiteral("times")));
  ASSERT_TRUE(spinUntil([&] { return shownItem(window, "choice-builtin") != nullptr; }, 30000));
  QTest::qWait(300);  // the dialog's opening
  QStringList reached;
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(window, Qt::Key_Tab);
    if (!reached.contains(focused())) reached << focused();
  }
  // Every choice and "Annuleren", in whatever order the focus starts.
  reached.sort();
  EXPECT_EQ(reached, (QStringList{QStringLiteral("choice-builtin"), QStringLiteral("missingFontCancel")}));
  ASSERT_TRUE(tabTo(QStringLiteral("choice-builtin")));
  QTest::keyClick(window, Qt::Key_Space);
  ASSERT_TRUE(app::test::awaitFinished(answer));
  ASSERT_TRUE(answer.result());
  EXPECT_EQ(answer.result()->builtin, std::optional<std::string>("times"));
}

// The dialog opens with the focus on the choice it shows as chosen: Enter,
// keypad Enter or Space alone takes it, without a Tab first.
TEST_F(DialogKeys, TheMissingFontDialogsFirstChoiceIsTakenByAKeyAlone) {
  app::test::SettingsSandbox sandbox;
  app::test::TestServicesFile services(QMap<QString, QString>{{"webFonts", QString()}});
  show("Item { objectName: \"screen\"; anchors.fill: parent }");
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Space, Qt::NoModifier}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto answer = app::showMissingFontDialog(
        shownItem(window, "screen"),
        app::MissingFontException(QStringLiteral("ABCDEF+Georgia"), QStringLiteral("Georgia"), false, false, true,
                                  true, QStringLiteral("Prijs"), QStringLiteral("times")));
    ASSERT_TRUE(spinUntil([&] { return shownItem(window, "choice-builtin") != nullptr; }, 30000));
    EXPECT_TRUE(spinUntil([&] { return focused() == QStringLiteral("choice-builtin"); }, 2000));
    QTest::keyClick(window, c.key, c.modifiers);
    ASSERT_TRUE(app::test::awaitFinished(answer));
    ASSERT_TRUE(answer.result());
    EXPECT_EQ(answer.result()->builtin, std::optional<std::string>("times"));
    settle();
  }
}

}  // namespace
}  // namespace folvane::test
