// Redaction: one mark on each page of a generated 100-page text document
// (60 lines a page), the scratch copy, the page work and the rebuild run as
// the engine runs them, against qpdf rewriting the same document. Goal:
// ratio at most 1.5 (printed too: the ratio to qpdf's rewrite plus
// pdftotext reading the text of every page, for a sense of what reading
// and rewriting content costs). Also the time for one mark over a page
// whose content is 200,000 "(x) Tj" objects drawn on one spot (a 6 KB
// file), and for one mark over 5,000 short strokes (goal: under 5 s), and for one mark on the
// first page of a 20,000-page document against qpdf rewriting that document
// (the cost of a mark should not grow with the pages beyond reading them).
// The page figure is the best of three runs, as qpdf's is. qpdf's figure
// is the command a user would run, so it holds the system's cost of
// starting it and of its file calls; the same rewrite by qpdf's library in
// this process, from memory to memory, is printed beside it, with the
// ratio to that. Printed beside them: the time PDFium alone takes to parse the 100 pages, and to read
// their text. With "--pages"
// only the page redaction runs, twenty times over (for a profiler).
#include <unistd.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include "bench_calls.h"
#include "engine/document_table.h"
#include "fixtures/pdfium_in_process.h"
#include "fixtures/tool_run.h"
#include "redact/redact_document.h"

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

constexpr const char* kManyObjects = R"PY(
import sys, zlib
content = b"BT /F1 12 Tf 100 700 Td " + b"0 0 Td (x) Tj " * 200000 + b"ET"
data = zlib.compress(content, 9)
objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data + b"\nendstream"]
out, offsets = b"%PDF-1.7\n", []
for i, o in enumerate(objs, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % i + o + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 6\n0000000000 65535 f \n" + b"".join(b"%010d 00000 n \n" % o for o in offsets)
out += b"trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % xref
open(sys.argv[1], "wb").write(out)
)PY";

constexpr const char* kStrokes = R"PY(
import sys, random
from reportlab.pdfgen import canvas
random.seed(7)
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))
c.drawString(72, 800, "Paths page")
for i in range(5000):
    x, y = 60 + random.random() * 170, 718 + random.random() * 40
    c.line(x, y, x + 3, y + 2)
c.save()
)PY";


// A document of many pages that share one content stream and font.
constexpr const char* kManyPages = R"PY(
import sys, zlib
n = int(sys.argv[2])
content = zlib.compress(b"BT /F1 12 Tf 72 700 Td (Klant Jansen betaalt) Tj ET", 9)
objs = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
        3: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        4: b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(content) + content + b"\nendstream"}
kids = []
for i in range(n):
    num = 5 + i
    kids.append(b"%d 0 R" % num)
    objs[num] = b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> /Contents 4 0 R >>"
objs[2] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % n
out, offsets = bytearray(b"%PDF-1.7\n"), {}
for num in sorted(objs):
    offsets[num] = len(out)
    out += b"%d 0 obj\n" % num + objs[num] + b"\nendobj\n"
size = max(objs) + 1
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % size + b"".join(b"%010d 00000 n \n" % offsets[k] for k in range(1, size))
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
open(sys.argv[1], "wb").write(out)
)PY";

