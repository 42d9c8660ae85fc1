// What is written into a document survives a save and a reopen: the render
// shows it where it was placed, pdftotext reads the text, pdffonts names the
// font the preference rules chose.
#include <gtest/gtest.h>

#include <cstdlib>

#include "edit/edit_fixtures.h"
#include "fixtures/tool_run.h"

namespace folvane::test {
namespace {

std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\n' && c != '\f') out.push_back(c);
  }
  return out;
}

TEST(SavedEdits, TextInkAndImageSurviveASaveAndReopen) {
  const u32 doc = open_document(blank_pdf());
  TextCall text;
  text.doc = doc;
  text.lines = {"Hallo wereld", "", "tweede regel"};
  text.color = 0xFFFF0000u;
  text.size = text.baseline = 24;
  text.line_height = 30;
  expect_ok(text.send());
  expect_ok(add_ink(doc, 0, PdfNormRect{0.5f, 0.5f, 0.4f, 0.1f}, {PdfInkStroke{{0, 0.5f, 1, 0.5f}}}, 0xFF0000FFu, 0.03f));
  expect_ok(add_image(doc, 0, Bytes{0, 255, 0, 255}, 1, 1, PdfNormRect{0.1f, 0.8f, 0.1f, 0.1f}));

  const Bytes bytes = saved(doc);
  const u32 again = open_document(bytes);
  const PdfRendered page = render_page(again, 0, 612, 792);
  EXPECT_TRUE(near(pixel(page, static_cast<u32>(612 * 0.7f), static_cast<u32>(792 * 0.55f)), kBluePixel));
  EXPECT_TRUE(near(pixel(page, static_cast<u32>(612 * 0.15f), static_cast<u32>(792 * 0.85f)), kGreenPixel));
  const PixelBox top = ink_box(render_page(again, 0, 612, 300));
  EXPECT_NEAR(top.left, 62, 3);
  const std::string words = squeezed(pdf_text(bytes));
  EXPECT_NE(words.find("Hallowereld"), std::string::npos) << words;
  EXPECT_NE(words.find("tweederegel"), std::string::npos) << words;
}

TEST(SavedEdits, TextOnATurnedPageReadsLeftToRight) {
  for (int rotate : {90, 270}) {
    const u32 doc = open_document(blank_pdf(1, rotate));
    TextCall text;
    text.doc = doc;
    text.lines = {"Hallo wereld"};
    text.size = text.baseline = 20;
    expect_ok(text.send());
    const Bytes bytes = saved(doc);
    const std::string out = pdf_text(bytes);
    EXPECT_NE(out.find("Hallo wereld"), std::string::npos) << "rotate " << rotate << ":\n" << out;
    // Rendered again: one line, wider than high, at the box as shown.
    const PixelBox box = ink_box(render_page(open_document(bytes), 0, 792, 612));
    EXPECT_GT(box.width(), 4 * box.height()) << rotate;
    EXPECT_NEAR(box.left, 79, 4) << rotate;
    EXPECT_NEAR(box.bottom, 61 + 20 + 4, 5) << rotate;  // the descender of the "l"s is none; "w" sits on it
  }
}

