// Text items through the bridge (id 61): which objects of a page become
// items, with their names, style, size, colour and box.
#include <gtest/gtest.h>

#include "fixtures/tool_run.h"
#include "text_fixtures/bridge_calls.h"
#include "text_fixtures/text_pdf.h"

namespace folvane::test {
namespace {

using bridge::PdfTextItem;

// Every kind of object a page may begin with, in this order:
//  0 image, 1 blank text, 2 no-break spaces only, 3 bold, 4 italic,
//  5 subset-named font, 6 invisible text, 7 clip-only text, 8 path,
//  9 blue text with a no-break space, 10 form holding text, 11 text turned
//  a quarter, 12 mirrored text, 13 stroked text.
const TextPage kMixedPage{
    "q 20 0 0 20 40 780 cm /Im1 Do Q\n"
    "BT /F1 12 Tf 72 760 Td (   ) Tj ET\n"
    "BT /F1 12 Tf 72 740 Td (\\240\\240) Tj ET\n"
    "BT /F2 12 Tf 72 720 Td (Bold text) Tj ET\n"
    "BT /F3 14 Tf 72 700 Td (Italic words) Tj ET\n"
    "BT /F5 10 Tf 72 680 Td (Subset name) Tj ET\n"
    "q BT 3 Tr /F1 12 Tf 72 660 Td (invisible) Tj ET Q\n"
    "q BT 7 Tr /F1 12 Tf 72 640 Td (clip only) Tj ET Q\n"
    "72 600 100 20 re f\n"
    "q 0 0 1 rg BT /F1 12 Tf 72 580 Td (Blue a\\240b) Tj ET Q\n"
    "q 1 0 0 1 72 540 cm /Fm1 Do Q\n"
    "BT /F1 12 Tf 0 1 -1 0 300 300 Tm (Turned) Tj ET\n"
    "BT /F1 12 Tf 1 0 0 -1 300 200 Tm (Mirror) Tj ET\n"
    "q BT 2 Tr /F4 9 Tf 72 500 Td (Courier) Tj ET Q\n"};

TEST(TextItemsBridge, MixedPage) {
  const u32 doc = open_pdf(text_pdf({kMixedPage}));
  const auto items = answer<List<PdfTextItem>>(call(kTextItems, doc, u32{0}));
  const struct {
    u32 index;
    const char* text;
    const char* font_name;
    const char* base_font;
    bool bold, italic, subset;
    float size;
    std::uint32_t color;
  } expected[] = {
      {3, "Bold text", "Helvetica-Bold", "Helvetica-Bold", true, false, false, 12, 0xFF000000u},
      {4, "Italic words", "Times-Italic", "Times-Italic", false, true, false, 14, 0xFF000000u},
      {5, "Subset name", "ABCDEF+Arial", "Arial", false, false, true, 10, 0xFF000000u},
      {9, "Blue a b", "Helvetica", "Helvetica", false, false, false, 12, 0xFF0000FFu},
      {11, "Turned", "Helvetica", "Helvetica", false, false, false, 0, 0xFF000000u},
      {12, "Mirror", "Helvetica", "Helvetica", false, false, false, -12, 0xFF000000u},
      {13, "Courier", "Courier", "Courier", false, false, false, 9, 0xFF000000u},
  };
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PdfTextItem& item = items[i];
    const auto& e = expected[i];
    EXPECT_EQ(item.index, e.index) << i;
    EXPECT_EQ(item.text, e.text) << i;
    EXPECT_EQ(item.fontKey, e.font_name) << i;
    EXPECT_EQ(item.baseFont, e.base_font) << i;
    EXPECT_EQ(item.bold, e.bold) << i;
    EXPECT_EQ(item.italic, e.italic) << i;
    EXPECT_EQ(item.subset, e.subset) << i;
    EXPECT_FLOAT_EQ(item.size, e.size) << i;
    EXPECT_EQ(item.color, e.color) << i;
    EXPECT_FALSE(item.embedded) << i;
    EXPECT_FALSE(item.family.empty()) << i;
  }
}

// An embedded font named with a subset tag, as a PDF maker writes it
// ("XXXXXX+DejaVuSans"): PDFium reports the name without the tag, yet the
// item is a subset. The same words in a font that is not embedded are not.
TEST(TextItemsBridge, AnEmbeddedSubsetIsASubsetThoughItsNameLostTheTag) {
  const std::string ps = write_scratch("subset.ps", [] {
    const std::string text =
        "/DejaVuSans findfont 20 scalefont setfont 72 700 moveto (Hallo wereld) show\n"
        "/Helvetica findfont 20 scalefont setfont 72 600 moveto (Tweede regel) show\nshowpage\n";
    return bridge::Bytes(text.begin(), text.end());
  }());
  const std::string pdf = scratch_path("subset.pdf");
  const ToolResult made = run_tool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sFONTPATH=/usr/share/fonts/truetype/dejavu "
                                   "-sOutputFile=" + pdf + " " + ps);
  ASSERT_EQ(made.status, 0) << made.output;
  ASSERT_EQ(made.output.find("Substituting"), std::string::npos) << made.output;
  const u32 doc = open_pdf(read_file(pdf));
  const auto items = answer<List<PdfTextItem>>(call(kTextItems, doc, u32{0}));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "Hallo wereld");
  EXPECT_EQ(items[0].baseFont, "DejaVuSans");
  EXPECT_TRUE(items[0].embedded);
  EXPECT_TRUE(items[0].subset);
  EXPECT_EQ(items[1].text, "Tweede regel");
  EXPECT_FALSE(items[1].subset);
}

