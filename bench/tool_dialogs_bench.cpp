// The document tool dialogs on generated 200-page documents: merging five of
// them through PdfDocument.merge and pdfSaveBytes against
// `qpdf --empty --pages … --` on the same files (goal: at most 1.5), and the
// page order dialog filling its first screen of thumbnails against pdftoppm
// of those pages at the same pixel width (goal: at most 0.5). Prints its
// figures; needs gs, qpdf and pdftoppm.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <memory>

#include "bench_wait.h"
#include "bridge/api/edit.h"
#include "bridge/api/pdf.h"
#include "bridge/core_exports.h"
#include "bridge/core_lib.h"
#include "core/document/pdf_document.h"
#include "core/document/page_renderer.h"
#include "core/document/render_size.h"
#include "core/pages/reorder_pages_state.h"

using namespace folvane::app;
using folvane::bench::wait;

namespace {

constexpr int kPages = 200;

double seconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e9; }

double runTimed(const QString& program, const QStringList& arguments) {
  QElapsedTimer timer;
  timer.start();
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(-1);
  if (process.exitCode() != 0) std::fprintf(stderr, "%s failed\n", qPrintable(program));
  return seconds(timer);
}

// A4 pages of text and a few shapes, written by Ghostscript.
bool writePdf(const QString& path, int pages, int seed) {
  QByteArray ps = "%!PS\n<< /PageSize [595 842] >> setpagedevice\n";
  for (int page = 0; page < pages; ++page) {
    ps += "/Helvetica findfont 10 scalefont setfont\n";
    for (int line = 0; line < 40; ++line) {
      ps += QByteArray::number(0.1 + 0.02 * ((page + seed) % 20)) + " setgray\n";
      ps += "40 " + QByteArray::number(800 - line * 18) + " moveto (Document " + QByteArray::number(seed) +
            " pagina " + QByteArray::number(page + 1) + " regel " + QByteArray::number(line + 1) +
            " met wat tekst om te lezen en te tekenen) show\n";
    }
    ps += "0.8 0.3 0.2 setrgbcolor 400 60 120 80 rectfill showpage\n";
  }
  QFile source(path + ".ps");
  if (!source.open(QIODevice::WriteOnly)) return false;
  source.write(ps);
  source.close();
  QProcess gs;
  gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sOutputFile=" + path,
                  source.fileName()});
  gs.waitForFinished(-1);
  source.remove();
  return gs.exitCode() == 0;
}

QQuickItem* findItem(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = findItem(child, name)) return found;
  return nullptr;
}

double mergeRatio(const QTemporaryDir& dir) {
  QStringList paths;
  for (int i = 0; i < 5; ++i) {
    const QString path = dir.filePath(QStringLiteral("bron%1.pdf").arg(i));
    if (!writePdf(path, kPages, i)) return -1;
    paths << path;
  }
  double ours = 1e9;
  double theirs = 1e9;
  for (int round = 0; round < 3; ++round) {
    QElapsedTimer timer;
    timer.start();
    QList<std::shared_ptr<PdfDocument>> docs;
    QList<quint32> handles;
    for (const QString& path : paths) {
      auto opening = PdfDocument::openFile(path);
      if (!wait(opening)) return -1;
      docs << opening.result();
      handles << opening.result()->handle();
    }
    auto merging = PdfDocument::merge(handles, QStringLiteral("bron0 (samengevoegd).pdf"));
    if (!wait(merging)) return -1;
    auto bytes = api::pdfSaveBytes(merging.result()->handle());
    if (!wait(bytes)) return -1;
    ours = std::min(ours, seconds(timer));
    const int pages = merging.result()->pageCount();
    merging.result()->close();
    for (const auto& doc : docs) doc->close();

    QStringList args{"--empty", "--pages"};
    args << paths << "--" << dir.filePath("qpdf.pdf");
    theirs = std::min(theirs, runTimed("qpdf", args));
    if (round == 0) std::printf("merge: %d pages, %lld bytes\n", pages, static_cast<long long>(bytes.result().size()));
  }
  std::printf("merge five %d-page documents and save: ours %.3f s, qpdf %.3f s, ratio %.2f (goal <= 1.5)\n", kPages,
              ours, theirs, ours / theirs);
  return ours / theirs;
}

double reorderRatio(const QTemporaryDir& dir) {
  const QString path = dir.filePath("orde.pdf");
  if (!writePdf(path, kPages, 9)) return -1;
  auto opening = PdfDocument::openFile(path);
  if (!wait(opening)) return -1;
  std::shared_ptr<PdfDocument> doc = opening.result();

  QQuickStyle::setStyle(QStringLiteral("Material"));
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Folvane\nWindow { width: 1200; height: 900; visible: true\n"
                    "Item { objectName: \"host\"; anchors.fill: parent } }",
                    QUrl());
  std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
  if (!window) {
    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    return -1;
  }
  QQuickItem* host = findItem(window->contentItem(), QStringLiteral("host"));
  QElapsedTimer timer;
  timer.start();
  auto order = showReorderPagesDialog(host, doc.get(), 0);
  QQuickItem* grid = nullptr;
  int firstScreen = 0;
  int pixelWidth = 0;
  QElapsedTimer limit;
  limit.start();
  while (limit.elapsed() < 120000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!grid) grid = findItem(window->contentItem(), QStringLiteral("reorder-grid"));
    if (!grid || grid->width() <= 0) continue;
    const int columns = grid->property("columns").toInt();
    const double rowPitch = grid->property("rowPitch").toDouble();
    firstScreen = std::min(kPages, columns * static_cast<int>(std::ceil(grid->height() / rowPitch)));
    pixelWidth = roundRenderWidth((grid->property("slot").toDouble() - 24) * window->devicePixelRatio());
    // The pictures as the dialog's own renderer holds them.
    QObject* dialog = window->contentItem()->findChild<QObject*>(QStringLiteral("reorderPagesDialog"));
    auto* renderer = dialog ? qobject_cast<PageRenderer*>(dialog->property("renderer").value<QObject*>()) : nullptr;
    bool all = renderer != nullptr;
    for (int page = 0; page < firstScreen && all; ++page) all = renderer->isCurrent(page);
    if (all && firstScreen > 0) break;
  }
  const double ours = seconds(timer);
  QMetaObject::invokeMethod(findItem(window->contentItem(), QStringLiteral("reorder-cancel")), "clicked");
  const double theirs =
      runTimed("pdftoppm", {"-f", "1", "-l", QString::number(firstScreen), "-scale-to-x", QString::number(pixelWidth),
                            "-scale-to-y", "-1", "-png", path, dir.filePath("ppm")});
  std::printf("page order dialog, first screen of %d thumbnails at %d px: ours %.3f s, pdftoppm %.3f s, "
              "ratio %.2f (goal <= 0.5)\n",
              firstScreen, pixelWidth, ours, theirs, ours / theirs);
  window.reset();
  doc->close();
  return ours / theirs;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  qputenv(kCoreDirVariable, FOLVANE_DIST_DIR);
  if (!wait(CoreLib::instance().init()) || !wait(api::pdfInit())) return 1;
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  const double merge = mergeRatio(dir);
  const double reorder = reorderRatio(dir);
  return merge < 0 || reorder < 0 ? 1 : 0;
}
