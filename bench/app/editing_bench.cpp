// The viewer's editing on a window (offscreen; under Xvfb it stopped in
// FreeType's font loading on this machine, not looked into). The application
// is loaded as the program loads it, from the program folder's QML module,
// with a generated one-page PDF. Prints:
//  - keystroke to frame (p50, p95) typing into a text box of 1000 characters
//    (20 lines) in 20 runs, against the same in a plain TextEdit with the same
//    text, font, width and wrapping, in the same window (goal: at most 2
//    times). Each key counts until the first frame taken from the scene after
//    it was handled; a key that did not reach its field stops the program;
//  - frame time (p50, p95) dragging one of 50 placements on the page, against
//    scrolling that page (goal: at most 1.5 times); the drag must move the
//    placement.
// Each measurement is done --runs times in turn (box, plain, box, ...) and
// printed per run, then over all runs.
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
#include <QQmlEngine>
#include <QSGRendererInterface>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "window_bench.h"

using namespace folvane::bench;

namespace {

void writeFixture(const QString& path) {
  writeA4Pdf(path, 1, [](QPainter& p, int) {
    p.setFont(QFont(QStringLiteral("DejaVu Serif"), 10));
    for (int line = 0; line < 48; ++line)
      p.drawText(QPointF(50, 170 + line * 13),
                 QStringLiteral("Regel %1: de snelle bruine vos springt over de luie hond.").arg(line + 1));
  });
}

// 1000 characters in 20 lines of 49 letters and spaces and a line break.
QString boxText() {
  QString text;
  for (int i = 0; i < 1000; ++i) {
    if (i % 50 == 49)
      text += QChar(u'\n');
    else
      text += (i % 9 == 8) ? QChar(u' ') : QChar(u'a' + i % 26);
  }
  return text;
}

// An object of the scene that belongs to an item (its own QObject child).
QObject* objectNamed(QQuickItem* item, const QString& name) {
  if (QObject* own = item->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return own;
  for (QQuickItem* child : item->childItems()) {
    if (QObject* found = objectNamed(child, name)) return found;
  }
  return nullptr;
}

// Runs of bold and regular characters in the first page's only text box.
int boldRuns(QQuickItem* root) {
  QObject* layer = objectNamed(root, QStringLiteral("placementLayerModel-0"));
  const QStringList ids = layer ? layer->property("ids").toStringList() : QStringList();
  if (ids.size() != 1) return -1;
  QVariantMap box;
  QMetaObject::invokeMethod(layer, "describe", Q_RETURN_ARG(QVariantMap, box), Q_ARG(QString, ids.first()));
  const QVariantList bold = box.value(QStringLiteral("bold")).toList();
  int runs = bold.isEmpty() ? 0 : 1;
  for (int i = 1; i < bold.size(); ++i) runs += bold[i].toBool() != bold[i - 1].toBool();
  return runs;
}

int textLength(QQuickItem* field) { return field->property("text").toString().size(); }

// Keystroke to frame in `field`, which has the focus, with the cursor in the
// middle of its text; false when a key did not reach it.
bool typeInto(QQuickWindow* window, QQuickItem* field, int keys, std::vector<double>& out) {
  QMetaObject::invokeMethod(field, "select", Q_ARG(int, 500), Q_ARG(int, 500));
  settle(200);
  const int before = textLength(field);
  const std::vector<double> ms = keystrokeToFrame(window, keys);
  if (static_cast<int>(ms.size()) != keys || textLength(field) != before + keys) {
    std::fprintf(stderr, "%s: %d of %d keys reached the field\n", qPrintable(field->objectName()),
                 textLength(field) - before, keys);
    return false;
  }
  out.insert(out.end(), ms.begin(), ms.end());
  // Back to the same text for the next run.
  QMetaObject::invokeMethod(field, "remove", Q_ARG(int, 500), Q_ARG(int, 500 + keys));
  settle(100);
  return true;
}

void printRun(const char* what, int run, const std::vector<double>& ms) {
  std::printf("  run %d %-22s p50 %7.2f ms  p95 %7.2f ms  (%zu)\n", run, what, percentile(ms, 0.5),
              percentile(ms, 0.95), ms.size());
}

const char* graphicsApiName(QSGRendererInterface::GraphicsApi api) {
  switch (api) {
    case QSGRendererInterface::Software: return "software";
    case QSGRendererInterface::OpenGL: return "OpenGL";
    case QSGRendererInterface::Vulkan: return "Vulkan";
    default: return "other";
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser args;
  args.addOption({QStringLiteral("keys"), QStringLiteral("Keystrokes measured in each field and run."),
                  QStringLiteral("n"), QStringLiteral("100")});
  args.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each measurement."), QStringLiteral("n"),
                  QStringLiteral("3")});
  args.process(app);
  const int keys = std::max(10, args.value(QStringLiteral("keys")).toInt());
  const int runs = std::max(1, args.value(QStringLiteral("runs")).toInt());

  QTemporaryDir tmp;
  const QString pdfPath = tmp.filePath(QStringLiteral("editing.pdf"));
  writeFixture(pdfPath);
  qputenv("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("data")).toUtf8());

  QQmlEngine engine;
  QQuickWindow* window = openOnFirstPage(
      engine, {pdfPath},
      "  TextEdit { objectName: 'plainField'; textFormat: TextEdit.PlainText; visible: false }\n");
  if (!window) return 1;
  QQuickItem* root = window->contentItem();
  QObject* state = viewerStateIn(window);
  QObject* session = state->property("session").value<QObject*>();
  QQuickItem* page = findIn(root, QStringLiteral("pageImage-0"));

  // --- a text box of 1000 characters in 20 runs, typed in
  const QString text = boxText();
  QMetaObject::invokeMethod(state, "chooseTool", Q_ARG(QString, QStringLiteral("text")));
  settle(100);
  const QPointF inside = page->mapToScene(QPointF(page->width() * 0.1, page->height() * 0.1));
  QQuickItem* field = clickForFocus(window, inside, QStringLiteral("placementTextField"), 10000);
  if (!field) {
    std::fprintf(stderr, "er kwam geen tekstvak\n");
    return 1;
  }
  field->setProperty("text", text);
  // Every other stretch of 50 characters bold, each across a line break, the
  // last to the end: 20 runs.
  for (int run = 1; run < 20; run += 2) {
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, run * 50 - 25), Q_ARG(int, run == 19 ? 1000 : run * 50 + 25));
    sendKey(window, Qt::Key_B, Qt::ControlModifier);
  }
  settle(200);
  const int runsInBox = boldRuns(root);
  if (runsInBox != 20) {
    std::fprintf(stderr, "het tekstvak heeft %d stukken in plaats van 20\n", runsInBox);
    return 1;
  }
  // The plain field takes the box's text, font, width and wrapping.
  QQuickItem* plain = findIn(root, QStringLiteral("plainField"));
  plain->setProperty("text", text);
  plain->setProperty("font", field->property("font"));
  plain->setProperty("wrapMode", field->property("wrapMode"));
  plain->setWidth(field->width());
  plain->setPosition(QPointF(20, window->height() - field->height() - 20));
  std::printf("Viewer editing on %s, %s scene graph\n", qPrintable(QGuiApplication::platformName()),
              graphicsApiName(window->rendererInterface()->graphicsApi()));
  std::printf("text box: %d characters, %.0f x %.0f px, font %.1f px\n", textLength(field), field->width(),
              field->height(), field->property("font").value<QFont>().pixelSize() > 0
                                   ? double(field->property("font").value<QFont>().pixelSize())
                                   : field->property("font").value<QFont>().pointSizeF());

