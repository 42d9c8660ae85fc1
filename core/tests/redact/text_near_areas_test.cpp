// A redaction reads a page's text from a copy of the page that keeps only
// the text objects near its marks. What it reads there must be what the
// whole page gives: the words under the marks (with whether a word goes on
// before and after them) and the ink verdict at every character's origin.
// The page: 60 lines of Helvetica, a large heading, a line set solid under
// the heading, a word broken across two lines, a turned line, and a line
// drawn twice for bold.
#include <gtest/gtest.h>

#include <mutex>

#include "engine/engine_doc.h"
#include "fixtures/pdfium_in_process.h"
#include "redact/glyph_ink.h"
#include "redact/hit_rule.h"
#include "redact/redact_fixtures.h"
#include "redact/redact_text.h"
#include "redact/text_near_areas.h"

namespace folvane::test {
namespace {

using redact::RedactArea;

Bytes near_page() {
  std::string content = "BT /F2 30 Tf 72 800 Td (Verslag over Jansen) Tj ET\n"
                        "BT /F1 10 Tf 72 772 Td (Vlak onder de kop: Jansen) Tj ET\n";
  for (int line = 0; line < 60; ++line) {
    const int y = 750 - 11 * line;
    std::string text = "Regel " + std::to_string(line + 1) + " noemt klant Jansen en nog wat woorden";
    if (line == 20) text = "Hier eindigt de regel met een afgebroken Jan-";
    if (line == 21) text = "sen en gaat verder";
    content += "BT /F1 10 Tf 72 " + std::to_string(y) + " Td (" + text + ") Tj ET\n";
    if (line == 30) content += "BT /F1 10 Tf 72.3 " + std::to_string(y) + " Td (" + text + ") Tj ET\n";
  }
  content += "BT /F1 10 Tf 0 1 -1 0 560 100 Tm (Gedraaide regel over Jansen) Tj ET\n";
  QPDF pdf;
  pdf.emptyPDF();
  const auto font = [&](const char* name) {
    return pdf.makeIndirectObject(QPDFObjectHandle::parse(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                                                          name + " /Encoding /WinAnsiEncoding >>"));
  };
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
  page.replaceKey("/Resources", QPDFObjectHandle::parse("<< /Font << >> >>"));
  page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font("Helvetica"));
  page.getKey("/Resources").getKey("/Font").replaceKey("/F2", font("Helvetica-Bold"));
  page.replaceKey("/Contents", pdf.newStream(content));
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  return write_memory(pdf);
}

// A word, with "<" and ">" where a word goes on before and after it.
std::string shown(const redact::RedactedWord& w) {
  return std::string(w.word_before ? "<" : "") + w.text + (w.word_after ? ">" : "");
}

TEST(TextNearAreas, ReadsTheMarkedWordsAndInkAsTheWholePageDoes) {
  const pdfium::Pdfium& api = pdfium_api();
  std::lock_guard lock(pdfium::pdfium_mutex());
  api.FPDF_InitLibrary();
  auto doc = engine::load_document(api, near_page(), std::nullopt);
  ASSERT_TRUE(doc);
  const auto& loaded = static_cast<const engine::EngineDoc&>(*doc.value());
  const struct {
    const char* what;
    std::vector<RedactArea> areas;
  } cases[] = {
      {"a word in the middle of the page", {{190, 530, 230, 542}}},
      {"the heading's name, over the solid-set line below", {{300, 790, 420, 830}}},
      {"the line under the heading", {{160, 768, 200, 782}}},
      {"both halves of a broken word", {{250, 526, 300, 532}, {72, 515, 90, 521}}},
      {"the line drawn twice", {{100, 418, 180, 424}}},
      {"the turned line", {{545, 100, 565, 260}}},
      {"the lowest line and the page's foot", {{60, 0, 300, 103}}},
      {"the whole page", {{0, 0, 595, 842}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> words[2];
    std::vector<std::pair<double, double>> origins;
    redact::GlyphInk ink[2];
    int objects[2] = {0, 0};
    for (int near = 0; near < 2; ++near) {
      auto page = engine::doc_page(api, loaded, 0);
      ASSERT_TRUE(page);
      if (near) redact::keep_only_text_near(api, page.value().get(), c.areas);
      objects[near] = api.FPDFPage_CountObjects(page.value().get());
      pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page.value().get()));
      ASSERT_TRUE(text_page);
      for (const auto& w : redact::redacted_words(api, text_page.get(), c.areas)) words[near].push_back(shown(w));
      ink[near] = redact::read_glyph_ink(api, text_page.get(), c.areas);
      if (!near) {
        for (int i = 0; i < api.FPDFText_CountChars(text_page.get()); ++i) {
          double x = 0, y = 0;
          if (api.FPDFText_GetCharOrigin(text_page.get(), i, &x, &y)) origins.emplace_back(x, y);
        }
      }
    }
    EXPECT_FALSE(words[0].empty());
    EXPECT_EQ(words[1], words[0]);
    for (const auto& [x, y] : origins) {
      ASSERT_EQ(ink[1].at(x, y), ink[0].at(x, y)) << "at " << x << ", " << y;
    }
    // The text far from a small mark is not read.
    if (c.areas.front().right - c.areas.front().left < 200) EXPECT_LT(objects[1], objects[0] / 2);
  }
}

// The check after the cut reads only the text that may reach its areas: its
// verdict there is the whole page's, for marks made from hits and drawn
// ones, over text and beside it, while most of the page is not read.
TEST(TextNearAreas, TheCheckAfterTheCutFindsWhatTheWholePageHolds) {
  const pdfium::Pdfium& api = pdfium_api();
  std::lock_guard lock(pdfium::pdfium_mutex());
  api.FPDF_InitLibrary();
  auto doc = engine::load_document(api, near_page(), std::nullopt);
  ASSERT_TRUE(doc);
  const auto& loaded = static_cast<const engine::EngineDoc&>(*doc.value());
  const struct {
    const char* what;
    RedactArea area;
    redact::TextLeft left;
  } cases[] = {
      {"a hit over a word", {190, 530, 230, 542, true}, redact::TextLeft::under_hit},
      {"a drawn mark over a word", {190, 530, 230, 542, false}, redact::TextLeft::under_drawn},
      {"a hit over the heading's name", {300, 795, 420, 825, true}, redact::TextLeft::under_hit},
      {"a drawn mark over the turned line", {545, 100, 565, 260, false}, redact::TextLeft::under_drawn},
      {"a drawn mark in the margin", {10, 300, 50, 340, false}, redact::TextLeft::none},
      {"a hit in the right margin", {570, 500, 590, 520, true}, redact::TextLeft::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    redact::TextLeft left[2];
    int objects[2] = {0, 0};
    for (int near = 0; near < 2; ++near) {
      auto page = engine::doc_page(api, loaded, 0);
      ASSERT_TRUE(page);
      if (near) redact::keep_only_text_that_may_reach(api, page.value().get(), {c.area});
      objects[near] = api.FPDFPage_CountObjects(page.value().get());
      pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page.value().get()));
      ASSERT_TRUE(text_page);
      left[near] = redact::text_left(api, text_page.get(), {c.area});
    }
    EXPECT_EQ(left[0], c.left);
    EXPECT_EQ(left[1], left[0]);
    EXPECT_LT(objects[1], objects[0] / 2);
  }
}

}  // namespace
}  // namespace folvane::test