TEST(TextItemsBridge, BoldAndItalicFromTheFontDescriptor) {
  const u32 doc = open_pdf(text_pdf({{"BT /F7 12 Tf 72 700 Td (Weight six fifty) Tj ET\n"
                                      "BT /F8 12 Tf 72 680 Td (Weight seven hundred) Tj ET\n"
                                      "BT /F9 12 Tf 72 660 Td (Flags) Tj ET\n"}}));
  const auto items = answer<List<PdfTextItem>>(call(kTextItems, doc, u32{0}));
  ASSERT_EQ(items.size(), 3u);
  const struct {
    bool bold, italic;
  } expected[] = {{false, false}, {true, false}, {true, true}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].fontKey, "Georgia") << i;
    EXPECT_EQ(items[i].bold, expected[i].bold) << items[i].text;
    EXPECT_EQ(items[i].italic, expected[i].italic) << items[i].text;
  }
}

TEST(TextItemsBridge, BoxInPageFractions) {
  const u32 doc = open_pdf(text_pdf({{"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"}}));
  const auto items = answer<List<PdfTextItem>>(call(kTextItems, doc, u32{0}));
  ASSERT_EQ(items.size(), 1u);
  const bridge::PdfNormRect r = items[0].rect;
  // The glyph box of "Hello": a little right of the origin, from the
  // baseline (no descenders) to the cap height.
  EXPECT_NEAR(r.x, 72.0 / 595, 2.0 / 595);
  EXPECT_NEAR(r.x + r.w, (72 + 27.34) / 595, 1.0 / 595);
  EXPECT_NEAR(r.y + r.h, 1 - 700.0 / 842, 0.5 / 842);
  EXPECT_NEAR(r.y, 1 - (700 + 8.6) / 842, 0.5 / 842);
}

TEST(TextItemsBridge, Errors) {
  const u32 doc = open_pdf(text_pdf({{"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"}}));
  for (int id : {kTextItems, kTextBlocks}) {
    EXPECT_EQ(error_of(call(id, doc, u32{1})), "pagina 1 bestaat niet") << id;
    EXPECT_EQ(error_of(call(id, u32{77}, u32{0})), "onbekend document (77)") << id;
  }
  EXPECT_EQ(error_of(call(kBlockPlacement, doc, u32{1}, List<u32>{0})), "pagina 1 bestaat niet");
  EXPECT_EQ(error_of(call(kBlockPlacement, u32{77}, u32{0}, List<u32>{0})), "onbekend document (77)");
}

TEST(TextItemsBridge, ReadableAtEveryLockLevel) {
  const u32 doc = open_pdf(text_pdf({{"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"}}));
  core().call_sync(kRaiseLock, CoreHarness::args(doc, bridge::PdfLock::sealed));
  EXPECT_EQ(answer<List<PdfTextItem>>(call(kTextItems, doc, u32{0})).size(), 1u);
  EXPECT_EQ(answer<List<bridge::PdfTextBlock>>(call(kTextBlocks, doc, u32{0})).size(), 1u);
  EXPECT_EQ(answer<bridge::PdfBlockPlacement>(call(kBlockPlacement, doc, u32{0}, List<u32>{0})).lefts.size(), 1u);
}

TEST(TextItemsBridge, EmptyPage) {
  const u32 doc = open_pdf(text_pdf({{""}}));
  EXPECT_TRUE(answer<List<PdfTextItem>>(call(kTextItems, doc, u32{0})).empty());
  EXPECT_TRUE(answer<List<bridge::PdfTextBlock>>(call(kTextBlocks, doc, u32{0})).empty());
}

}  // namespace
}  // namespace folvane::test