  std::vector<double> box, plainKeys;
  std::printf("Keystroke to frame\n");
  for (int run = 1; run <= runs; ++run) {
    plain->setVisible(false);
    if (run > 1) {
      // The plain field's focus ended typing in the box: the box, still
      // selected, is opened again.
      QMetaObject::invokeMethod(state, "startTypingSelected");
      if (!(field = focusedItem(window, QStringLiteral("placementTextField"), 10000))) {
        std::fprintf(stderr, "het tekstvak ging niet weer open\n");
        return 1;
      }
      settle(200);
    }
    std::vector<double> one;
    if (!typeInto(window, field, keys, one)) return 1;
    printRun("text box", run, one);
    box.insert(box.end(), one.begin(), one.end());

    plain->setVisible(true);
    plain->forceActiveFocus();
    one.clear();
    if (!typeInto(window, plain, keys, one)) return 1;
    printRun("plain TextEdit", run, one);
    plainKeys.insert(plainKeys.end(), one.begin(), one.end());
  }
  plain->setVisible(false);
  plain->setFocus(false);
  QMetaObject::invokeMethod(state, "chooseTool", Q_ARG(QString, QStringLiteral("read")));
  settle(300);

  // --- 50 placements on the page; one dragged, then the page scrolled
  QMetaObject::invokeMethod(session, "armMark", Q_ARG(int, 0));
  QString first;
  for (int i = 0; i < 50; ++i) {
    QString placed;
    QMetaObject::invokeMethod(session, "placeArmedAt", Q_RETURN_ARG(QString, placed), Q_ARG(int, 0),
                              Q_ARG(double, 0.1 + 0.08 * (i % 10)), Q_ARG(double, 0.3 + 0.1 * (i / 10)));
    if (i == 0) first = placed;
  }
  QMetaObject::invokeMethod(session, "disarm");
  settle(300);
  QQuickItem* dragged = findIn(root, QStringLiteral("placement-") + first);
  if (!dragged) {
    std::fprintf(stderr, "de geplaatste markering staat niet op de pagina\n");
    return 1;
  }
  QQuickItem* column = findIn(root, QStringLiteral("pageColumn"));
  const int steps = 240;
  std::vector<double> dragging, scrolling;
  std::printf("Frame time\n");
  for (int run = 1; run <= runs; ++run) {
    column->setProperty("contentY", 0.0);
    settle(300);
    const QPointF grip = dragged->mapToScene(QPointF(dragged->width() / 2, dragged->height() / 2));
    const double x0 = dragged->x();
    double moved = 0;
    sendMouse(window, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    const std::vector<double> drag = frameTimes(window, steps, [&](int i) {
      const double dx = 200 * std::sin(i / 20.0);
      sendMouse(window, QEvent::MouseMove, grip + QPointF(dx + 10, i % 40), Qt::LeftButton);
      moved = std::max(moved, std::abs(dragged->x() - x0));
    });
    sendMouse(window, QEvent::MouseButtonRelease, grip, Qt::NoButton);
    settle(200);
    if (moved < 50) {
      std::fprintf(stderr, "de markering ging niet mee met de muis (%.0f px)\n", moved);
      return 1;
    }
    printRun("dragging a mark", run, drag);
    dragging.insert(dragging.end(), drag.begin(), drag.end());

    const double end = std::max(1.0, column->property("contentHeight").toDouble() - column->height());
    const std::vector<double> scroll = frameTimes(window, steps, [&](int i) {
      const double y = (i / 40) % 2 == 0 ? (i % 40) * end / 40 : end - (i % 40) * end / 40;
      column->setProperty("contentY", y);
    });
    printRun("scrolling the page", run, scroll);
    scrolling.insert(scrolling.end(), scroll.begin(), scroll.end());
  }

  std::printf("Over all runs\n");
  printFigures("Keystroke to frame, text box of 1000 characters in 20 runs", box, plainKeys, "plain TextEdit", 2.0);
  printFigures("Frame time dragging one of 50 placements", dragging, scrolling, "scrolling the page", 1.5);
  delete window;
  return 0;
}
