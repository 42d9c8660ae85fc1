// The viewer in a real window (run it under Xvfb). The application is loaded
// as the program loads it, from the program folder's QML module, with a
// generated PDF of 500 pages as its argument; this program only watches and
// scrolls. It prints the time from the start of opening (the home screen's
// first frame) to the first page drawn; then it scrolls through all pages at
// fit width and at zoom 4 and prints frame times (p50, p95), page requests
// and renders against pages passed, and the page cache's peak bytes against
// its budget. With --shots DIR it saves screenshots: the first page at fit
// width, the thumbnail column and the page navigator.
//
//   xvfb-run -a -s "-screen 0 1400x900x24" build/bench/viewer_bench [--pages N] [--shots DIR]
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "window_bench.h"

using namespace folvane::bench;

namespace {

// A PDF of `pages` A4 pages, each with a large page number, lines of text and
// a few filled shapes, so that sharpness and rendering cost are realistic.
void writeFixture(const QString& path, int pages) {
  writeA4Pdf(path, pages, [](QPainter& p, int i) {
    p.fillRect(QRectF(40, 40, 515, 90), QColor(40, 90, 170));
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 40, QFont::Bold));
    p.drawText(QRectF(60, 50, 480, 70), Qt::AlignVCenter, QStringLiteral("Pagina %1").arg(i + 1));
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("DejaVu Serif"), 10));
    for (int line = 0; line < 48; ++line) {
      p.drawText(QPointF(50, 170 + line * 13),
                 QStringLiteral("Regel %1 van pagina %2: de snelle bruine vos springt over de luie hond.")
                     .arg(line + 1)
                     .arg(i + 1));
    }
    p.setBrush(QColor(220, 60, 60));
    p.drawEllipse(QPointF(480, 780), 30, 30);
  });
}

QQuickItem* findItem(QQuickWindow* window, const char* name) {
  return findIn(window->contentItem(), QString::fromLatin1(name));
}

struct CacheFigures {
  qint64 requests = 0;
  qint64 renders = 0;
  qint64 peakBytes = 0;
  qint64 budgetBytes = 0;
};

CacheFigures cacheFigures(QObject* viewerState) {
  QVariantMap map;
  QMetaObject::invokeMethod(viewerState, "pageCacheFigures", Q_RETURN_ARG(QVariantMap, map));
  return {map.value("requests").toLongLong(), map.value("rendersStarted").toLongLong(),
          map.value("peakBytes").toLongLong(), map.value("budgetBytes").toLongLong()};
}

struct ScrollFigures {
  std::vector<double> frameMs;
  CacheFigures cache;
};

// Scrolls the page column from top to bottom, one step per drawn frame.
ScrollFigures scrollThrough(QQuickWindow* window, QQuickItem* column, QObject* viewerState, double step) {
  ScrollFigures figures;
  column->setProperty("contentY", 0.0);
  settle(300);
  const CacheFigures before = cacheFigures(viewerState);
  figures.frameMs = scrollFrameTimes(window, column, step);
  const CacheFigures after = cacheFigures(viewerState);
  figures.cache = {after.requests - before.requests, after.renders - before.renders, after.peakBytes,
                   after.budgetBytes};
  return figures;
}

