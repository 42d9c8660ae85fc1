// Text in vertical writing (a composite font whose CMap has WMode 1) under
// a drawn mark: PDFium lists no characters for it, so only the content
// walk's own placing of its glyphs (the vertical advance, the position
// vector) knows what the mark covers. The characters under the mark go and
// the others stay text where they stood, or the redaction is refused and
// the document is left as it was. The find reads the same walk's glyphs, so
// a word found there is marked from its hit and goes the same way.
#include <array>
#include <fstream>
#include <set>
#include <sstream>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "fixtures/vertical_fonts.h"
#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

// A CIDFont of vertical writing over DejaVu Sans, embedded, with codes that
// are its glyph ids (Identity-V); glyph 41 steps down 1.2 em and is drawn
// lower by its own position vector.
QPDFObjectHandle embedded_vertical_font(QPDF& pdf) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  QPDFObjectHandle program = QPDFObjectHandle::newStream(&pdf, data.str());
  QPDFObjectHandle descriptor = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 4 /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 "
      "/Ascent 760 /Descent -240 /CapHeight 729 /StemV 80 >>"));
  descriptor.replaceKey("/FontFile2", program);
  QPDFObjectHandle cid_font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (Identity) /Supplement 0 >> /CIDToGIDMap /Identity /DW 600 /W [41 [700]] "
      "/DW2 [880 -1000] /W2 [41 [-1200 350 1000]] >>"));
  cid_font.replaceKey("/FontDescriptor", descriptor);
  // Codes 0x24 to 0x2B read as "ABCDEFGH".
  QPDFObjectHandle to_unicode = QPDFObjectHandle::newStream(
      &pdf,
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /V def /CMapType 2 def\n"
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "1 beginbfrange <0024> <002B> <0041> endbfrange\nendcmap CMapName currentdict /CMap defineresource pop end "
      "end\n");
  QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans-Identity-V /Encoding /Identity-V >>"));
  font.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({cid_font}));
  font.replaceKey("/ToUnicode", to_unicode);
  return font;
}

// An A4 page: "東京都秘密文書" written down the page from (300, 700) under
// the predefined UniJIS-UCS2-V over HeiseiMin-W3 (not embedded), the same
// face across the page under UniJIS-UCS2-H at (50, 300), and "ABCDEFGH" in
// the embedded font above down the page from (450, 700), "広宇" down
// from (80, 780) in a font whose vertical metrics cannot be read, and
// "SLOT RUW" down from (520, 700) in the face again under an embedded
// CMap that writes vertically by its text alone, all at 20 pt.
Bytes vertical_page() {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle cid_font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /HeiseiMin-W3 /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (Japan1) /Supplement 2 >> /DW 1000 /DW2 [880 -1000] >>"));
  cid_font.replaceKey("/FontDescriptor", pdf.makeIndirectObject(QPDFObjectHandle::parse(
                                             "<< /Type /FontDescriptor /FontName /HeiseiMin-W3 /Flags 6 "
                                             "/FontBBox [-123 -257 1001 910] /ItalicAngle 0 /Ascent 723 "
                                             "/Descent -241 /CapHeight 709 /StemV 69 >>")));
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  for (const char* mode : {"V", "H"}) {
    QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        std::string("<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiMin-W3-UniJIS-UCS2-") + mode +
        " /Encoding /UniJIS-UCS2-" + mode + " >>"));
    font.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({cid_font}));
    fonts.replaceKey(std::string("/") + mode, font);
  }
  fonts.replaceKey("/E", embedded_vertical_font(pdf));
  // The same face whose vertical metrics cannot be read: its glyphs cannot
  // be placed, and PDFium lists none of them.
  QPDFObjectHandle unread = cid_font.shallowCopy();
  unread.replaceKey("/W2", QPDFObjectHandle::parse("[1 (x)]"));
  QPDFObjectHandle broken = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiMin-W3-UniJIS-UCS2-V /Encoding /UniJIS-UCS2-V >>"));
  broken.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({pdf.makeIndirectObject(unread)}));
  fonts.replaceKey("/B", broken);
  // Vertical by its embedded CMap's text alone.
  fonts.replaceKey("/C", ascii_cmap_font(pdf, cid_font, "/WMode 1 def", std::nullopt));
  QPDFObjectHandle page = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /Resources << >> >>"));
  page.getKey("/Resources").replaceKey("/Font", fonts);
  page.replaceKey("/Contents",
                  QPDFObjectHandle::newStream(
                      &pdf, "BT /V 20 Tf 300 700 Td <67714EAC90FD79D85BC6658766F8> Tj ET\n"
                            "BT /H 20 Tf 50 300 Td <6A2A66F8304D306E30C630AD30B930C8> Tj ET\n"
                            "BT /E 20 Tf 450 700 Td <002400250026002700280029002A002B> Tj ET\n"
                            "BT /B 20 Tf 80 780 Td <5E835B87> Tj ET\n"
                            "BT /C 20 Tf 520 700 Td <0053004C004F00540020005200550057> Tj ET\n"));
  QPDFPageDocumentHelper(pdf).addPage(page, false);
  return fixture_detail::write_memory(pdf);
}

