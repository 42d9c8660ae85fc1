// A page with 500 notes: from the comment layer's creation to its 500 markers
// built, less the layer's 250 ms start delay, against the core's listing of
// the page's comments alone (same run, same machine). Prints the medians of a
// few rounds. Goal: 1.5 times the listing.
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

#include "bench_wait.h"
#include "bridge/api/comments.h"
#include "bridge/api/pdf.h"
#include "bridge/core_lib.h"
#include "core/comments/comment_layer_model.h"
#include "core/document/pdf_document.h"
#include "core/edit_session/edit_session.h"

using namespace folvane::app;

namespace {

constexpr int kNotes = 500, kRounds = 5;

using folvane::bench::wait;

// One A4 page holding `notes` sticky notes of 20 points in a grid.
QByteArray notesPage(int notes) {
  std::string pdf = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  const auto object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  std::string annots;
  for (int i = 0; i < notes; ++i) annots += std::to_string(5 + i) + " 0 R ";
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Annots [" + annots + "] >>");
  object("<< /Length 0 >>\nstream\n\nendstream");
  for (int i = 0; i < notes; ++i) {
    const int x = 20 + (i % 25) * 22, y = 800 - (i / 25) * 38;
    object("<< /Type /Annot /Subtype /Text /Rect [" + std::to_string(x) + " " + std::to_string(y) + " " +
           std::to_string(x + 20) + " " + std::to_string(y + 20) + "] /NM (n" + std::to_string(i) +
           ") /T (Anna) /M (D:20250101120000Z) /Contents (Notitie " + std::to_string(i) + ") >>");
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f\r\n";
  char entry[24];
  for (std::size_t offset : offsets) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return QByteArray(pdf.data(), static_cast<qsizetype>(pdf.size()));
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs the event loop until `done` or 60 s.
bool spin(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  qputenv(kCoreDirVariable, FOLVANE_DIST_DIR);
  if (!wait(CoreLib::instance().init()) || !wait(api::pdfInit())) return 1;
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("notities.pdf")));
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(notesPage(kNotes));
  file.close();
  auto opened = PdfDocument::openFile(file.fileName());
  if (!wait(opened)) return 1;
  const std::shared_ptr<PdfDocument> doc = opened.result();

  std::vector<double> listing, layer;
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
    t.restart();
    model.setSession(&session);
    model.setPage(0);
    if (!spin([&] { return model.markerBoxes().size() == kNotes; })) return 1;
    layer.push_back(t.nsecsElapsed() / 1e6 - CommentLayerModel::kStartDelayMs);
  }
  const double l = median(listing), m = median(layer);
  std::printf("comment listing of %d notes (id 27): %.1f ms\n", kNotes, l);
  std::printf("layer: page shown to %d markers, less the %d ms delay: %.1f ms\n", kNotes,
              CommentLayerModel::kStartDelayMs, m);
  std::printf("ratio %.2f (goal <= 1.5)\n", m / l);
  doc->close();
  return 0;
}
