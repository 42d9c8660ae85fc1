// The running viewer on a real window with its real editing session: one
// check mark placed through the viewer's session makes Ctrl+W ask first,
// counting that one change.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "support/qt_app.h"

namespace folvane::test {
namespace {

void writePdf(const QString& path) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  QPainter p(&pdf);
  p.drawText(QPointF(60, 160), QStringLiteral("Een pagina om op te tekenen"));
}

QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, name)) return found;
  }
  return nullptr;
}

QObject* findObject(QObject* root, const QString& name) {
  if (!root) return nullptr;
  if (root->objectName() == name) return root;
  return root->findChild<QObject*>(name);
}

TEST(EditSessionWindow, OneMarkPlacedMakesCtrlWAskAboutOneChange) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
  qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
  qputenv("FOLVANE_CORE_DIR", FOLVANE_DIST_DIR);
  const QString pdfPath = home.filePath("document.pdf");
  writePdf(pdfPath);

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick\nimport Folvane\n"
      "Window { id: win; width: 1280; height: 880; visible: true\n"
      "  required property list<string> arguments\n"
      "  Main { arguments: win.arguments } }\n",
      QUrl());
  ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
  QPointer<QQuickWindow> window = qobject_cast<QQuickWindow*>(
      component.createWithInitialProperties({{QStringLiteral("arguments"), QStringList{pdfPath}}}));
  ASSERT_NE(window, nullptr);
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  const auto item = [&](const char* name) { return findIn(window->contentItem(), QString::fromLatin1(name)); };
  ASSERT_TRUE(spinUntil([&] { return item("pageImage-0") && item("pageImage-0")->property("hasImage").toBool(); },
                        30000))
      << "the first page was not drawn";
  QQuickItem* viewer = item("viewer");
  ASSERT_NE(viewer, nullptr);
  QObject* state = viewer->property("viewerState").value<QObject*>();
  QObject* session = state->property("session").value<QObject*>();
  ASSERT_NE(session, nullptr);
  ASSERT_STREQ(session->metaObject()->className(), "folvane::app::EditSession");
  QTest::qWait(350);  // the viewer's fade-in

  QMetaObject::invokeMethod(session, "armMark", Q_ARG(int, 0));
  QString placed;
  QMetaObject::invokeMethod(session, "placeArmedAt", Q_RETURN_ARG(QString, placed), Q_ARG(int, 0),
                            Q_ARG(double, 0.5), Q_ARG(double, 0.4));
  ASSERT_FALSE(placed.isEmpty());
  EXPECT_EQ(session->property("pendingCount").toInt(), 1);
  EXPECT_TRUE(session->property("dirty").toBool());

  QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
  QObject* dialog = nullptr;
  ASSERT_TRUE(spinUntil(
      [&] {
        dialog = findObject(window, QStringLiteral("discardDialog"));
        return dialog && dialog->property("visible").toBool();
      },
      5000))
      << "left without asking";
  EXPECT_EQ(dialog->property("title").toString(), "Wijzigingen opslaan?");
  EXPECT_EQ(dialog->property("message").toString(), "Je hebt 1 niet-opgeslagen wijzigingen in document.pdf.");
  EXPECT_NE(item("viewer"), nullptr) << "the viewer stays while the question is open";

  QMetaObject::invokeMethod(item("dontSave"), "clicked");
  EXPECT_TRUE(spinUntil([&] { return item("viewer") == nullptr; }, 5000));
  delete window.data();
}

}  // namespace
}  // namespace folvane::test