// Seconds for one mark over the page the script makes, or a negative number.
double one_mark_seconds(const pdfium::Pdfium& api, engine::DocumentTable& table, const std::string& dir,
                        const char* producer, const bridge::PdfNormRect& mark, const std::string& args = "") {
  const std::string script = dir + "/page.py", pdf = dir + "/page.pdf";
  std::ofstream(script) << producer;
  if (test::run_tool("/usr/bin/python3 '" + script + "' '" + pdf + "' " + args).status != 0) return -1;
  auto doc = engine::load_document(api, test::read_file(pdf), std::nullopt);
  if (!doc) return -1;
  const bridge::u32 handle = table.allocate_handle();
  table.put(handle, std::move(doc.value()));
  const std::vector<bridge::PdfRedaction> marks = {{0, mark}};
  const auto t = Clock::now();
  std::size_t attachments_gone = 0;
  auto rebuilt =
      redact::redact_document(api, *table.find(handle), handle, redact::group_by_page(marks), attachments_gone);
  const double seconds = seconds_since(t);
  if (!rebuilt) {
    std::fprintf(stderr, "%s\n", rebuilt.error().message().c_str());
    return -1;
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const bool pages_only = argc > 1 && std::string(argv[1]) == "--pages";
  const std::string dir = test::scratch_path("redact-bench");
  test::run_tool("mkdir -p '" + dir + "'");
  const std::string script = dir + "/make.py", pdf = dir + "/tekst.pdf";
  std::ofstream(script) << kProducer;
  if (test::run_tool("/usr/bin/python3 '" + script + "' '" + pdf + "'").status != 0) {
    std::fprintf(stderr, "reportlab could not make the document\n");
    return 1;
  }
  double qpdf_best = 1e9, text_best = 1e9;
  for (int i = 0; i < 3; ++i) {
    auto t = Clock::now();
    test::run_tool("qpdf '" + pdf + "' '" + dir + "/qpdf.pdf'");
    qpdf_best = std::min(qpdf_best, seconds_since(t));
    t = Clock::now();
    test::run_tool("pdftotext '" + pdf + "' '" + dir + "/tekst.txt'");
    text_best = std::min(text_best, seconds_since(t));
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
  if (pages_only) {
    for (int i = 0; i < 20; ++i) {
      std::size_t gone = 0;
      const auto t = Clock::now();
      auto again = redact::redact_document(api, *table.find(handle), handle, redact::group_by_page(marks), gone);
      std::printf("%.3f s\n", seconds_since(t));
    }
    return 0;
  }
  // The best of three, as for qpdf.
  double total = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto t_start = Clock::now();
    std::size_t attachments_gone = 0;
    auto rebuilt =
        redact::redact_document(api, *table.find(handle), handle, redact::group_by_page(marks), attachments_gone);
    total = std::min(total, seconds_since(t_start));
    if (!rebuilt) {
      std::fprintf(stderr, "%s\n", rebuilt.error().message().c_str());
      return 1;
    }
  }
  std::printf("redaction (id 39), %d pages with one mark each: %.3f s (%.1f ms per page)\n", kPages, total,
              1000 * total / kPages);
  std::printf("qpdf rewriting the document: %.3f s\n", qpdf_best);
  std::printf("ratio %.1f (goal at most 1.5)\n", total / qpdf_best);
  const bridge::Bytes source = test::read_file(pdf);
  double library_best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto t = Clock::now();
    QPDF read;
    read.processMemoryFile("tekst.pdf", reinterpret_cast<const char*>(source.data()), source.size());
    QPDFWriter writer(read);
    writer.setOutputMemory();
    writer.write();
    library_best = std::min(library_best, seconds_since(t));
  }
  std::printf("qpdf's library rewriting it in memory in this process: %.3f s; ratio to that %.1f\n", library_best,
              total / library_best);
  // qpdf copies the pages' content without reading it; a redaction reads
  // and rewrites the content of every marked page, and reads its text near
  // the marks.
  std::printf("pdftotext reading the text of every page: %.3f s; ratio to qpdf's rewrite plus that reading %.1f\n",
              text_best, total / (qpdf_best + text_best));
  // What PDFium alone takes to read the marked pages (each page parsed,
  // then also its text page as a whole), a part no redaction that reads
  // the pages' text through PDFium can go below.
  double load_best = 1e9, text_best_pdfium = 1e9;
  for (int i = 0; i < 3; ++i) {
    pdfium::FPDF_DOCUMENT document = table.find(handle)->document();
    for (const bool with_text : {false, true}) {
      const auto t = Clock::now();
      for (int p = 0; p < kPages; ++p) {
        pdfium::Scoped<pdfium::FPDF_PAGE, &pdfium::Pdfium::FPDF_ClosePage> page(api, api.FPDF_LoadPage(document, p));
        if (with_text) pdfium::ScopedTextPage text(api, api.FPDFText_LoadPage(page.get()));
      }
      double& best = with_text ? text_best_pdfium : load_best;
      best = std::min(best, seconds_since(t));
    }
  }
  std::printf("PDFium parsing the %d pages: %.3f s (ratio %.1f to qpdf's rewrite); with their whole text pages: "
              "%.3f s (ratio %.1f)\n",
              kPages, load_best, load_best / qpdf_best, text_best_pdfium, text_best_pdfium / qpdf_best);
  constexpr int kManyPageCount = 20000;
  const bridge::PdfNormRect on_name{72.f / 595, 1 - 712.f / 842, 160.f / 595, 16.f / 842};
  const double long_doc =
      one_mark_seconds(api, table, dir, kManyPages, on_name, std::to_string(kManyPageCount));
  double qpdf_long = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto t = Clock::now();
    test::run_tool("qpdf '" + dir + "/page.pdf' '" + dir + "/qpdf.pdf'");
    qpdf_long = std::min(qpdf_long, seconds_since(t));
  }
  std::printf("one mark on page 1 of %d pages: %.3f s; qpdf rewriting that document: %.3f s (ratio %.1f)\n",
              kManyPageCount, long_doc, qpdf_long, long_doc / qpdf_long);
  const double many =
      one_mark_seconds(api, table, dir, kManyObjects, {90.f / 595, 1 - 720.f / 842, 30.f / 595, 30.f / 842});
  std::printf("one mark over a page of 200000 (x) Tj objects: %.3f s\n", many);
  const double strokes = one_mark_seconds(api, table, dir, kStrokes, {0.1f, 0.1f, 0.3f, 0.05f});
  std::printf("one mark over 5000 short strokes: %.3f s (goal under 5)\n", strokes);
  table.clear();
  test::run_tool("rm -rf '" + test::scratch_dir() + "'");
  return 0;
}
