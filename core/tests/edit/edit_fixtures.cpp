/*
 * Drives the core through its call boundary for the edit tests and inspects what comes out, as
 * rendered pixels or through command-line PDF tools. A test builds a PDF in memory, opens it for a
 * handle, sends edits on that handle, then renders the page or saves the document and reads the
 * bytes back. Opening also starts the core, so it has to come before the other calls. Failed
 * opens, renders and saves are recorded as test failures and yield an empty value, so the test
 * runs on; edits hand back the raw reply, because some tests expect a refusal.
 */
#include "edit/edit_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "fixtures/tool_run.h"

namespace folvane::test {

// Success is exactly one zero byte: a reply that carries a value after its action fails here too.
void expect_ok(const Reply& r, const std::string& what) { EXPECT_EQ(r.raw, (Bytes{0})) << what << ": " << r.text(); }

Bytes blank_pdf(int pages, int rotate) {
  PdfBuilder b;
  for (int i = 0; i < pages; ++i) b.page({"", "[0 0 612 792]", std::nullopt, rotate, ""});
  return b.build();
}

Bytes coloured_pages_pdf(const std::vector<std::string>& colours) {
  PdfBuilder b;
  for (const std::string& c : colours) b.page({c + " rg 0 0 612 792 re f", "[0 0 612 792]", std::nullopt, 0, ""});
  return b.build();
}

u32 open_document(const Bytes& pdf) {
  const Reply started = core().call_async(kInit, CoreHarness::args(Opt<Str>{}));
  EXPECT_EQ(started.action, 0) << started.text();
  const Reply r = core().call_async(33, CoreHarness::args(pdf, Opt<Str>{}));
  EXPECT_EQ(r.action, 0) << r.text();
  return r.action == 0 ? r.value<bridge::PdfDocumentInfo>().handle : 0;
}

void raise_lock(u32 doc, PdfLock level) {
  EXPECT_EQ(core().call_sync(kRaiseLock, CoreHarness::args(doc, level)).raw, (Bytes{0}));
}

Reply TextCall::send() const {
  return core().call_async(kAddText, CoreHarness::args(doc, page, x, y, lines, size, baseline, line_height, color, bold,
                                                       italic, underline, font_file, doc_font, builtin));
}

Reply add_ink(u32 doc, u32 page, PdfNormRect rect, const List<PdfInkStroke>& strokes, u32 color, float width) {
  return core().call_async(kAddInk, CoreHarness::args(doc, page, rect, strokes, color, width));
}

Reply add_image(u32 doc, u32 page, const Bytes& rgba, u32 width, u32 height, PdfNormRect rect) {
  return core().call_async(kAddImage, CoreHarness::args(doc, page, rgba, width, height, rect));
}

Reply reorder(u32 doc, const List<u32>& order) { return core().call_async(kReorder, CoreHarness::args(doc, order)); }

PdfRendered render_page(u32 doc, u32 page, u32 width, u32 height) {
  const Reply r = core().call_async(kRender, CoreHarness::args(doc, page, width, height));
  EXPECT_EQ(r.action, 0) << r.text();
  return r.action == 0 ? r.value<PdfRendered>() : PdfRendered{};
}

// Four bytes per pixel, rows from the top without padding: in an image 612 wide, (67, 110) starts
// at byte (110 * 612 + 67) * 4 = 269548. The index is not checked, so x and y must lie inside the
// image.
Rgba pixel(const PdfRendered& image, u32 x, u32 y) {
  const std::size_t at = (std::size_t{y} * image.width + x) * 4;
  return Rgba{image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

bool near(Rgba p, Rgba want, int tolerance) {
  return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
         std::abs(p.b - want.b) <= tolerance && std::abs(p.a - want.a) <= tolerance;
}

PixelBox ink_box(const PdfRendered& image) {
  // Starts inside out, so the first inked pixel sets all four edges, which are inclusive. A blank
  // 612 by 792 page keeps 612, 792, -1, -1.
  PixelBox box{static_cast<int>(image.width), static_cast<int>(image.height), -1, -1};
  for (u32 y = 0; y < image.height; ++y) {
    for (u32 x = 0; x < image.width; ++x) {
      if (pixel(image, x, y) == Rgba{255, 255, 255, 255}) continue;
      box.left = std::min(box.left, static_cast<int>(x));
      box.top = std::min(box.top, static_cast<int>(y));
      box.right = std::max(box.right, static_cast<int>(x));
      box.bottom = std::max(box.bottom, static_cast<int>(y));
    }
  }
  return box;
}

Bytes saved(u32 doc) {
  const Reply r = core().call_async(kSaveBytes, CoreHarness::args(doc));
  EXPECT_EQ(r.action, 0) << r.text();
  return r.action == 0 ? r.value<Bytes>() : Bytes{};
}

u32 reopened(u32 doc) { return open_document(saved(doc)); }

std::vector<FontRow> pdf_fonts(const Bytes& pdf) {
  std::vector<FontRow> rows;
  const auto out = tool_output("pdffonts {}", pdf);
  if (!out) return rows;
  std::istringstream lines(*out);
  std::string line;
  for (int skip = 0; skip < 2 && std::getline(lines, line);) ++skip;  // header and rule
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    // A subset tag is six letters and a plus: "ABCDEF+NimbusRoman-Regular" becomes
    // "NimbusRoman-Regular".
    if (const auto plus = name.find('+'); plus == 6) name.erase(0, 7);
    // The columns after the name: type words, encoding, then emb, sub, uni.
    std::vector<std::string> rest;
    for (std::string w; words >> w;) rest.push_back(w);
    // Counted from the end, since a type such as "CID TrueType" is several words: emb, sub, uni
    // and the two numbers of the object ID are the last five.
    const bool embedded = rest.size() >= 5 && rest[rest.size() - 5] == "yes";
    rows.push_back(FontRow{name, embedded});
  }
  return rows;
}

std::string pdf_text(const Bytes& pdf) { return tool_output("pdftotext -layout {} -", pdf).value_or("(pdftotext mislukt)"); }

std::optional<std::string> tool_output(const std::string& command, const Bytes& pdf) {
  const std::string path = write_scratch("edit-tool.pdf", pdf);
  std::string line = command;
  const auto at = line.find("{}");
  if (at != std::string::npos) line.replace(at, 2, "'" + path + "'");
  // Standard error (warnings) stays out of the answer.
  const ToolResult run = run_tool("(" + line + " 2>/dev/null)");
  // A tool's failure is told apart from empty output, so has_value() alone serves as the verdict
  // of qpdf --check, which also exits non-zero on mere warnings.
  if (run.status != 0) return std::nullopt;
  return run.output;
}

}  // namespace folvane::test
