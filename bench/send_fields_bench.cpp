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
#include <vector>

#include "app/window_bench.h"
#include "core/signing/field_editor_state.h"

using namespace folvane::bench;

namespace {

// `pages` A4 pages, each with a heading, lines of text and a shape.
void writeDocument(const QString& path, int pages) {
  writeA4Pdf(path, pages, [](QPainter& p, int i) {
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
  });
}

// Scrolls `column` from top to bottom, half its height per drawn frame.
std::vector<double> scrollThrough(QQuickWindow* window, QQuickItem* column) {
  column->setProperty("contentY", 0.0);
  settle(500);
  return scrollFrameTimes(window, column, column->height() / 2);
}

void print(const char* title, const std::vector<double>& ms) {
  std::printf("%s\n", title);
  std::printf("  frames:          %8zu\n", ms.size());
  std::printf("  frame time p50:  %8.2f ms\n", percentile(ms, 0.5));
  std::printf("  frame time p95:  %8.2f ms\n", percentile(ms, 0.95));
  std::printf("  frame time mean: %8.2f ms\n", mean(ms));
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

  QQmlEngine engine;
  QQuickWindow* window = openProgramWindow(engine, {pdfPath});
  if (!window) return 1;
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
  settle(800);
  std::printf("%d pages, window %d x %d\n", pageCount, window->width(), window->height());
  const std::vector<double> viewerFrames = scrollThrough(window, column);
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
  settle(800);
  const std::vector<double> editorFrames = scrollThrough(window, pages);
  print("field editor page column", editorFrames);
  const double p95 = percentile(viewerFrames, 0.95) > 0
                         ? percentile(editorFrames, 0.95) / percentile(viewerFrames, 0.95)
                         : 0;
  const double means = mean(viewerFrames) > 0 ? mean(editorFrames) / mean(viewerFrames) : 0;
  std::printf("editor / viewer, p95:  %6.2f (goal <= 1.2)\n", p95);
  std::printf("editor / viewer, mean: %6.2f (goal <= 1.2)\n", means);
  delete view;
  delete window;
  return 0;
}