// Run in a subshell: the warnings the tools print on the font whose
// vertical metrics cannot be read stay out of their output.
std::string text_of(const std::string& path) { return run_tool("(pdftotext '" + path + "' - 2>/dev/null)").output; }

// The bytes of every string the page's content shows, joined.
std::string shown_bytes(const std::string& path) {
  struct Strings : QPDFObjectHandle::ParserCallbacks {
    std::string all;
    void handleObject(QPDFObjectHandle o) override {
      if (o.isString()) all += o.getStringValue();
      if (o.isArray()) {
        for (QPDFObjectHandle part : o.aitems()) {
          if (part.isString()) all += part.getStringValue();
        }
      }
    }
    void handleEOF() override {}
  } strings;
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processFile(path.c_str());
  QPDFPageObjectHelper(QPDFPageDocumentHelper(pdf).getAllPages().at(0)).parseContents(&strings);
  return strings.all;
}

std::size_t image_count(const std::string& path) {
  std::istringstream in(run_tool("(pdfimages -list '" + path + "' 2>/dev/null)").output);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) lines += !line.empty();
  return lines < 2 ? 0 : lines - 2;
}

std::string utf16(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

struct Case {
  const char* name;
  bool refused;  // the redaction must be refused: the walk cannot place what is under the mark
  float left, bottom, right, top;  // the mark, in points
  std::vector<const char*> gone, kept;  // as pdftotext reads them
  std::vector<std::string> gone_codes;  // in hex: UTF-16BE under UniJIS-UCS2, glyph ids under Identity
};

std::string without_spaces(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\n' && c != '\f' && c != '\r') out += c;
  }
  return out;
}

// What the redacted file `after` still reads (pdftotext, spaces aside) and
// shows (its content's strings): none of `gone` nor of `gone_codes` (in
// hex), each of `kept`.
void expect_taken(const std::string& after, const std::vector<const char*>& gone,
                  const std::vector<std::string>& gone_codes, const std::vector<const char*>& kept) {
  const std::string text = without_spaces(text_of(after)), shown = shown_bytes(after);
  for (const char* g : gone) EXPECT_EQ(text.find(g), std::string::npos) << g << " is still read:\n" << text;
  for (const std::string& code : gone_codes) {
    EXPECT_EQ(shown.find(utf16(code)), std::string::npos) << code << " is still shown";
  }
  for (const char* k : kept) EXPECT_NE(text.find(k), std::string::npos) << k << " went:\n" << text;
}

TEST(VerticalText, ADrawnMarkTakesTheVerticalGlyphsUnderItLeavesTheRestOrIsRefused) {
  // The vertical lines' glyphs stand 20 pt apart down the page; a glyph's
  // box runs from its text position less its position vector (0.88 em
  // down) and the descent up to the ascent, half its width to either side:
  // glyph i of the -V line spans y 677.6 - 20 i to 696.9 - 20 i. In the
  // embedded font, F steps 24 pt and stands 1 em down (its /W2): F spans
  // 575.2 to 595.2 and G 553.6 to 573.6 (with the default metrics they
  // would be 577.6 to 597.6 and 557.6 to 577.6).
  const std::vector<Case> cases = {
      {"part of the predefined -V line: 都秘密", false, 288, 600, 312, 655, {"都", "秘", "密"},
       {"東京", "文書", "横書きのテキスト", "ABCDEFGH"}, {"90FD", "79D8", "5BC6"}},
      {"all of the predefined -V line", false, 280, 540, 320, 720, {"東", "京", "都", "秘", "密", "文"},
       {"横書きのテキスト", "ABCDEFGH"}, {"6771", "4EAC", "90FD", "79D8", "5BC6", "6587"}},
      {"beside the predefined -V line", false, 325, 540, 380, 720, {}, {"東京都秘密文書", "横書きのテキスト", "ABCDEFGH"}, {}},
      {"the horizontal line: テキ", false, 131, 296, 169, 318, {"テ", "キ"}, {"横書きの", "スト", "東京都秘密文書"},
       {"30C6", "30AD"}},
      {"part of the Identity-V line: C and D", false, 440, 623, 460, 655, {"C", "D"}, {"AB", "EFGH", "東京都秘密文書"},
       {"0026", "0027"}},
      {"the Identity-V glyph of its own metrics: F", false, 443, 574, 466, 590, {"F"}, {"ABCDE", "GH"}, {"0029"}},
      {"a vertical line that cannot be placed", true, 70, 740, 90, 780, {}, {}, {}},
  };
  const Bytes pdf = vertical_page();
  const std::string before = write_scratch("vertical-before.pdf", pdf);
  ASSERT_EQ(run_tool("qpdf --check '" + before + "'").status, 0);
  ASSERT_NE(without_spaces(text_of(before)).find("東京都秘密文書"), std::string::npos) << text_of(before);
  ASSERT_NE(without_spaces(text_of(before)).find("ABCDEFGH"), std::string::npos) << text_of(before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const u32 doc = open_pdf(pdf);
    const Reply done = redact(doc, {a4_mark(c.left, c.bottom, c.right, c.top)});
    const std::string after = saved_and_checked(doc, std::string("vertical-after.pdf"));
    const std::string text = without_spaces(text_of(after));
    EXPECT_EQ(image_count(after), 0u) << "a part of the page became a picture";
    EXPECT_EQ(done.action != 0, c.refused) << done.text();
    if (done.action != 0) {
      // Refused: it names the page and the document is as it was.
      EXPECT_NE(done.text().find("pagina 1"), std::string::npos) << done.text();
      EXPECT_EQ(text, without_spaces(text_of(before))) << "refused, yet the document changed";
      continue;
    }
    expect_taken(after, c.gone, c.gone_codes, c.kept);
  }
}