TEST(SavedEdits, FontFollowsThePreferenceRules) {
  const std::string serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
  const struct {
    const char* what;
    std::string text;
    Opt<Str> font_file, doc_font, builtin;
    bool bold, italic;
    FontRow font;  // the font the new text brought into the file
  } cases[] = {
      {"standard font", "Hallo", {}, {}, {}, false, false, {"Helvetica", false}},
      {"times, bold and italic", "Café – 5 €", {}, {}, Str("times"), true, true, {"Times-BoldItalic", false}},
      {"courier", "Hallo", {}, {}, Str("courier"), false, false, {"Courier", false}},
      {"Times in capitals is Helvetica", "Hallo", {}, {}, Str("Times"), false, false, {"Helvetica", false}},
      {"font file", "Hallo", Str(serif), {}, Str("times"), false, false, {"DejaVuSerif", true}},
      {"beyond WinAnsi: a fallback family", "Ωmega en Erdő", {}, {}, Str("times"), false, false, {"DejaVuSans", true}},
      {"bold fallback", "Ω", {}, {}, {}, true, false, {"DejaVuSans-Bold", true}},
      {"document font that cannot show the text", "Ω", {}, Str("Helvetica"), {}, false, false, {"DejaVuSans", true}},
      {"unknown document font", "Hallo", {}, Str("Onbekend"), Str("courier"), false, false, {"Courier", false}},
  };
  for (const auto& c : cases) {
    const Bytes original = blank_pdf();
    const u32 doc = open_document(original);
    TextCall text;
    text.doc = doc;
    text.lines = {c.text};
    text.font_file = c.font_file;
    text.doc_font = c.doc_font;
    text.builtin = c.builtin;
    text.bold = c.bold;
    text.italic = c.italic;
    expect_ok(text.send(), c.what);
    std::vector<FontRow> fonts = pdf_fonts(saved(doc));
    // The page's own Helvetica is listed only when a page uses it.
    ASSERT_FALSE(fonts.empty()) << c.what;
    // A family's fonts of equal score come in the order the folders list
    // them: DejaVu Sans may be its Book or its ExtraLight face.
    if (c.font.name == "DejaVuSans") {
      EXPECT_EQ(fonts.back().name.rfind("DejaVuSans", 0), 0u) << c.what << ": " << fonts.back().name;
      EXPECT_TRUE(fonts.back().embedded) << c.what;
    } else {
      EXPECT_EQ(fonts.back(), c.font) << c.what << ": " << fonts.back().name;
    }
    EXPECT_NE(squeezed(pdf_text(saved(doc))).find(squeezed(c.text)), std::string::npos) << c.what;
  }
}

// A document font that shows every character is used as it is: no new
// font comes into the file.
TEST(SavedEdits, DocumentFontIsUsedAgain) {
  PdfBuilder b;
  b.page({"BT /F1 12 Tf 72 700 Td (Bestaand) Tj ET", "[0 0 612 792]", std::nullopt, 0, ""});
  const u32 doc = open_document(b.build());
  TextCall text;
  text.doc = doc;
  text.lines = {"Nieuw"};
  text.doc_font = "Helvetica";
  expect_ok(text.send());
  const Bytes bytes = saved(doc);
  EXPECT_EQ(pdf_fonts(bytes), (std::vector<FontRow>{{"Helvetica", false}}));
  EXPECT_NE(pdf_text(bytes).find("Nieuw"), std::string::npos);
}

// With no font folders at all (fontconfig given an empty configuration
// before its first use) none of the fallback families is installed.
TEST(SavedEdits, TextBeyondWinAnsiWithoutAnyFallbackFamilyIsRefused) {
  const std::string config = write_scratch("leeg-fonts.conf", to_bytes("<?xml version=\"1.0\"?><fontconfig></fontconfig>"));
  ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
  const u32 doc = open_document(blank_pdf());
  TextCall text;
  text.doc = doc;
  text.lines = {"Hallo", "Ωmega"};
  EXPECT_EQ(text.send().text(), "PDF-fout: geen lettertype gevonden voor deze tekens");
  EXPECT_TRUE(ink_box(render_page(doc, 0, 61, 79)).empty());
  // Text the standard fonts can show needs no font folder.
  text.lines = {"Hallo"};
  expect_ok(text.send());
}

TEST(SavedEdits, UnreadableFontFileFailsEvenWithoutLines) {
  const u32 doc = open_document(blank_pdf());
  TextCall text;
  text.doc = doc;
  text.font_file = "/bestaat/niet.ttf";
  for (const List<Str>& lines : {List<Str>{"Hallo"}, List<Str>{}}) {
    text.lines = lines;
    EXPECT_EQ(text.send().text(), "bestandsfout: /bestaat/niet.ttf: No such file or directory (os error 2)");
  }
  EXPECT_TRUE(ink_box(render_page(doc, 0, 61, 79)).empty());
}

TEST(SavedEdits, ReorderedPagesAreSavedInTheirNewOrder) {
  const u32 doc = open_document(coloured_pages_pdf({"1 0 0", "0 1 0", "0 0 1"}));
  expect_ok(core().call_async(kReorder, CoreHarness::args(doc, List<u32>{2, 0, 1})));
  const u32 again = reopened(doc);
  EXPECT_EQ(pixel(render_page(again, 0, 20, 20), 10, 10), kBluePixel);
  EXPECT_EQ(pixel(render_page(again, 1, 20, 20), 10, 10), kRedPixel);
  EXPECT_EQ(pixel(render_page(again, 2, 20, 20), 10, 10), kGreenPixel);
}

}  // namespace
}  // namespace folvane::test
