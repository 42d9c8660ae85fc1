// The field editor's page column against the viewer's own, in the program's
// window on the same generated document (run it under Xvfb). The program is
// loaded from the program folder's QML module with the PDF as its argument;
// the viewer's column scrolls from top to bottom, one half screen per drawn
// frame, then the field editor opens over the same document and page cache
// and its column scrolls the same way. It prints the frame times (p50, p95,
// mean) of both and the editor's p95 and mean over the viewer's (goal: at
// most 1.2).
//
//   xvfb-run -a -s "-screen 0 1400x900x24" build/bench/send_fields_bench [--pages N]
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

#include "core/signing/field_editor_state.h"

namespace {

// `pages` A4 pages, each with a heading, lines of text and a shape.
void writeDocument(const QString& path, int pages) {
  QPdfWriter pdf(path);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(72);
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&pdf);
  for (int i = 0; i < pages; ++i) {
    if (i > 0) pdf.newPage();
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 28, QFont::Bold));
    p.drawText(QPointF(50, 90), QStringLiteral("Overeenkomst, pagina %1").arg(i + 1));
    p.setFont(QFont(QStringLiteral("DejaVu Serif"), 10));
    for (int line = 0; line < 50; ++line) {
      p.drawText(QPointF(50, 140 + line * 13), QStringLiteral("Artikel %1.%2: partijen komen het volgende overeen.")
                                                   .arg(i + 1)
                                                   .arg(line + 1));
    }
    p.setBrush(QColor(30, 120, 90));
    p.drawRect(QRectF(50, 790, 200, 20));
  }
}

bool spinUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, name)) return found;
  }
  return nullptr;
}

struct Frames {
  std::vector<double> ms;
  double at(double q) const {
    if (ms.empty()) return 0;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5))];
  }
  double mean() const { return ms.empty() ? 0 : std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size()); }
};

// Scrolls `column` from top to bottom, half its height per drawn frame.
Frames scrollThrough(QQuickWindow* window, QQuickItem* column) {
  Frames frames;
  column->setProperty("contentY", 0.0);
  spinUntil([] { return false; }, 500);
  const double step = column->height() / 2;
  QElapsedTimer clock;
  clock.start();
  qint64 last = -1;
  bool finished = false;
  auto conn = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (last >= 0) frames.ms.push_back(static_cast<double>(now - last) / 1e6);
    last = now;
    const double end = column->property("contentHeight").toDouble() - column->height();
    const double y = column->property("contentY").toDouble();
    if (y >= end - 1) {
      finished = true;
      return;
    }
    column->setProperty("contentY", std::min(y + step, end));
    window->update();
  });
  window->update();
  spinUntil([&] { return finished; }, 20 * 60 * 1000);
  QObject::disconnect(conn);
  return frames;
}

void print(const char* title, const Frames& f) {
  std::printf("%s\n", title);
  std::printf("  frames:          %8zu\n", f.ms.size());
  std::printf("  frame time p50:  %8.2f ms\n", f.at(0.5));
  std::printf("  frame time p95:  %8.2f ms\n", f.at(0.95));
  std::printf("  frame time mean: %8.2f ms\n", f.mean());
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QGuiApplication app(argc, argv);
  QCommandLineParser args;
  args.addOption({QStringLiteral("pages"), QStringLiteral("Pages of the generated PDF."), QStringLiteral("n"),
                  QStringLiteral("300")});
  args.process(app);
  const int pageCount = std::max(1, args.value(QStringLiteral("pages")).toInt());

  QTemporaryDir tmp;
  const QString pdfPath = tmp.filePath(QStringLiteral("velden-%1.pdf").arg(pageCount));
  writeDocument(pdfPath, pageCount);
  if (qEnvironmentVariableIsEmpty("FOLVANE_CORE_DIR")) qputenv("FOLVANE_CORE_DIR", FOLVANE_DIST_DIR);

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
  QQmlComponent windowComponent(&engine);
  windowComponent.setData(
      "import QtQuick\nimport Folvane\n"
      "Window { id: win; width: 1360; height: 880; visible: true\n"
      "  required property list<string> arguments\n"
      "  Main { arguments: win.arguments } }\n",
      QUrl());
  auto* window = qobject_cast<QQuickWindow*>(
      windowComponent.createWithInitialProperties({{QStringLiteral("arguments"), QStringList{pdfPath}}}));
  if (!window) {
    std::fprintf(stderr, "het venster kon niet worden geladen: %s\n", qPrintable(windowComponent.errorString()));
    return 1;
  }
  QQuickItem* column = nullptr;
  QObject* state = nullptr;
  const bool opened = spinUntil([&] {
    QQuickItem* viewer = findIn(window->contentItem(), QStringLiteral("viewer"));
    column = findIn(window->contentItem(), QStringLiteral("pageColumn"));
    state = viewer ? viewer->property("viewerState").value<QObject*>() : nullptr;
    return column && state && state->property("pageCount").toInt() == pageCount;
  }, 120000);
  if (!opened) {
    std::fprintf(stderr, "de viewer opende het document niet\n");
    return 1;
  }
  QObject* canvas = state->property("canvas").value<QObject*>();
  QMetaObject::invokeMethod(canvas, "fitWidth");
  spinUntil([] { return false; }, 800);
  std::printf("%d pages, window %d x %d\n", pageCount, window->width(), window->height());
  const Frames viewerFrames = scrollThrough(window, column);
  print("viewer page column", viewerFrames);

  // The editor over the same document and the same page cache.
  int anna = 0;
  int bram = 0;
  folvane::app::FieldEditorState editor(QList<QSizeF>(pageCount, QSizeF(595.276, 841.89)),
                                        {{&anna, QStringLiteral("Anna")}, {&bram, QStringLiteral("Bram")}}, {});
  QQmlComponent editorComponent(&engine);
  editorComponent.setData("import Folvane\nFieldEditorView {}\n", QUrl());
  QObject* view = editorComponent.createWithInitialProperties(
      {{QStringLiteral("editor"), QVariant::fromValue<QObject*>(&editor)},
       {QStringLiteral("renderer"), QVariant::fromValue(state->property("pagesRenderer").value<QObject*>())},
       {QStringLiteral("parent"), QVariant::fromValue<QObject*>(window->contentItem())}});
  if (!view) {
    std::fprintf(stderr, "de veldeditor kon niet worden geladen: %s\n", qPrintable(editorComponent.errorString()));
    return 1;
  }
  QMetaObject::invokeMethod(view, "open");
  QQuickItem* pages = nullptr;
  spinUntil([&] {
    pages = findIn(window->contentItem(), QStringLiteral("fieldEditor-pages"));
    if (!pages) pages = window->findChild<QQuickItem*>(QStringLiteral("fieldEditor-pages"));
    return pages && pages->height() > 0;
  }, 10000);
  if (!pages) {
    std::fprintf(stderr, "de paginakolom van de veldeditor ontbreekt\n");
    return 1;
  }
  spinUntil([] { return false; }, 800);
  const Frames editorFrames = scrollThrough(window, pages);
  print("field editor page column", editorFrames);
  const double p95 = viewerFrames.at(0.95) > 0 ? editorFrames.at(0.95) / viewerFrames.at(0.95) : 0;
  const double mean = viewerFrames.mean() > 0 ? editorFrames.mean() / viewerFrames.mean() : 0;
  std::printf("editor / viewer, p95:  %6.2f (goal <= 1.2)\n", p95);
  std::printf("editor / viewer, mean: %6.2f (goal <= 1.2)\n", mean);
  delete view;
  delete window;
  return 0;
}
