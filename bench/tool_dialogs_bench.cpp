// The document tool dialogs on generated 200-page documents: merging five of
// them through PdfDocument.merge and pdfSaveBytes against
// `qpdf --empty --pages … --` on the same files (goal: at most 1.5), and the
// page order dialog filling its first screen of thumbnails against pdftoppm
// of those pages at the same pixel width (goal: at most 0.5). Prints its
// figures; needs gs, qpdf and pdftoppm. "merge" or "reorder" as the argument
// runs that part alone; "reorder FILE.png" also saves the first screen as
// drawn, to look at.
//
// The page order dialog is opened as the user opens it: the program's own
// window shows the document on its first page, and Ctrl+R starts the clock.
// The program sets up its core itself, so that part runs in a process of its
// own. The clock stops when the frame showing the last picture of the first
// screen has been drawn. The bench waits in a sleeping event loop, as the
// program does (a busy loop takes a core from the render threads). It also
// prints where the time went: the dialog made, the first and last picture,
// and the frames drawn meanwhile (offscreen the window draws on the GUI
// thread).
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
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/window_bench.h"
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

double reorderRatio(const QTemporaryDir& dir, const QString& picture) {
  const QString path = dir.filePath("orde.pdf");
  if (!writePdf(path, kPages, 9)) return -1;

  QQuickStyle::setStyle(QStringLiteral("Material"));
  QQmlEngine engine;
  QQuickWindow* window = folvane::bench::openOnFirstPage(engine, {path});
  if (!window) return -1;
  QQuickItem* host = window->contentItem();
  QElapsedTimer timer;
  timer.start();
  folvane::bench::sendKey(window, Qt::Key_R, Qt::ControlModifier);
  QObject* dialog = host->findChild<QObject*>(QStringLiteral("reorderPagesDialog"));
  if (!dialog) {
    QEventLoop opening;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &opening, [&] {
      dialog = host->findChild<QObject*>(QStringLiteral("reorderPagesDialog"));
      if (dialog || timer.elapsed() > 30000) opening.quit();
    });
    poll.start(1);
    opening.exec();
  }
  const double made = seconds(timer);
  // The pictures as the dialog's own renderer holds them.
  auto* renderer = dialog ? qobject_cast<PageRenderer*>(dialog->property("renderer").value<QObject*>()) : nullptr;
  QQuickItem* grid = folvane::bench::findIn(host, QStringLiteral("reorder-grid"));
  if (!renderer || !grid) {
    std::fprintf(stderr, "no page order dialog\n");
    return -1;
  }
  int firstScreen = 0;
  int pixelWidth = 0;
  const auto firstScreenShown = [&] {
    if (grid->width() <= 0) return false;
    const int columns = grid->property("columns").toInt();
    const double rowPitch = grid->property("rowPitch").toDouble();
    firstScreen = std::min(kPages, columns * static_cast<int>(std::ceil(grid->height() / rowPitch)));
    pixelWidth = roundRenderWidth((grid->property("slot").toDouble() - 24) * window->devicePixelRatio());
    bool all = firstScreen > 0;
    for (int page = 0; page < firstScreen && all; ++page) all = renderer->isCurrent(page);
    return all;
  };
  std::vector<double> pictures;
  int frames = 0;
  double inFrames = 0;
  std::atomic<double> frameStart{-1};  // set on the render thread when there is one
  QEventLoop loop;
  QObject::connect(renderer, &PageRenderer::pageStored, &loop, [&] {
    pictures.push_back(seconds(timer));
    if (firstScreenShown()) loop.quit();
  });
  QObject::connect(window, &QQuickWindow::beforeSynchronizing, &loop, [&] { frameStart = seconds(timer); },
                   Qt::DirectConnection);
  QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
    if (const double start = frameStart.exchange(-1); start >= 0) {
      ++frames;
      inFrames += seconds(timer) - start;
    }
    if (firstScreenShown()) loop.quit();
  });
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);
  if (!firstScreenShown()) loop.exec();
  const double stored = seconds(timer);
  // The clock stops when the frame that shows the last picture is drawn.
  {
    window->update();
    QEventLoop drawn;
    QObject::connect(window, &QQuickWindow::frameSwapped, &drawn, &QEventLoop::quit);
    QTimer::singleShot(30000, &drawn, &QEventLoop::quit);
    drawn.exec();
  }
  const double ours = seconds(timer);
  if (!picture.isEmpty()) {
    // Once the dialog has settled (its opening animation ended): the whole
    // window, and the first card four times as large.
    QEventLoop settled;
    QTimer::singleShot(600, &settled, &QEventLoop::quit);
    settled.exec();
    const QImage shot = window->grabWindow();
    QQuickItem* card = folvane::bench::findIn(host, QStringLiteral("reorder-card-0"));
    const QRectF around = card ? card->mapRectToScene(QRectF(-20, -20, card->width() + 40, card->height() + 40)) : QRectF();
    const QRect pixels = QRectF(around.topLeft() * window->devicePixelRatio(), around.size() * window->devicePixelRatio())
                             .toAlignedRect();
    const QImage zoom = shot.copy(pixels).scaled(pixels.size() * 4);
    if (!shot.save(picture) || !zoom.save(QString(picture).replace(".png", "-card.png")))
      std::fprintf(stderr, "could not save the pictures\n");
  }
  QMetaObject::invokeMethod(folvane::bench::findIn(host, QStringLiteral("reorder-cancel")), "clicked");
  // pdftoppm's time varies from run to run: the median of five.
  std::vector<double> runs;
  for (int run = 0; run < 5; ++run) {
    runs.push_back(runTimed("pdftoppm", {"-f", "1", "-l", QString::number(firstScreen), "-scale-to-x",
                                         QString::number(pixelWidth), "-scale-to-y", "-1", "-png", path,
                                         dir.filePath("ppm")}));
  }
  std::sort(runs.begin(), runs.end());
  const double theirs = runs[runs.size() / 2];
  std::printf("page order dialog, first screen of %d thumbnails at %d px: ours %.3f s, pdftoppm %.3f s, "
              "ratio %.2f (goal <= 0.5)\n",
              firstScreen, pixelWidth, ours, theirs, ours / theirs);
  std::printf("  dialog made in %.3f s; pictures: first at %.3f s, first screen stored at %.3f s (%zu stored), "
              "drawn at %.3f s; %d frames drawn meanwhile, %.3f s in all\n",
              made, pictures.empty() ? -1.0 : pictures.front(), stored, pictures.size(), ours, frames, inFrames);
  return ours / theirs;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  qputenv(kCoreDirVariable, FOLVANE_DIST_DIR);
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (only == "reorder") return reorderRatio(dir, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString()) < 0 ? 1 : 0;
  if (!wait(CoreLib::instance().init()) || !wait(api::pdfInit())) return 1;
  const double merge = mergeRatio(dir);
  if (!only.isEmpty()) return merge < 0 ? 1 : 0;
  // The page order dialog in the program's window, which sets up its own core.
  QProcess reorder;
  reorder.setProcessChannelMode(QProcess::ForwardedChannels);
  reorder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("reorder")});
  reorder.waitForFinished(-1);
  return merge < 0 || reorder.exitCode() != 0 ? 1 : 0;
}
