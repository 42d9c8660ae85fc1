// Ctrl+S in the viewer, from the key to the "Opgeslagen in …" notice, on
// generated 10 MB and 100 MB documents with five placements, against the
// core doing the same work on a second copy in the same run: the same five
// items written by the same core calls, then pdfSaveLocked. The first text
// written in a process and the first change to a document (the core reads
// every object of it then) cost the same on both sides; a warm-up round is
// left out, the two sides take turns going first and each starts with the
// file data written before it on disk (sync). Also printed: the bare
// pdfSaveLocked of an unchanged copy, for scale. Prints the median of the
// rounds. Goal: 1.2 times the core doing the same work.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <unistd.h>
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

constexpr int kRounds = 6;  // even: each side goes first as often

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

// The same items written by the core and the document saved, in ms;
// negative on failure.
double coreSave(PdfDocument& doc) {
  QElapsedTimer timer;
  timer.start();
  for (const PlacementPtr& item : fivePlacements()) {
    if (!wait(EditSession::writePlacement(doc.handle(), item))) return -1;
  }
  if (!wait(api::pdfSaveLocked(doc.handle(), doc.path(), PdfLock::none))) return -1;
  return timer.nsecsElapsed() / 1e6;
}

double bareSave(PdfDocument& doc) {
  QElapsedTimer timer;
  timer.start();
  if (!wait(api::pdfSaveLocked(doc.handle(), doc.path(), PdfLock::none))) return -1;
  return timer.nsecsElapsed() / 1e6;
}

struct Times {
  std::vector<double> viewer, core, bare;
};

// One round on fresh copies; false on failure.
bool round(const QTemporaryDir& dir, const QByteArray& source, int number, Times* times) {
  auto viaViewer = openCopy(dir, QStringLiteral("viewer-%1.pdf").arg(number), source);
  auto viaCore = openCopy(dir, QStringLiteral("core-%1.pdf").arg(number), source);
  auto bare = openCopy(dir, QStringLiteral("bare-%1.pdf").arg(number), source);
  if (!viaViewer || !viaCore || !bare) return false;
  // Each side starts with no file data of the others waiting to be written.
  double viewerMs = 0, coreMs = 0;
  if (number % 2 == 0) {
    ::sync();
    viewerMs = viewerSave(*viaViewer);
    ::sync();
    coreMs = coreSave(*viaCore);
  } else {
    ::sync();
    coreMs = coreSave(*viaCore);
    ::sync();
    viewerMs = viewerSave(*viaViewer);
  }
  ::sync();
  const double bareMs = bareSave(*bare);
  for (const auto& doc : {viaViewer, viaCore, bare}) {
    doc->close();
    QFile::remove(doc->path());
  }
  if (viewerMs < 0 || coreMs < 0 || bareMs < 0) return false;
  if (times) {
    times->viewer.push_back(viewerMs);
    times->core.push_back(coreMs);
    times->bare.push_back(bareMs);
  }
  return true;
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
    Times times;
    if (!round(dir, source, -1, nullptr)) return 1;  // warm-up
    for (int number = 0; number < kRounds; ++number) {
      if (!round(dir, source, number, &times)) return 1;
    }
    const double viewer = median(times.viewer), core = median(times.core), bare = median(times.bare);
    std::printf("%3d MB, 5 placements, median of %d rounds\n", megabytes, kRounds);
    std::printf("  pdfSaveLocked, unchanged copy:      %8.1f ms\n", bare);
    std::printf("  five items + pdfSaveLocked (core):  %8.1f ms\n", core);
    std::printf("  Ctrl+S to notice:                   %8.1f ms  ratio %.2f (goal 1.2)\n", viewer, viewer / core);
  }
  return 0;
}
