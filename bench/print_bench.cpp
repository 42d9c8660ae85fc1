// Printing to a PDF file at 300 dpi on A4: the time per sheet (page image
// from the engine plus the streaming writer) for a text page and an image
// page, against `pdftoppm -r 300` of the same page (ratio; goal at most 1.0),
// and 50 sheets in one run: total time and the peak memory it added.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine_requests.h"
#include "engine/engine_thread.h"
#include "engine/pdf_builder.h"
#include "fixtures/tool_run.h"
#include "print/hand_pdf.h"
#include "print/file_print_device.h"
#include "print/pdf_print.h"

using namespace folvane;
using Clock = std::chrono::steady_clock;

namespace {

// The file device behind a dialog that prints all pages `copies` times.
class FilePort final : public print::PrintPort {
 public:
  FilePort(std::string path, print::u32 copies) : device_(std::move(path)), copies_(copies) {}
  // Answers at once, without asking anyone, so no waiting time enters the measurement. Both
  // arguments are ignored: the reply is the same for every document, with only the number of
  // copies set per port.
  print::DialogResult dialog(print::u32, const std::string&) override {
    print::DialogResult r;
    r.outcome = print::DialogResult::Outcome::print;
    r.device = true;
    r.choice.copies = copies_;
    r.choice.collate = true;
    return r;
  }
  void release() override {}
  print::PrintCaps caps() override { return device_.caps(); }
  bool start_doc(const std::string& t) override { return device_.start_doc(t); }
  bool start_page() override { return device_.start_page(); }
  bool draw(int x, int y, int w, int h, const std::uint8_t* p, int iw, int ih) override {
    return device_.draw(x, y, w, h, p, iw, ih);
  }
  bool end_page() override { return device_.end_page(); }
  bool end_doc() override { return device_.end_doc(); }
  void abort_doc() override { device_.abort_doc(); }

 private:
  print::FilePrintDevice device_;
  print::u32 copies_;
};

// The ' operator moves down one line before it shows its string, so with a leading of 14 the first
// line sits at 800 - 14 = 786 and the 52nd at 800 - 52 * 14 = 72, still on the 842 pt page. The
// text stands unescaped in a PDF string, so a lone parenthesis or a backslash added to it would
// need escaping.
bridge::Bytes text_page() {
  test::PdfBuilder b;
  std::string content = "BT /F1 11 Tf 56 800 Td 14 TL\n";
  for (int line = 0; line < 52; ++line) {
    content += "(Regel " + std::to_string(line + 1) +
               ": de printopdracht wordt per vel gerenderd en als beeld in een PDF geschreven.) '\n";
  }
  content += "ET";
  test::PageRecipe page;
  page.media_box = "[0 0 595 842]";
  page.content = content;
  b.page(page);
  return b.build();
}

// A page filled by a 1200 × 1600 photo-like RGB image.
bridge::Bytes image_page() {
  const int w = 1200, h = 1600;
  std::string pixels(static_cast<std::size_t>(w) * h * 3, '\0');
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Rows run from the top without padding, three bytes a pixel: x = 2, y = 1 starts at (1200 +
      // 2) * 3 = 3606.
      const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
      // The mask wraps the gradients into a byte: at x = 100, y = 50 red is 750 & 255 = 238, green
      // 150 and blue 100 ^ 50 = 86.
      pixels[i] = static_cast<char>((x * 7 + y) & 0xFF);
      pixels[i + 1] = static_cast<char>((y * 3) & 0xFF);
      pixels[i + 2] = static_cast<char>((x ^ y) & 0xFF);
    }
  }
  // An image fills the unit square, so the matrix scales it to 535 by 782 pt and moves it by 30,
  // leaving a 30 pt margin on all sides of the page.
  const std::string content = "q 535 0 0 782 30 30 cm /Im1 Do Q";
  // The references count on the order of this list: 3 is the page, 4 its content, 5 the image. The
  // image has no filter, so its width and height must match w and h for the raw bytes to fit.
  return test::hand_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im1 5 0 R >> >> "
      "/Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /XObject /Subtype /Image /Width 1200 /Height 1600 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
      "/Length " + std::to_string(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream",
  });
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// This is a high-water mark that never falls, so a difference between two readings shows only
// growth beyond the earlier peak.
long peak_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Only the print call is timed; opening and closing the document fall outside the clock.
double print_seconds(const bridge::Bytes& pdf, print::u32 copies, const std::string& out, print::u32* sheets) {
  auto opened = engine::request_open_bytes(pdf, std::nullopt);
  if (!opened) throw std::runtime_error(opened.error().message());
  FilePort port(out, copies);
  const auto start = Clock::now();
  auto r = print::pdf_print(opened->handle, "bench", port);
  const double s = seconds_since(start);
  // The result has two layers: an error in the outer one, and an empty inner one for a cancelled
  // print. Past this check the inner value is the sheet count.
  if (!r || !r->has_value()) throw std::runtime_error(r ? "geannuleerd" : r.error().message());
  *sheets = **r;
  engine::close_document(opened->handle);
  return s;
}

// The time covers the whole command, including starting the process and reading the file.
double pdftoppm_seconds(const std::string& pdf) {
  const auto start = Clock::now();
  const test::ToolResult r = test::run_tool("pdftoppm -r 300 -singlefile '" + pdf + "' '" + pdf + ".ppm'");
  if (r.status != 0) throw std::runtime_error(r.output);
  return seconds_since(start);
}

}  // namespace

int main() {
  if (!engine::start_engine(std::string(FOLVANE_DIST_DIR))) return 1;
  const std::string dir = test::scratch_dir();
  struct Case {
    const char* name;
    bridge::Bytes pdf;
  };
  const Case cases[] = {{"tekstpagina", text_page()}, {"beeldpagina", image_page()}};
  // First, so that the peak it reaches is its own.
  {
    // Both test pages are already built here, so their memory counts in the starting peak and not
    // in the growth.
    const long before = peak_kib();
    print::u32 sheets = 0;
    const double total = print_seconds(cases[0].pdf, 50, dir + "/vijftig.pdf", &sheets);
    std::printf("%u vellen: %.2f s totaal, %.1f ms per vel, piekgeheugen +%ld KiB (%ld KiB totaal)\n", sheets, total,
                total * 1000 / sheets, peak_kib() - before, peak_kib());
  }
  for (const Case& c : cases) {
    const std::string source = test::write_scratch(std::string(c.name) + ".pdf", c.pdf);
    // The fastest of three rounds counts for each side, which damps noise from the machine; the
    // start value only has to exceed any real time.
    double ours = 1e9, theirs = 1e9;
    for (int round = 0; round < 3; ++round) {
      print::u32 sheets = 0;
      ours = std::min(ours, print_seconds(c.pdf, 1, dir + "/afdruk.pdf", &sheets));
      theirs = std::min(theirs, pdftoppm_seconds(source));
    }
    std::printf("%s: %.1f ms per vel (300 dpi, A4), pdftoppm -r 300 %.1f ms, verhouding %.2f (doel <= 1.0)\n", c.name,
                ours * 1000, theirs * 1000, ours / theirs);
  }
  return 0;
}
