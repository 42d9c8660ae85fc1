#pragma once
// The signature screens in the program's own module on a real window: the
// program's environment in a temporary home, the fingerprint daemon's fake
// on a private bus as the system bus, and small helpers to find, click, draw
// and photograph (screenshots in FOLVANE_SCREENSHOT_DIR, else
// ./screenshots/signatures). Each test program holds one such window: the
// module keeps its library and vault key for the process.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "core/signatures/presence_host.h"
#include "support/fake_fprintd.h"
#include "support/qt_app.h"

namespace folvane::app::test {

using folvane::test::spinUntil;

inline QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (!item) return nullptr;
  if (item->objectName() == name && item->isVisible()) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = findIn(child, name)) return found;
  return nullptr;
}

// An object that belongs to an item of the scene, by name.
inline QObject* objectNamed(QQuickItem* item, const QString& name) {
  if (QObject* own = item->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return own;
  for (QQuickItem* child : item->childItems())
    if (QObject* found = objectNamed(child, name)) return found;
  return nullptr;
}

// A point of a page item, as fractions of its size, in scene coordinates.
inline QPoint pagePoint(QQuickItem* page, double fx, double fy) {
  return page->mapToScene(QPointF(fx * page->width(), fy * page->height())).toPoint();
}

inline QString shotDir() {
  QString dir = qEnvironmentVariable("FOLVANE_SCREENSHOT_DIR");
  if (dir.isEmpty()) dir = QDir::current().filePath(QStringLiteral("screenshots/signatures"));
  QDir().mkpath(dir);
  return dir;
}

inline void shoot(QQuickWindow* window, const QString& name) {
  QTest::qWait(300);
  const QImage image = window->grabWindow();
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
}

inline void clickItem(QQuickWindow* window, QQuickItem* item, QPointF at = {-1, -1}) {
  ASSERT_NE(item, nullptr);
  if (at.x() < 0) at = QPointF(item->width() / 2, item->height() / 2);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
}

// A stroke across `area` by synthesized mouse events.
inline void drawStroke(QQuickWindow* window, QQuickItem* area, const QList<QPointF>& points) {
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, area->mapToScene(points.first()).toPoint());
  for (qsizetype i = 1; i < points.size(); ++i) {
    QTest::mouseMove(window, area->mapToScene(points[i]).toPoint(), 10);
  }
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, area->mapToScene(points.last()).toPoint());
}

inline QList<QPointF> wave(QQuickItem* area) {
  QList<QPointF> points;
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 40.0;
    points.append(QPointF(area->width() * (0.15 + 0.7 * t), area->height() * (0.5 + 0.25 * std::sin(t * 12))));
  }
  return points;
}

inline void writePng(const QString& path, QColor ink) {
  QImage image(600, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(QPen(ink, 8));
  p.drawLine(60, 140, 540, 60);
  p.drawEllipse(QPointF(200, 100), 60, 40);
  p.end();
  ASSERT_TRUE(image.save(path));
}

inline void writePdf(const QString& path) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  QPainter p(&pdf);
  p.drawText(QPointF(60, 160), QStringLiteral("Een pagina om te ondertekenen"));
}

// The program's environment: settings in a temporary home, the secure store
// on its key file (no keyring on the private bus), the fingerprint daemon's
// fake on the system bus's address, and the check offered as the desktop
// program offers it.
struct SignatureWindow {
  SignatureWindow() {
    EXPECT_TRUE(bus.serve(fprintd));
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("FOLVANE_CORE_DIR", FOLVANE_DIST_DIR);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address.toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());
    engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    presenceHost.setObjectName(presence::kHostName);
    presenceHost.setParent(QCoreApplication::instance());
  }
  ~SignatureWindow() {
    delete window.data();
    presenceHost.setParent(nullptr);
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  QQuickItem* item(const char* name) const { return findIn(window->contentItem(), QString::fromLatin1(name)); }
  // The pad's model once its popup is open.
  QObject* padModel() const {
    QList<QObject*> all = window->findChildren<QObject*>();
    all += window->contentItem()->findChildren<QObject*>();
    for (QObject* o : all) {
      if (o->objectName() == QStringLiteral("signature-pad") && o->property("opened").toBool())
        return o->property("pad").value<QObject*>();
    }
    return nullptr;
  }
  QString libraryFolder() const {
    QDirIterator it(home.path(), {QStringLiteral("signatures.bin")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? QFileInfo(it.next()).absolutePath() : QString();
  }

  QObject presenceHost;
  QTemporaryDir home;
  folvane::test::PrivateBus bus;
  folvane::test::FakeFprintd fprintd;
  QQmlEngine engine;
  QPointer<QQuickWindow> window;
  QQuickItem* panel = nullptr;
};

// The program in a window 1280 wide showing a new one-page document written
// to `pdf`, its first page drawn.
inline void openDocument(SignatureWindow& w, const QString& pdf) {
  writePdf(pdf);
  QQmlComponent component(&w.engine);
  component.setData("import QtQuick\nimport Folvane\n"
                    "Window { id: win; width: 1280; height: 880; visible: true\n"
                    "  required property list<string> arguments\n"
                    "  Main { arguments: win.arguments } }\n",
                    QUrl());
  ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
  w.window = qobject_cast<QQuickWindow*>(
      component.createWithInitialProperties({{QStringLiteral("arguments"), QStringList{pdf}}}));
  ASSERT_NE(w.window, nullptr);
  w.window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.window));
  ASSERT_TRUE(spinUntil([&] { return w.item("pageImage-0") && w.item("pageImage-0")->property("hasImage").toBool(); },
                        30000));
}

// A panel on its own (no document) in a window of `width`.
inline void openPanel(SignatureWindow& w, int width) {
  QQmlComponent component(&w.engine);
  component.setData("import QtQuick\nimport Folvane\n"
                    "Window { visible: true; height: 860\n"
                    "  SignPanel { objectName: 'panel'; anchors.right: parent.right; height: parent.height;"
                    " closable: true } }\n",
                    QUrl());
  ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
  w.window = qobject_cast<QQuickWindow*>(component.createWithInitialProperties({{QStringLiteral("width"), width}}));
  ASSERT_NE(w.window, nullptr);
  w.window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.window));
  w.panel = findIn(w.window->contentItem(), QStringLiteral("panel"));
  ASSERT_NE(w.panel, nullptr);
}


}  // namespace folvane::app::test