// A hit's rectangle in points of the A4 page: left, bottom, right, top.
std::array<float, 4> in_points(const PdfNormRect& r) {
  return {r.x * 595, (1 - r.y - r.h) * 842, (r.x + r.w) * 595, (1 - r.y) * 842};
}

TEST(VerticalText, AWordFoundInVerticalWritingIsMarkedAndItsHitsRedactedAlone) {
  const struct {
    const char* query;
    bool whole_words;
    // Where each hit lies, in points (the glyph boxes as the drawn-mark
    // test above works them out, a point to spare).
    std::vector<std::array<float, 4>> within;
    std::vector<const char*> gone, kept;
    std::vector<std::string> gone_codes;
  } cases[] = {
      {"秘密", true, {{288, 596, 312, 638}}, {"秘", "密"}, {"東京都", "文書", "横書きのテキスト", "ABCDEFGH"},
       {"79D8", "5BC6"}},
      // A line PDFium lists (embedded, Identity-V): found once, not again by
      // the walk. F steps 24 pt and stands 1 em down by its own /W2.
      {"efg", false, {{438, 550, 462, 622}}, {"E", "F", "G"}, {"ABCD", "H", "東京都秘密文書", "横書きのテキスト"},
       {"0028", "0029", "002A"}},
      // Once in the vertical line, once in the horizontal one PDFium lists.
      {"書", true, {{66, 292, 94, 322}, {288, 556, 312, 578}}, {"書"}, {"東京都秘密文", "横", "きのテキスト", "ABCDEFGH"},
       {"66F8"}},
      // Vertical by its embedded CMap's text alone, which PDFium lists too:
      // its hit once, reaching the text position at the top. Its glyphs are
      // 1 em wide, half of it either side of x 520.
      {"slot", true, {{508, 596, 532, 702}}, {"SLOT"}, {"RUW", "東京都秘密文書", "ABCDEFGH"},
       {"0053", "004C", "004F", "0054"}},
      // The line whose vertical metrics cannot be read is not found.
      {"広宇", false, {}, {}, {}, {}},
  };
  const Bytes pdf = vertical_page();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const u32 doc = open_pdf(pdf);
    const List<PdfRedaction> marks = marks_for(doc, c.query, c.whole_words);
    ASSERT_EQ(marks.size(), c.within.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
      const auto at = in_points(marks[i].rect);
      const auto& room = c.within[i];
      EXPECT_TRUE(at[0] >= room[0] && at[1] >= room[1] && at[2] <= room[2] && at[3] <= room[3] && at[0] < at[2] &&
                  at[1] < at[3])
          << "hit " << i << " at " << at[0] << " " << at[1] << " " << at[2] << " " << at[3];
    }
    if (marks.empty()) continue;
    const Reply done = redact(doc, marks);
    ASSERT_EQ(done.action, 0) << done.text();
    const std::string after = saved_and_checked(doc, std::string("vertical-found.pdf"));
    EXPECT_EQ(image_count(after), 0u) << "a part of the page became a picture";
    expect_taken(after, c.gone, c.gone_codes, c.kept);
  }
}

}  // namespace
}  // namespace folvane::test
