// What the benchmarks of the running viewer on a window share: waiting on
// the event loop, percentiles, finding items by name, sending keys and the
// mouse, keystroke-to-frame and frame-interval sampling, and printing a
// figure against its baseline; opening the program's window.
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace folvane::bench {

inline bool spinUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Lets the window run for `ms`, then carries out the deletions the program's
// own event loop would have done meanwhile (processEvents alone leaves them).
inline void settle(int ms) {
  spinUntil([] { return false; }, ms);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline double percentile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

inline QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, name)) return found;
  }
  return nullptr;
}

inline void sendKey(QQuickWindow* window, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(window, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(window, &release);
}

inline void sendMouse(QQuickWindow* window, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, window->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &event);
}

// Per key: from sending it to the first frame shown that was taken from the
// scene after the key was handled. A frame already under way when the key
// came (synchronised before it, swapped after it, as the threaded render loop
// does) does not show the key and does not count.
inline std::vector<double> keystrokeToFrame(QQuickWindow* window, int keys) {
  std::vector<double> ms;
  std::atomic<int> syncs{0};
  std::atomic<int> wanted{INT_MAX};
  std::atomic<qint64> shownAt{-1};
  QElapsedTimer clock;
  clock.start();
  auto sync = QObject::connect(
      window, &QQuickWindow::beforeSynchronizing, window, [&] { ++syncs; }, Qt::DirectConnection);
  auto swap = QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [&] {
        if (syncs.load() >= wanted.load() && shownAt.load() < 0) shownAt = clock.nsecsElapsed();
      },
      Qt::DirectConnection);
  for (int i = 0; i < keys; ++i) {
    const QChar c = QChar(u'a' + i % 26);
    shownAt = -1;
    const qint64 start = clock.nsecsElapsed();
    sendKey(window, Qt::Key_A + i % 26, Qt::NoModifier, QString(c));
    wanted = syncs.load() + 1;
    window->update();
    if (!spinUntil([&] { return shownAt.load() >= 0; }, 5000)) break;
    ms.push_back(static_cast<double>(shownAt.load() - start) / 1e6);
    wanted = INT_MAX;
  }
  QObject::disconnect(sync);
  QObject::disconnect(swap);
  return ms;
}

// Frame intervals while `step(i)` moves something once per drawn frame, for
// as long as it answers true (at most `ms` milliseconds).
inline std::vector<double> framesWhile(QQuickWindow* window, const std::function<bool(int)>& step, int ms) {
  std::vector<double> times;
  QElapsedTimer clock;
  clock.start();
  qint64 last = -1;
  int done = 0;
  bool finished = false;
  auto conn = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
    if (finished) return;
    const qint64 now = clock.nsecsElapsed();
    if (last >= 0) times.push_back(static_cast<double>(now - last) / 1e6);
    last = now;
    if (!step(done++)) {
      finished = true;
      return;
    }
    window->update();
  });
  window->update();
  spinUntil([&] { return finished; }, ms);
  QObject::disconnect(conn);
  return times;
}

// Frame intervals while `step(i)` moves something once per frame.
inline std::vector<double> frameTimes(QQuickWindow* window, int steps, const std::function<void(int)>& step) {
  std::vector<double> ms = framesWhile(
      window,
      [&](int i) {
        if (i >= steps) return false;
        step(i);
        return true;
      },
      120000);
  settle(50);
  return ms;
}

// Frame intervals while `column` (a Flickable) scrolls from where it is to
// its end, `step` pixels per drawn frame.
inline std::vector<double> scrollFrameTimes(QQuickWindow* window, QQuickItem* column, double step) {
  return framesWhile(
      window,
      [&](int) {
        const double end = column->property("contentHeight").toDouble() - column->height();
        const double y = column->property("contentY").toDouble();
        // The column keeps whole pixels, so the end counts as reached within one.
        if (y >= end - 1) return false;
        column->setProperty("contentY", std::min(y + step, end));
        return true;
      },
      20 * 60 * 1000);
}

