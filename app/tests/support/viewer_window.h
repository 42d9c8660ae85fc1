// The program's module on a real window showing one document in its
// viewer, with a check mark placed through the viewer's editing session,
// and Ctrl+W with the question it asks.
#pragma once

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

inline void writePdf(const QString& path) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  QPainter p(&pdf);
  p.drawText(QPointF(60, 160), QStringLiteral("Een pagina om op te tekenen"));
}

inline QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, name)) return found;
  }
  return nullptr;
}

inline QObject* findObject(QObject* root, const QString& name) {
  if (!root) return nullptr;
  if (root->objectName() == name) return root;
  return root->findChild<QObject*>(name);
}

// An object by name anywhere under the window's items: an item, or an
// object (a model, a dialog) that an item holds.
inline QObject* findInItems(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  if (QObject* held = item->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return held;
  for (QQuickItem* child : item->childItems()) {
    if (QObject* found = findInItems(child, name)) return found;
  }
  return nullptr;
}

// The program's module on a real window, showing `pdfPath` in its viewer,
// with the viewer's editing session; a check mark placed at (0.5, 0.4).
struct ViewerWindow {
  QTemporaryDir home;
  QString pdfPath;
  QQmlEngine engine;
  QPointer<QQuickWindow> window;
  QObject* state = nullptr;  // the viewer's ViewerState
  QObject* session = nullptr;

  QQuickItem* item(const char* name) const { return findIn(window->contentItem(), QString::fromLatin1(name)); }
  ~ViewerWindow() { delete window.data(); }
};

// Opens `v.pdfPath` in the program's viewer, a one-page document written
// there first when the test set no path; `v.session` is the viewer's session.
// A `password` is typed into the question a protected document asks.
inline void openViewer(ViewerWindow& v, int width = 1280, const QString& password = {}) {
  ASSERT_TRUE(v.home.isValid());
  qputenv("XDG_CONFIG_HOME", v.home.filePath("config").toUtf8());
  qputenv("XDG_DATA_HOME", v.home.filePath("data").toUtf8());
  qputenv("FOLVANE_CORE_DIR", FOLVANE_DIST_DIR);
  if (v.pdfPath.isEmpty()) {
    v.pdfPath = v.home.filePath("document.pdf");
    writePdf(v.pdfPath);
  }

  v.engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
  QQmlComponent component(&v.engine);
  component.setData(
      "import QtQuick\nimport Folvane\n"
      "Window { id: win; height: 880; visible: true\n"
      "  required property list<string> arguments\n"
      "  Main { arguments: win.arguments } }\n",
      QUrl());
  ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
  v.window = qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
      {{QStringLiteral("arguments"), QStringList{v.pdfPath}}, {QStringLiteral("width"), width}}));
  ASSERT_NE(v.window, nullptr);
  v.window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.window));
  if (!password.isEmpty()) {
    QQuickItem* field = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (field = v.item("passwordField")) && field->isVisible(); }, 30000))
        << "no password question";
    QTest::qWait(300);  // its opening
    field->forceActiveFocus();
    for (const QChar c : password) QTest::keyClick(v.window, c.toLatin1());
    QTest::keyClick(v.window, Qt::Key_Return);
  }
  ASSERT_TRUE(spinUntil([&] { return v.item("pageImage-0") && v.item("pageImage-0")->property("hasImage").toBool(); },
                        30000))
      << "the first page was not drawn";
  QQuickItem* viewer = v.item("viewer");
  ASSERT_NE(viewer, nullptr);
  v.state = viewer->property("viewerState").value<QObject*>();
  ASSERT_NE(v.state, nullptr);
  v.session = v.state->property("session").value<QObject*>();
  ASSERT_NE(v.session, nullptr);
  ASSERT_STREQ(v.session->metaObject()->className(), "folvane::app::EditSession");
  QTest::qWait(350);  // the viewer's fade-in
}

inline void openWithMark(ViewerWindow& v) {
  openViewer(v);
  if (::testing::Test::HasFatalFailure()) return;
  QMetaObject::invokeMethod(v.session, "armMark", Q_ARG(int, 0));
  QString placed;
  QMetaObject::invokeMethod(v.session, "placeArmedAt", Q_RETURN_ARG(QString, placed), Q_ARG(int, 0),
                            Q_ARG(double, 0.5), Q_ARG(double, 0.4));
  ASSERT_FALSE(placed.isEmpty());
}

// Ctrl+W, and the question it asks.
inline QObject* askToLeave(ViewerWindow& v) {
  QTest::keyClick(v.window, Qt::Key_W, Qt::ControlModifier);
  QObject* dialog = nullptr;
  const bool shown = spinUntil(
      [&] {
        dialog = findObject(v.window, QStringLiteral("discardDialog"));
        return dialog && dialog->property("visible").toBool();
      },
      5000);
  return shown ? dialog : nullptr;
}

}  // namespace folvane::test
