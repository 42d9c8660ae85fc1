// The missing-font dialog in a real window: the check against an
// unreachable web font service leaves only the standard face; Esc and a
// click beside the dialog answer nothing; the standard face answers "times"
// for a serif family.
#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>

#include "core/text_editing/missing_font_dialog_state.h"
#include "support/await.h"
#include "support/settings_sandbox.h"
#include "support/test_services.h"

namespace folvane::app {
namespace {

QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (!item) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, name)) return found;
  }
  return nullptr;
}

class MissingFontWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A port nobody answers on: the service is unreachable.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    services.emplace(QMap<QString, QString>{{"webFonts", origin}});
    engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport QtQuick.Controls\nimport Folvane\n"
        "ApplicationWindow { width: 900; height: 760; visible: true\n"
        "  Item { objectName: \"screen\"; anchors.fill: parent } }\n",
        QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    window = qobject_cast<QQuickWindow*>(component.create());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Keys reach the active window only.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    screen = findIn(window->contentItem(), QStringLiteral("screen"));
    ASSERT_NE(screen, nullptr);
  }
  void TearDown() override {
    folvane::test::settle();
    delete window;
  }

  QObject* dialog() { return window->findChild<QObject*>(QStringLiteral("missingFontDialog")); }
  QQuickItem* item(const QString& name) { return findIn(window->contentItem(), name); }
  QFuture<std::optional<PdfFallbackFont>> open(const char* family) {
    auto answer = showMissingFontDialog(screen, MissingFontException(QStringLiteral("ABCDEF+X"),
                                                                     QString::fromLatin1(family), false, true));
    EXPECT_TRUE(test::spinUntil([&] { return item(QStringLiteral("choice-builtin")) != nullptr; }, 30000));
    QTest::qWait(300);  // the dialog's opening
    return answer;
  }

  test::SettingsSandbox sandbox;
  std::optional<test::TestServicesFile> services;
  QQmlEngine engine;
  QPointer<QQuickWindow> window;
  QQuickItem* screen = nullptr;
};

TEST_F(MissingFontWindow, OnlyTheStandardFaceWithoutTheServiceAndItAnswersTimes) {
  auto answer = open("Noto Serif Display");
  EXPECT_EQ(item(QStringLiteral("choice-same")), nullptr);
  EXPECT_EQ(item(QStringLiteral("choice-substitute")), nullptr);
  QQuickItem* builtin = item(QStringLiteral("choice-builtin"));
  QTest::mouseClick(window, Qt::LeftButton, {},
                    builtin->mapToScene(QPointF(builtin->width() / 2, builtin->height() / 2)).toPoint());
  ASSERT_TRUE(test::awaitFinished(answer));
  ASSERT_TRUE(answer.result());
  EXPECT_EQ(answer.result()->builtin, std::optional<std::string>("times"));
  EXPECT_FALSE(answer.result()->fontFile);
  EXPECT_TRUE(answer.result()->italic);
  EXPECT_TRUE(test::spinUntil([&] { return dialog() == nullptr; }, 5000));
}

TEST_F(MissingFontWindow, EscAndAClickBesideAnswerNothing) {
  auto byEsc = open("Georgia");
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(test::awaitFinished(byEsc));
  EXPECT_FALSE(byEsc.result());
  ASSERT_TRUE(test::spinUntil([&] { return dialog() == nullptr; }, 5000));

  auto byClick = open("Georgia");
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(test::awaitFinished(byClick));
  EXPECT_FALSE(byClick.result());
}

}  // namespace
}  // namespace folvane::app