inline double mean(const std::vector<double>& values) {
  return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

inline void printFigures(const char* what, const std::vector<double>& mine, const std::vector<double>& base,
                  const char* baseName, double goal) {
  const double p50 = percentile(mine, 0.5), p95 = percentile(mine, 0.95);
  const double b50 = percentile(base, 0.5), b95 = percentile(base, 0.95);
  std::printf("%s\n", what);
  std::printf("  samples:        %8zu / %zu\n", mine.size(), base.size());
  std::printf("  p50:            %8.2f ms   %s %8.2f ms   ratio %.2f\n", p50, baseName, b50, b50 > 0 ? p50 / b50 : 0);
  std::printf("  p95:            %8.2f ms   %s %8.2f ms   ratio %.2f\n", p95, baseName, b95, b95 > 0 ? p95 / b95 : 0);
  std::printf("  goal:           ratio at most %.1f\n", goal);
}

#ifdef FOLVANE_DIST_DIR
// The program's window as the program opens it, from the program folder's
// QML module and core, 1360 × 880, with `arguments` handed to Main. `extra`
// is QML placed in the window beside Main, `imports` more import lines for
// it. Null when it does not load (the reason is printed).
inline QQuickWindow* openProgramWindow(QQmlEngine& engine, const QStringList& arguments, const QByteArray& extra = {},
                                       const QByteArray& imports = {}) {
  if (qEnvironmentVariableIsEmpty("FOLVANE_CORE_DIR")) qputenv("FOLVANE_CORE_DIR", FOLVANE_DIST_DIR);
  engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
  auto* component = new QQmlComponent(&engine, &engine);
  component->setData("import QtQuick\n" + imports + "import Folvane\n"
                     "Window { id: win; width: 1360; height: 880; visible: true\n"
                     "  required property list<string> arguments\n"
                     "  Main { arguments: win.arguments }\n" + extra + "}\n",
                     QUrl());
  auto* window = qobject_cast<QQuickWindow*>(
      component->createWithInitialProperties({{QStringLiteral("arguments"), arguments}}));
  if (!window) std::fprintf(stderr, "het venster kon niet worden geladen: %s\n", qPrintable(component->errorString()));
  return window;
}
#endif

// An A4 PDF of `pages` pages at 72 dpi without margins; `draw(painter, i)`
// draws page i.
inline void writeA4Pdf(const QString& path, int pages, const std::function<void(QPainter&, int)>& draw) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&pdf);
  for (int i = 0; i < pages; ++i) {
    if (i > 0) pdf.newPage();
    draw(p, i);
  }
}

// Waits until the item named `name` has the focus; null when it does not
// come.
inline QQuickItem* focusedItem(QQuickWindow* window, const QString& name, int ms) {
  QQuickItem* item = nullptr;
  spinUntil(
      [&] {
        item = findIn(window->contentItem(), name);
        return item && item->hasActiveFocus();
      },
      ms);
  return item && item->hasActiveFocus() ? item : nullptr;
}

// Clicks at `at` (scene coordinates) and waits until the item named `name`
// has the focus; null when it does not come.
inline QQuickItem* clickForFocus(QQuickWindow* window, QPointF at, const QString& name, int ms) {
  sendMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton);
  sendMouse(window, QEvent::MouseButtonRelease, at, Qt::NoButton);
  return focusedItem(window, name, ms);
}

// Waits until the viewer in `window` has drawn its first page.
inline bool firstPageDrawn(QQuickWindow* window, int ms) {
  return spinUntil(
      [&] {
        QQuickItem* page = findIn(window->contentItem(), QStringLiteral("pageImage-0"));
        return page && page->property("hasImage").toBool();
      },
      ms);
}

// The viewer state of the program's viewer in `window`; null without one.
inline QObject* viewerStateIn(QQuickWindow* window) {
  QQuickItem* viewer = findIn(window->contentItem(), QStringLiteral("viewer"));
  return viewer ? viewer->property("viewerState").value<QObject*>() : nullptr;
}

#ifdef FOLVANE_DIST_DIR
// The program's window opened as openProgramWindow opens it, activated,
// once its first page is drawn and the window has settled. Null when it does
// not load or draw (the reason is printed).
inline QQuickWindow* openOnFirstPage(QQmlEngine& engine, const QStringList& arguments, const QByteArray& extra = {},
                                     const QByteArray& imports = {}) {
  QQuickWindow* window = openProgramWindow(engine, arguments, extra, imports);
  if (!window) return nullptr;
  window->requestActivate();
  if (!firstPageDrawn(window, 60000)) {
    std::fprintf(stderr, "de eerste pagina werd niet getekend\n");
    return nullptr;
  }
  settle(400);
  return window;
}
#endif

}  // namespace folvane::bench
