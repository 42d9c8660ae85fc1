// In-place text editing and the font index: a block edit (id 19) in the
// DejaVu subset on page 1 of a generated 300-page document against
// pdftotext of the whole document, and a cold build of the font index over
// the machine's font folders against fc-scan of the same folders. Goals:
// both ratios at most 1.0.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "folvane/bridge/records.h"
#include "fonts/font_folders.h"
#include "fonts/font_index.h"
#include "bench_calls.h"
#include "harness/core_harness.h"

using namespace folvane;
using namespace folvane::test;
using bridge::Bytes;
using bridge::List;
using bridge::u32;
using bench::Clock;
using bench::seconds_since;

namespace {

constexpr const char* kProducer = R"PY(
import sys
from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
pdfmetrics.registerFont(TTFont("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))
for page in range(300):
    c.setFont("DejaVuSans", 14)
    c.drawString(72, 780, "Hallo wereld, pagina %d" % (page + 1))
    t = c.beginText(72, 740)
    t.setFont("DejaVuSans", 10)
    for line in range(40):
        t.textLine("regel %d van een alinea met woorden op pagina %d" % (line + 1, page + 1))
    c.drawText(t)
    c.showPage()
c.save()
)PY";

Reply call_ok(int id, const Bytes& args) {
  Reply r = core().call_async(id, args);
  if (r.action != 0) {
    std::fprintf(stderr, "id %d failed: %s\n", id, r.text().c_str());
    std::exit(1);
  }
  return r;
}

int run(const std::string& command) { return std::system(command.c_str()); }

}  // namespace

int main() {
  char dir_template[] = "/tmp/folvane-textedit-bench-XXXXXX";
  const std::string dir = mkdtemp(dir_template);
  const std::string script = dir + "/producer.py", pdf = dir + "/300.pdf";
  std::ofstream(script) << kProducer;
  if (run("/usr/bin/python3 '" + script + "' '" + pdf + "'") != 0) {
    std::fprintf(stderr, "reportlab kon het document niet maken\n");
    return 1;
  }
  std::ifstream in(pdf, std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  call_ok(25, CoreHarness::args(bridge::Opt<bridge::Str>{}));
  const u32 doc = call_ok(33, CoreHarness::args(bytes, bridge::Opt<bridge::Str>{}))
                      .value<bridge::PdfDocumentInfo>()
                      .handle;
  // The paragraph of page 1: its blocks after the heading.
  List<u32> paragraph;
  for (const auto& b : call_ok(60, CoreHarness::args(doc, u32{0})).value<List<bridge::PdfTextBlock>>()) {
    if (b.lines.size() > 1) paragraph = b.objects;
  }
  // Characters the subset shows elsewhere in the document.
  const char* texts[] = {"regel een van de alinea\nmet andere woorden", "pagina woorden regel\nalinea van een"};
  const int rounds = 4;
  const auto edit_start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    const auto r = call_ok(19, CoreHarness::args(doc, u32{0}, paragraph, bridge::Str(texts[i % 2]),
                                                 bridge::Opt<bridge::PdfFallbackFont>{}, false,
                                                 bridge::Opt<bridge::PdfLineLayout>{}))
                       .value<bridge::PdfBlockEditResult>();
    paragraph = r.objects;
  }
  const double edit = seconds_since(edit_start) / rounds;

  const auto text_start = Clock::now();
  for (int i = 0; i < rounds; ++i) run("pdftotext '" + pdf + "' /dev/null");
  const double pdftotext = seconds_since(text_start) / rounds;
  std::printf("block edit (id 19), subset block on page 1 of 300: %.3f s; pdftotext: %.3f s; ratio %.2f (goal <= 1.0)\n",
              edit, pdftotext, edit / pdftotext);

  // Cold font index over the machine's folders against fc-scan of them.
  std::string folders;
  for (const std::string& f : fonts::start_folders(std::nullopt)) folders += " '" + f + "'";
  const auto index_start = Clock::now();
  const std::size_t fonts = fonts::build_font_index(std::nullopt).size();
  const double index = seconds_since(index_start);
  const auto scan_start = Clock::now();
  run("fc-scan --format '' " + folders + " >/dev/null 2>&1");
  const double scan = seconds_since(scan_start);
  std::printf("font index, cold build of %zu fonts: %.3f s; fc-scan: %.3f s; ratio %.2f (goal <= 1.0)\n", fonts, index,
              scan, index / scan);
  run("rm -rf '" + dir + "'");
  return 0;
}