void printScroll(const char* title, const ScrollFigures& f, int pages, double step) {
  std::printf("%s (%.0f pixels a frame)\n", title, step);
  std::printf("  frames:                   %8zu\n", f.frameMs.size());
  std::printf("  frame time p50:           %8.2f ms\n", percentile(f.frameMs, 0.50));
  std::printf("  frame time p95:           %8.2f ms\n", percentile(f.frameMs, 0.95));
  std::printf("  page requests:            %8lld for %d pages passed\n", static_cast<long long>(f.cache.requests),
              pages);
  std::printf("  renders started:          %8lld for %d pages passed\n", static_cast<long long>(f.cache.renders),
              pages);
  std::printf("  peak cache bytes:         %8.1f MiB of a %.0f MiB budget\n", f.cache.peakBytes / 1048576.0,
              f.cache.budgetBytes / 1048576.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QGuiApplication app(argc, argv);
  QCommandLineParser args;
  args.addOption({QStringLiteral("pages"), QStringLiteral("Pages of the generated PDF."), QStringLiteral("n"),
                  QStringLiteral("500")});
  args.addOption({QStringLiteral("shots"), QStringLiteral("Save screenshots into this folder."), QStringLiteral("dir")});
  args.process(app);
  const int pageCount = std::max(1, args.value(QStringLiteral("pages")).toInt());
  const QString shots = args.value(QStringLiteral("shots"));

  QTemporaryDir tmp;
  const QString pdfPath = tmp.filePath(QStringLiteral("bench-%1.pdf").arg(pageCount));
  writeFixture(pdfPath, pageCount);

  QQmlEngine engine;
  QQuickWindow* window = openProgramWindow(engine, {pdfPath});
  if (!window) return 1;

  // The home screen opens the argument after its first frame.
  QElapsedTimer openClock;
  bool homeShown = false;
  QPointer<QQuickItem> firstImage;
  bool firstDrawn = false;
  auto watch = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
    if (!homeShown && findItem(window, "home")) {
      homeShown = true;
      openClock.start();
    }
    if (!firstImage) firstImage = findItem(window, "pageImage-0");
    if (firstImage && firstImage->property("hasImage").toBool()) firstDrawn = true;
  });
  if (!spinUntil([&] { return firstDrawn; }, 120000)) {
    std::fprintf(stderr, "de eerste pagina verscheen niet\n");
    if (!shots.isEmpty() && QDir().mkpath(shots)) window->grabWindow().save(QDir(shots).filePath("failure.png"));
    return 1;
  }
  const double openMs = static_cast<double>(openClock.nsecsElapsed()) / 1e6;
  QObject::disconnect(watch);
  std::printf("viewer, %d pages\n", pageCount);
  std::printf("open to first page drawn:   %8.1f ms\n", openMs);

  QQuickItem* viewer = findItem(window, "viewer");
  QQuickItem* column = findItem(window, "pageColumn");
  QObject* state = viewer ? viewer->property("viewerState").value<QObject*>() : nullptr;
  if (!column || !state) {
    std::fprintf(stderr, "de viewer ontbreekt\n");
    return 1;
  }
  // The screenshots show the first page at fit width, sharp: its picture is
  // at least as wide as the page is drawn.
  QObject* canvas = state->property("canvas").value<QObject*>();
  QMetaObject::invokeMethod(canvas, "fitWidth");
  QMetaObject::invokeMethod(canvas, "goToPage", Q_ARG(int, 0), Q_ARG(bool, false));
  spinUntil([&] {
    QQuickItem* image = findItem(window, "pageImage-0");
    int cached = 0;
    QMetaObject::invokeMethod(state, "pageImageWidth", Q_RETURN_ARG(int, cached), Q_ARG(int, 0));
    return image && image->property("hasImage").toBool() && cached >= image->width() * window->devicePixelRatio();
  }, 30000);
  settle(800);  // the fade-in ends; the thumbnails arrive

  if (!shots.isEmpty()) {
    QDir().mkpath(shots);
    const QDir dir(shots);
    const QImage full = window->grabWindow();
    full.save(dir.filePath(QStringLiteral("first-page-fit-width.png")));
    if (QQuickItem* thumbs = findItem(window, "thumbnailColumn")) {
      const QRectF r = thumbs->mapRectToScene(thumbs->boundingRect());
      full.copy(r.toAlignedRect().adjusted(0, -48, 0, 0)).save(dir.filePath(QStringLiteral("thumbnails.png")));
    }
    if (QQuickItem* field = findItem(window, "pageField")) {
      const QRectF r = field->mapRectToScene(field->boundingRect());
      full.copy(r.toAlignedRect().adjusted(-60, -12, 140, 12)).save(dir.filePath(QStringLiteral("navigator.png")));
    }
  }

  const double step = column->height() / 2;
  printScroll("scroll through all pages at fit width", scrollThrough(window, column, state, step), pageCount, step);

  QMetaObject::invokeMethod(canvas, "setZoom", Q_ARG(double, 4.0));
  settle(300);
  printScroll("scroll through all pages at zoom 4", scrollThrough(window, column, state, step), pageCount, step);
  if (!shots.isEmpty()) window->grabWindow().save(QDir(shots).filePath(QStringLiteral("last-page-zoom-4.png")));

  delete window;
  return 0;
}
