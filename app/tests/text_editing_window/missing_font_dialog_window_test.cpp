// The missing-font dialog in a real window: the check against an
// unreachable web font service leaves only the standard face; Esc and a
// click beside the dialog answer nothing; the standard face answers "times"
// for a serif family; a family that holds markup is shown as the characters
// it holds and fetches nothing; without a web font service the dialog says
// so and asks no server.
#include <gtest/gtest.h>

#include <QPointer>
#include <functional>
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

// Depth-first, the item itself before its children, so the first match in drawing-tree order wins.
// It follows visual children instead of QObject ownership, which also reaches items whose QObject
// parent lies elsewhere. A null root gives null.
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
    // Port 0 lets the system pick a free port. The number must be read before close(), because a
    // server that no longer listens reports port 0.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    services.emplace(QMap<QString, QString>{{"webFonts", origin}});
    engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    QQmlComponent component(&engine);
    // setData compiles the inline QML at once, so the import path has to be set before it for
    // "import Folvane" to resolve.
    component.setData(
        "import QtQuick\nimport QtQuick.Controls\nimport Folvane\n"
        "ApplicationWindow { width: 900; height: 760; visible: true\n"
        "  Item { objectName: \"screen\"; anchors.fill: parent } }\n",
        QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // create() hands ownership to the caller; TearDown deletes the window.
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
    // Runs after a failed SetUp too: the QPointer is then null and the delete does nothing.
    // Deleting here also ends the window before the engine member that created its QML objects.
    delete window;
  }

  QObject* dialog() { return window->findChild<QObject*>(QStringLiteral("missingFontDialog")); }
  QQuickItem* item(const QString& name) { return findIn(window->contentItem(), name); }
  // Returns while the answer is still pending, once the standard face's choice exists; the caller
  // then clicks or presses a key and awaits the future. The wait is an EXPECT because a fatal
  // ASSERT cannot be used in a function that returns a value.
  QFuture<std::optional<PdfFallbackFont>> open(const QString& family) {
    auto answer = showMissingFontDialog(screen, MissingFontException(QStringLiteral("ABCDEF+X"), family, false, true));
    EXPECT_TRUE(test::spinUntil([&] { return item(QStringLiteral("choice-builtin")) != nullptr; }, 30000));
    QTest::qWait(300);  // the dialog's opening
    return answer;
  }
  // The texts the window shows; those with markup in them must be shown as
  // plain text.
  QStringList shownTexts() {
    QStringList texts;
    std::function<void(QObject*)> visit = [&](QObject* o) {
      auto* i = qobject_cast<QQuickItem*>(o);
      // Any visible item with a textFormat property and a non-empty text counts, whatever its
      // type. Hidden items are left out of the list, but their children are still visited.
      if (i && i->isVisible() && o->metaObject()->indexOfProperty("textFormat") >= 0 &&
          !o->property("text").toString().isEmpty()) {
        texts << o->property("text").toString();
        if (texts.last().contains(u'<')) {
          EXPECT_EQ(o->property("textFormat").toInt(), Qt::PlainText) << texts.last().toStdString();
        }
      }
      for (QObject* child : o->children()) visit(child);
      if (i) {
        for (QQuickItem* child : i->childItems()) {
          // Items are reached along two trees, QObject children and visual children. A visual
          // child that is also a QObject child was visited by the loop above, so skipping it here
          // keeps its text from being listed twice.
          if (child->parent() != o) visit(child);
        }
      }
    };
    visit(window);
    return texts;
  }

  // Members are destroyed in reverse order, so the engine goes before the services file and the
  // sandbox.
  test::SettingsSandbox sandbox;
  std::optional<test::TestServicesFile> services;
  QQmlEngine engine;
  QPointer<QQuickWindow> window;
  QQuickItem* screen = nullptr;
};

