// What the benchmarks of the running viewer on a window share: waiting on
// the event loop, percentiles, finding items by name, sending keys and the
// mouse, keystroke-to-frame and frame-interval sampling, and printing a
// figure against its baseline.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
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

inline void settle(int ms) { spinUntil([] { return false; }, ms); }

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

// Per key: from sending it to the next frame shown.
inline std::vector<double> keystrokeToFrame(QQuickWindow* window, int keys) {
  std::vector<double> ms;
  int frames = 0;
  auto conn = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
  QElapsedTimer clock;
  for (int i = 0; i < keys; ++i) {
    const QChar c = QChar(u'a' + i % 26);
    const int before = frames;
    clock.start();
    sendKey(window, Qt::Key_A + i % 26, Qt::NoModifier, QString(c));
    window->update();
    if (!spinUntil([&] { return frames > before; }, 5000)) break;
    ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  QObject::disconnect(conn);
  return ms;
}

// Frame intervals while `step(i)` moves something once per frame.
inline std::vector<double> frameTimes(QQuickWindow* window, int steps, const std::function<void(int)>& step) {
  std::vector<double> ms;
  QElapsedTimer clock;
  clock.start();
  qint64 last = -1;
  int done = 0;
  auto conn = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (last >= 0) ms.push_back(static_cast<double>(now - last) / 1e6);
    last = now;
    if (done < steps) step(done++);
    window->update();
  });
  window->update();
  spinUntil([&] { return done >= steps; }, 120000);
  settle(50);
  QObject::disconnect(conn);
  return ms;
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

}  // namespace folvane::bench
