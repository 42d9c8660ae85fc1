// Ctrl+S in the viewer, from the key to the "Opgeslagen in …" notice, on
// generated 10 MB and 100 MB documents with five placements, against
// pdfSaveLocked of the same document (a second copy, same run). Prints the
// median of a few rounds. Goal: 1.2 times the bare save.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app_bench.h"
#include "bench_wait.h"
#include "bridge/api/lock.h"
#include "bridge/api/pdf.h"
#include "bridge/core_lib.h"
#include "core/edit_session/edit_session.h"
#include "core/edit_session/text_placement.h"
#include "core/viewer/viewer_state.h"
#include "generated_pdf.h"

namespace folvane::app {
// Puts placements in a session as the viewer's placing does.
struct EditSessionProbe {
  static QList<PlacementPtr>& placements(EditSession& s) { return s.placements_; }
};
}  // namespace folvane::app

using namespace folvane::app;
using folvane::bench::median;
using folvane::bench::openCopy;
using folvane::bench::wait;

namespace {

constexpr int kRounds = 3;

QList<PlacementPtr> fivePlacements() {
  QList<PlacementPtr> items;
  for (int i = 0; i < 3; ++i) {
    items.append(std::make_shared<TextPlacement>(0, QRectF(0.1, 0.1 + 0.1 * i, 0.4, 0.05),
                                                 QStringLiteral("Gezien en akkoord %1").arg(i), 11,
                                                 QColor(Qt::black), false, false, TextFont::helvetica()));
  }
  for (int i = 0; i < 2; ++i) {
    items.append(std::make_shared<InkPlacement>(0, QRectF(0.6, 0.1 + 0.1 * i, 0.03, 0.02), builtinCheck()));
  }
  return items;
}

// Ctrl+S to notice, in ms; negative on failure.
double viewerSave(PdfDocument& doc) {
  ViewerState viewer;
  ViewerDocumentLink link;
  link.pages = pageSizesFrom(doc.pageSizes());
  link.name = doc.name();
  viewer.setDocument(std::move(link), false, &doc);
  EditSessionProbe::placements(*viewer.session()).append(fivePlacements());
  QString notice;
  QEventLoop loop;
  QObject::connect(&viewer, &ViewerState::notice, &loop, [&](const QString& text) {
    notice = text;
    loop.quit();
  });
  QElapsedTimer timer;
  timer.start();
  viewer.flows()->save();
  loop.exec();
  const double ms = timer.nsecsElapsed() / 1e6;
  if (!notice.startsWith(QStringLiteral("Opgeslagen in "))) {
    std::fprintf(stderr, "notice: %s\n", qPrintable(notice));
    return -1;
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  folvane::bench::useOffscreen();
  QGuiApplication app(argc, argv);
  if (!folvane::bench::startCore()) return 1;
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  for (int megabytes : {10, 100}) {
    const folvane::bridge::Bytes generated = folvane::bench::generated_pdf(megabytes);
    const QByteArray source(reinterpret_cast<const char*>(generated.data()), static_cast<qsizetype>(generated.size()));
    std::vector<double> viewerTimes, bareTimes;
    for (int round = 0; round < kRounds; ++round) {
      auto viaViewer = openCopy(dir, QStringLiteral("viewer-%1.pdf").arg(round), source);
      auto bare = openCopy(dir, QStringLiteral("bare-%1.pdf").arg(round), source);
      if (!viaViewer || !bare) return 1;
      const double ms = viewerSave(*viaViewer);
      if (ms < 0) return 1;
      viewerTimes.push_back(ms);
      QElapsedTimer timer;
      timer.start();
      if (!wait(api::pdfSaveLocked(bare->handle(), bare->path(), PdfLock::none))) return 1;
      bareTimes.push_back(timer.nsecsElapsed() / 1e6);
      bare->close();
      QFile::remove(viaViewer->path());
      QFile::remove(bare->path());
    }
    const double viewer = median(viewerTimes), direct = median(bareTimes);
    std::printf("%3d MB, 5 placements, median of %d rounds\n", megabytes, kRounds);
    std::printf("  pdfSaveLocked:             %8.1f ms\n", direct);
    std::printf("  Ctrl+S to notice:          %8.1f ms  ratio %.2f (goal 1.2)\n", viewer, viewer / direct);
  }
  return 0;
}