TEST_F(MissingFontWindow, OnlyTheStandardFaceWithoutTheServiceAndItAnswersTimes) {
  auto answer = open(QStringLiteral("Noto Serif Display"));
  EXPECT_EQ(item(QStringLiteral("choice-same")), nullptr);
  EXPECT_EQ(item(QStringLiteral("choice-substitute")), nullptr);
  QQuickItem* builtin = item(QStringLiteral("choice-builtin"));
  // The click needs window coordinates, so the item's centre is mapped to the scene: a 200 by 40
  // item at (100, 300) is clicked at (200, 320).
  QTest::mouseClick(window, Qt::LeftButton, {},
                    builtin->mapToScene(QPointF(builtin->width() / 2, builtin->height() / 2)).toPoint());
  ASSERT_TRUE(test::awaitFinished(answer));
  ASSERT_TRUE(answer.result());
  EXPECT_EQ(answer.result()->builtin, std::optional<std::string>("times"));
  EXPECT_FALSE(answer.result()->fontFile);
  EXPECT_TRUE(answer.result()->italic);
  // The dialog may outlive its answer for a moment, so its disappearance is polled for.
  EXPECT_TRUE(test::spinUntil([&] { return dialog() == nullptr; }, 5000));
}

TEST_F(MissingFontWindow, AFamilyThatHoldsMarkupIsShownAsItsCharacters) {
  QTcpServer listener;
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
  int connections = 0;
  // Unlike the port in SetUp, this one does accept connections, so an image load from the family's
  // markup would be counted.
  QObject::connect(&listener, &QTcpServer::newConnection, [&] { ++connections; });
  const QString family = QStringLiteral("<img src='http://127.0.0.1:%1/x.png'>").arg(listener.serverPort());
  auto answer = open(family);
  const QStringList texts = shownTexts();
  EXPECT_TRUE(texts.contains(QStringLiteral("Lettertype ") + family + QStringLiteral(" ontbreekt")))
      << texts.join(u'\n').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("In de PDF zit alleen een deel van ") + family +
                             QStringLiteral(": de letters die er al stonden. Voor je nieuwe tekst is het hele "
                                            "lettertype nodig, maar het staat niet op je pc.")));
  // The result is ignored on purpose: when nothing connects, this simply waits out the 1.5 seconds
  // in which a late fetch could still show up.
  test::spinUntil([&] { return connections > 0; }, 1500);
  EXPECT_EQ(connections, 0) << "the dialog fetched the family's image";
  // Closes the dialog so that no answer is left pending when the window is deleted.
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(test::awaitFinished(answer));
}

TEST_F(MissingFontWindow, WithoutAWebFontServiceItSaysSoAndAsksNoServer) {
  services.reset();
  services.emplace(QMap<QString, QString>{{"webFonts", QString()}});
  auto answer = open(QStringLiteral("Georgia"));
  EXPECT_EQ(item(QStringLiteral("choice-same")), nullptr);
  EXPECT_EQ(item(QStringLiteral("choice-substitute")), nullptr);
  QQuickItem* note = item(QStringLiteral("webFontsNote"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->property("text").toString(),
            QStringLiteral("Lettertypen downloaden is in deze versie van de app niet ingesteld."));
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(test::awaitFinished(answer));
}

TEST_F(MissingFontWindow, EscAndAClickBesideAnswerNothing) {
  auto byEsc = open(QStringLiteral("Georgia"));
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(test::awaitFinished(byEsc));
  EXPECT_FALSE(byEsc.result());
  // The first dialog must be gone before the second opens; otherwise open() could find the old
  // dialog's "choice-builtin" and return too early.
  ASSERT_TRUE(test::spinUntil([&] { return dialog() == nullptr; }, 5000));

  auto byClick = open(QStringLiteral("Georgia"));
  // A point near the corner of the 900 by 760 window, outside the dialog.
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(test::awaitFinished(byClick));
  EXPECT_FALSE(byClick.result());
}

}  // namespace
}  // namespace folvane::app
