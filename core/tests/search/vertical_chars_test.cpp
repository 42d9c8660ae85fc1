// The characters the find reads from a page's vertical writing: the glyphs
// the content walk places in vertical writing, whatever tells the font's
// CMap writes vertically, and none of the glyphs it places horizontally
// (PDFium's text page lists those).
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "fixtures/vertical_fonts.h"
#include "search/vertical_chars.h"
#include "util/utf8_codec.h"

namespace folvane::search {
namespace {

// A line "SLOT RUW" down the page from (520, 700) at 20 pt, in HeiseiMin-W3
// under an embedded CMap (ascii_cmap_font) whose writing mode each case
// sets.
TEST(VerticalChars, TheGlyphsTheWalkPlacesVerticallyWhateverTellsTheCMapWritesSo) {
  const struct {
    const char* what;
    std::string mode_text;
    std::optional<int> mode_key;
    std::u32string read;  // what the find reads from the page's vertical writing
  } cases[] = {
      {"WMode 1 in the CMap's text alone", "/WMode 1 def", std::nullopt, U"SLOT RUW"},
      {"WMode 1 in the stream's dictionary alone", "", 1, U"SLOT RUW"},
      {"no WMode: horizontal", "", std::nullopt, U""},
      {"the dictionary's WMode 0 over the text's 1", "/WMode 1 def", 0, U""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle page = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << >> >> >>"));
    page.getKey("/Resources").getKey("/Font").replaceKey(
        "/C", test::ascii_cmap_font(pdf, test::heisei_min_cid_font(pdf), c.mode_text, c.mode_key));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(
                                     &pdf, "BT /C 20 Tf 520 700 Td <0053004C004F00540020005200550057> Tj ET\n"));
    QPDFPageDocumentHelper(pdf).addPage(page, false);
    QPDFPageObjectHelper added = QPDFPageDocumentHelper(pdf).getAllPages().at(0);
    contentcut::FontMetricsCache fonts;
    EXPECT_EQ(has_vertical_font(added, fonts), !c.read.empty());
    const std::optional<VerticalChars> chars = vertical_chars(pdf, added, [](double, double) { return false; }, &fonts);
    ASSERT_TRUE(chars.has_value());
    EXPECT_EQ(util::to_utf8(std::u32string(chars->codes.begin(), chars->codes.end())), util::to_utf8(c.read));
    ASSERT_EQ(chars->boxes.size(), chars->codes.size());
    // Down one column from (520, 700), 20 pt a glyph: each glyph's box is
    // 1 em wide about x 520, below the one before.
    for (std::size_t i = 0; i < chars->boxes.size(); ++i) {
      ASSERT_TRUE(chars->boxes[i].has_value()) << i;
      EXPECT_NEAR(chars->boxes[i]->left, 510, 0.01) << i;
      EXPECT_NEAR(chars->boxes[i]->right, 530, 0.01) << i;
      EXPECT_NEAR(chars->boxes[i]->top, 696.86 - 20 * i, 0.01) << i;
    }
  }
}

}  // namespace
}  // namespace folvane::search
