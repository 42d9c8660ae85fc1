// The viewer's editing on a window (offscreen; under Xvfb it stopped in
// FreeType's font loading on this machine, not looked into). The application
// is loaded as the program loads it, from the program folder's QML module,
// with a generated one-page PDF. Prints:
//  - keystroke to frame (p50, p95) typing into a text box of 1000 characters
//    in 20 runs, against the same in a plain TextEdit of the same text and
//    font size in the same window (goal: at most 2 times);
//  - frame time (p50, p95) dragging one of 50 placements on the page, against
//    scrolling that page (goal: at most 1.5 times).
//
//   QT_QPA_PLATFORM=offscreen build/bench/editing_bench [--keys N]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "window_bench.h"

using namespace folvane::bench;

namespace {

void writeFixture(const QString& path) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&pdf);
  p.setFont(QFont(QStringLiteral("DejaVu Serif"), 10));
  for (int line = 0; line < 48; ++line)
    p.drawText(QPointF(50, 170 + line * 13), QStringLiteral("Regel %1: de snelle bruine vos springt over de luie hond.")
                                                 .arg(line + 1));
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser args;
  args.addOption({QStringLiteral("keys"), QStringLiteral("Keystrokes measured in each field."), QStringLiteral("n"),
                  QStringLiteral("300")});
  args.process(app);
  const int keys = std::max(10, args.value(QStringLiteral("keys")).toInt());

  QTemporaryDir tmp;
  const QString pdfPath = tmp.filePath(QStringLiteral("editing.pdf"));
  writeFixture(pdfPath);
  if (qEnvironmentVariableIsEmpty("FOLVANE_CORE_DIR")) qputenv("FOLVANE_CORE_DIR", FOLVANE_DIST_DIR);
  qputenv("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("data")).toUtf8());

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
  QQmlComponent windowComponent(&engine);
  windowComponent.setData(
      "import QtQuick\nimport Folvane\n"
      "Window { id: win; width: 1360; height: 880; visible: true\n"
      "  required property list<string> arguments\n"
      "  Main { arguments: win.arguments }\n"
      "  TextEdit { objectName: 'plainField'; x: 20; y: 600; width: 900; wrapMode: TextEdit.Wrap\n"
      "    textFormat: TextEdit.PlainText; visible: false } }\n",
      QUrl());
  auto* window = qobject_cast<QQuickWindow*>(
      windowComponent.createWithInitialProperties({{QStringLiteral("arguments"), QStringList{pdfPath}}}));
  if (!window) {
    std::fprintf(stderr, "het venster kon niet worden geladen: %s\n", qPrintable(windowComponent.errorString()));
    return 1;
  }
  window->requestActivate();
  QQuickItem* root = window->contentItem();
  if (!spinUntil(
          [&] {
            QQuickItem* page = findIn(root, QStringLiteral("pageImage-0"));
            return page && page->property("hasImage").toBool();
          },
          60000)) {
    std::fprintf(stderr, "de eerste pagina werd niet getekend\n");
    return 1;
  }
  settle(400);
  QQuickItem* viewer = findIn(root, QStringLiteral("viewer"));
  QObject* state = viewer->property("viewerState").value<QObject*>();
  QObject* session = state->property("session").value<QObject*>();
  QQuickItem* page = findIn(root, QStringLiteral("pageImage-0"));

  // --- a text box of 1000 characters in 20 runs, typed in
  QString text;
  for (int i = 0; i < 1000; ++i) text += (i % 9 == 8) ? QChar(u' ') : QChar(u'a' + i % 26);
  QMetaObject::invokeMethod(state, "chooseTool", Q_ARG(QString, QStringLiteral("text")));
  settle(100);
  const QPointF inside = page->mapToScene(QPointF(page->width() * 0.1, page->height() * 0.1));
  sendMouse(window, QEvent::MouseButtonPress, inside, Qt::LeftButton);
  sendMouse(window, QEvent::MouseButtonRelease, inside, Qt::NoButton);
  QQuickItem* field = nullptr;
  if (!spinUntil(
          [&] {
            field = findIn(root, QStringLiteral("placementTextField"));
            return field && field->hasActiveFocus();
          },
          10000)) {
    std::fprintf(stderr, "er kwam geen tekstvak\n");
    return 1;
  }
  field->setProperty("text", text);
  for (int run = 1; run < 20; run += 2) {
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, run * 50), Q_ARG(int, run * 50 + 50));
    sendKey(window, Qt::Key_B, Qt::ControlModifier);
  }
  QMetaObject::invokeMethod(field, "select", Q_ARG(int, 500), Q_ARG(int, 500));
  settle(200);
  const std::vector<double> box = keystrokeToFrame(window, keys);
  sendKey(window, Qt::Key_Return, Qt::ControlModifier);
  QMetaObject::invokeMethod(state, "chooseTool", Q_ARG(QString, QStringLiteral("read")));
  settle(300);

  // --- the same in a plain TextEdit
  QQuickItem* plain = findIn(root, QStringLiteral("plainField"));
  plain->setProperty("text", text);
  QFont font = plain->property("font").value<QFont>();
  font.setPixelSize(16);
  plain->setProperty("font", font);
  plain->setVisible(true);
  plain->forceActiveFocus();
  QMetaObject::invokeMethod(plain, "select", Q_ARG(int, 500), Q_ARG(int, 500));
  settle(200);
  const std::vector<double> plainKeys = keystrokeToFrame(window, keys);
  plain->setVisible(false);
  plain->setFocus(false);
  settle(200);

  // --- 50 placements on the page; one dragged, then the page scrolled
  QMetaObject::invokeMethod(session, "armMark", Q_ARG(int, 0));
  for (int i = 0; i < 50; ++i) {
    QString placed;
    QMetaObject::invokeMethod(session, "placeArmedAt", Q_RETURN_ARG(QString, placed), Q_ARG(int, 0),
                              Q_ARG(double, 0.1 + 0.08 * (i % 10)), Q_ARG(double, 0.3 + 0.1 * (i / 10)));
  }
  QMetaObject::invokeMethod(session, "disarm");
  settle(300);
  const QPointF grip = page->mapToScene(QPointF(page->width() * 0.1, page->height() * 0.3));
  sendMouse(window, QEvent::MouseButtonPress, grip, Qt::LeftButton);
  const int steps = 240;
  const std::vector<double> dragging = frameTimes(window, steps, [&](int i) {
    const double dx = 200 * std::sin(i / 20.0);
    sendMouse(window, QEvent::MouseMove, grip + QPointF(dx + 10, i % 40), Qt::LeftButton);
  });
  sendMouse(window, QEvent::MouseButtonRelease, grip, Qt::NoButton);
  settle(200);

  QQuickItem* column = findIn(root, QStringLiteral("pageColumn"));
  const double end = std::max(1.0, column->property("contentHeight").toDouble() - column->height());
  const std::vector<double> scrolling = frameTimes(window, steps, [&](int i) {
    const double y = (i / 40) % 2 == 0 ? (i % 40) * end / 40 : end - (i % 40) * end / 40;
    column->setProperty("contentY", y);
  });

  std::printf("Viewer editing on %s\n", qPrintable(QGuiApplication::platformName()));
  printFigures("Keystroke to frame, text box of 1000 characters in 20 runs", box, plainKeys, "plain TextEdit", 2.0);
  printFigures("Frame time dragging one of 50 placements", dragging, scrolling, "scrolling the page", 1.5);
  delete window;
  return 0;
}
