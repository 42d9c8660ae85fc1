// Searching and marking on a generated 1000-page document, through the
// models the screens use, against the bare bridge calls in the same run:
// 1. a fresh document search from page 0 for a word that stands only on page
//    700, until its hit is current (the debounce left out), against
//    pdfSearchPage called directly for pages 0 to 700 (goal 1.2);
// 2. the search-and-mark dialog's search and "Alle 1000 markeren" for a word
//    on every page, until the session holds the 1000 marks, against the
//    pdfFindText call alone (goal 1.5).
// Prints the median of a few rounds. Drawing the screens is not measured.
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
#include "report_pages.h"
#include "bridge/api/pdf.h"
#include "bridge/api/redact.h"
#include "bridge/api/search.h"
#include "bridge/core_lib.h"
#include "core/document/pdf_document.h"
#include "core/document_search/document_search.h"
#include "core/edit_session/edit_session.h"
#include "core/redaction/redact_search_state.h"

using namespace folvane::app;
using folvane::bench::median;
using folvane::bench::openCopy;
using folvane::bench::spin;
using folvane::bench::wait;

namespace {

constexpr int kPages = 1000, kTarget = 700, kRounds = 3;

}  // namespace

int main(int argc, char** argv) {
  folvane::bench::useOffscreen();
  QGuiApplication app(argc, argv);
  if (!folvane::bench::startCore()) return 1;
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  const std::shared_ptr<PdfDocument> doc =
      openCopy(dir, QStringLiteral("verslag.pdf"), folvane::bench::toBytes(folvane::bench::reportPages(kPages, kTarget)));
  if (!doc) return 1;
  std::printf("a %d-page document, median of %d rounds\n", kPages, kRounds);

  std::vector<double> model, direct;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer t;
    t.start();
    for (int page = 0; page <= kTarget; ++page) {
      if (!wait(api::pdfSearchPage(doc->handle(), quint32(page), QStringLiteral("Zwaluw"), false))) return 1;
    }
    direct.push_back(t.nsecsElapsed() / 1e6);

    auto search = DocumentSearch::forDocument(doc->handle(), kPages);
    search->setCurrentPage([] { return 0; });
    bool revealed = false;
    search->setOnReveal([&](const SearchMatch&) { revealed = true; });
    t.restart();
    search->setQuery(QStringLiteral("Zwaluw"), true);
    if (!spin([&] { return revealed; })) return 1;
    model.push_back(t.nsecsElapsed() / 1e6);
    search->dispose();
    spin([&] { return true; });
  }
  std::printf("pdfSearchPage for pages 0-%d:           %8.1f ms\n", kTarget, median(direct));
  std::printf("DocumentSearch to the hit on page %d:  %8.1f ms  ratio %.2f (goal 1.2)\n", kTarget, median(model),
              median(model) / median(direct));

  std::vector<double> marking, finding;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer t;
    t.start();
    if (!wait(api::pdfFindText(doc->handle(), QStringLiteral("Kenmerk"), false))) return 1;
    finding.push_back(t.nsecsElapsed() / 1e6);

    EditSession session(doc.get(), false);
    RedactSearchState dialog;
    dialog.setSession(&session);
    dialog.setQuery(QStringLiteral("Kenmerk"));
    t.restart();
    dialog.search();
    if (!spin([&] { return !dialog.searching(); })) return 1;
    if (dialog.markAll() != kPages || session.redactionCount() != kPages) {
      std::fprintf(stderr, "expected %d marks, got %d\n", kPages, session.redactionCount());
      return 1;
    }
    marking.push_back(t.nsecsElapsed() / 1e6);
    session.dispose();
  }
  std::printf("pdfFindText alone:                      %8.1f ms\n", median(finding));
  std::printf("search and \"Alle %d markeren\":         %8.1f ms  ratio %.2f (goal 1.5)\n", kPages, median(marking),
              median(marking) / median(finding));
  doc->close();
  return 0;
}
