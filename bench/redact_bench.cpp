// Redaction: one mark on each page of a generated 100-page text document
// (60 lines a page), the page work and the rebuild run as the engine runs
// them, against qpdf rewriting the same document. Goal: ratio at most 30.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include "bench_calls.h"
#include "engine/document_table.h"
#include "engine/redaction_rebuild.h"
#include "fixtures/pdfium_in_process.h"
#include "fixtures/tool_run.h"
#include "redact/redact_job.h"

using namespace folvane;
using bench::Clock;
using bench::seconds_since;

namespace {

constexpr int kPages = 100;

constexpr const char* kProducer = R"PY(
import sys
from reportlab.pdfgen import canvas
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))
for page in range(100):
    t = c.beginText(50, 800)
    t.setFont("Helvetica", 10)
    t.setLeading(12.5)
    for line in range(60):
        t.textLine("Regel %d van pagina %d noemt klant Jansen en nog wat woorden erachter" % (line + 1, page + 1))
    c.drawText(t)
    c.showPage()
c.save()
)PY";

}  // namespace

int main() {
  const std::string dir = test::scratch_path("redact-bench");
  test::run_tool("mkdir -p '" + dir + "'");
  const std::string script = dir + "/make.py", pdf = dir + "/tekst.pdf";
  std::ofstream(script) << kProducer;
  if (test::run_tool("/usr/bin/python3 '" + script + "' '" + pdf + "'").status != 0) {
    std::fprintf(stderr, "reportlab could not make the document\n");
    return 1;
  }
  double qpdf_best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto t = Clock::now();
    test::run_tool("qpdf '" + pdf + "' '" + dir + "/qpdf.pdf'");
    qpdf_best = std::min(qpdf_best, seconds_since(t));
  }

  const pdfium::Pdfium& api = test::pdfium_api();
  std::lock_guard lock(pdfium::pdfium_mutex());
  api.FPDF_InitLibrary();
  engine::DocumentTable table;
  auto doc = engine::load_document(api, test::read_file(pdf), std::nullopt);
  if (!doc) {
    std::fprintf(stderr, "%s\n", doc.error().message().c_str());
    return 1;
  }
  const bridge::u32 handle = table.allocate_handle();
  table.put(handle, std::move(doc.value()));
  // The word "Jansen" of the first line of every page.
  std::vector<bridge::PdfRedaction> marks;
  for (bridge::u32 p = 0; p < kPages; ++p) {
    marks.push_back({p, bridge::PdfNormRect{200.f / 595, 1 - 812.f / 842, 40.f / 595, 16.f / 842}});
  }
  const auto t_pages = Clock::now();
  auto words = redact::redact_job(api, table.find(handle), handle, redact::group_by_page(marks));
  const double pages_seconds = seconds_since(t_pages);
  if (!words) {
    std::fprintf(stderr, "%s\n", words.error().message().c_str());
    return 1;
  }
  const auto t_rebuild = Clock::now();
  auto rebuilt = engine::rebuild_after_redaction(api, table, handle, words.value());
  const double rebuild_seconds = seconds_since(t_rebuild);
  if (!rebuilt) {
    std::fprintf(stderr, "%s\n", rebuilt.error().message().c_str());
    return 1;
  }
  const double total = pages_seconds + rebuild_seconds;
  std::printf("redaction (id 39), %d pages with one mark each: %.3f s (%.1f ms per page), %zu words\n", kPages, total,
              1000 * total / kPages, words->size());
  std::printf("  page work %.3f s, rebuild %.3f s (%.0f %% of the whole)\n", pages_seconds, rebuild_seconds,
              100 * rebuild_seconds / total);
  std::printf("qpdf rewriting the document: %.3f s\n", qpdf_best);
  std::printf("ratio %.1f (goal at most 30)\n", total / qpdf_best);
  table.clear();
  test::run_tool("rm -rf '" + test::scratch_dir() + "'");
  return 0;
}
