// A page with 500 notes: from the comment layer's creation to its 500 markers
// built, less the layer's 250 ms start delay, against the core's listing of
// the page's comments alone (same run, same machine). Prints the medians of a
// few rounds. Goal: 1.5 times the listing.
//
// The delay is taken off as it really passed: the clock restarts when the
// layer's start timer fires. (On a loaded machine the timer fires well after
// its 250 ms; taking off the nominal delay counted that lateness as the
// layer's own time, ratios of 1.0 to 5 in runs a minute apart.) The time
// from page shown to the timer firing is printed beside it.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app_bench.h"
#include "bench_wait.h"
#include "pdf_objects.h"
#include "bridge/api/comments.h"
#include "bridge/api/pdf.h"
#include "bridge/core_lib.h"
#include "core/comments/comment_layer_model.h"
#include "core/document/pdf_document.h"
#include "core/edit_session/edit_session.h"

using namespace folvane::app;

namespace {

constexpr int kNotes = 500, kRounds = 15;

using folvane::bench::median;
using folvane::bench::openCopy;
using folvane::bench::waitForSignal;
using folvane::bench::wait;

// One A4 page holding `notes` sticky notes of 20 points in a grid.
QByteArray notesPage(int notes) {
  folvane::bench::PdfObjects pdf;
  std::string annots;
  for (int i = 0; i < notes; ++i) annots += std::to_string(5 + i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Annots [" + annots + "] >>");
  pdf.add("<< /Length 0 >>\nstream\n\nendstream");
  for (int i = 0; i < notes; ++i) {
    const int x = 20 + (i % 25) * 22, y = 800 - (i / 25) * 38;
    pdf.add("<< /Type /Annot /Subtype /Text /Rect [" + std::to_string(x) + " " + std::to_string(y) + " " +
            std::to_string(x + 20) + " " + std::to_string(y + 20) + "] /NM (n" + std::to_string(i) +
            ") /T (Anna) /M (D:20250101120000Z) /Contents (Notitie " + std::to_string(i) + ") >>");
  }
  return folvane::bench::toBytes(pdf.finish());
}

}  // namespace

int main(int argc, char** argv) {
  folvane::bench::useOffscreen();
  QGuiApplication app(argc, argv);
  if (!folvane::bench::startCore()) return 1;
  QTemporaryDir dir;
  const std::shared_ptr<PdfDocument> doc = openCopy(dir, QStringLiteral("notities.pdf"), notesPage(kNotes));
  if (!doc) return 1;

  std::vector<double> listing, layer, delay;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer t;
    t.start();
    auto listed = api::pdfListComments(doc->handle(), 0);
    if (!wait(listed) || listed.result().size() != kNotes) return 1;
    listing.push_back(t.nsecsElapsed() / 1e6);

    EditSession session(doc.get(), false);  // an empty comment cache, as for a page first shown
    CommentLayerModel model;
    model.setPageWidth(595 * 4.0 / 3);
    model.setPageHeight(842 * 4.0 / 3);
    model.setReadTool(true);
    auto* startTimer = model.findChild<QTimer*>();
    if (!startTimer) return 1;
    double waited = -1;
    QObject::connect(startTimer, &QTimer::timeout, &model, [&] {
      waited = t.nsecsElapsed() / 1e6;
      t.restart();
    });
    t.restart();
    model.setSession(&session);
    model.setPage(0);
    if (!waitForSignal(&model, &CommentLayerModel::markersChanged, [&] { return model.markerBoxes().size() == kNotes; }) ||
        waited < 0)
      return 1;
    layer.push_back(t.nsecsElapsed() / 1e6);
    delay.push_back(waited);
  }
  const double l = median(listing), m = median(layer);
  std::printf("comment listing of %d notes (id 27): %.1f ms\n", kNotes, l);
  std::printf("layer: page shown to %d markers, less the %d ms delay: %.1f ms (the delay took %.1f ms)\n", kNotes,
              CommentLayerModel::kStartDelayMs, m, median(delay));
  std::printf("ratio %.2f (goal <= 1.5)\n", m / l);
  doc->close();
  return 0;
}
