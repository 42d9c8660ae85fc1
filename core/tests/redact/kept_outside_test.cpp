// What lies outside every mark stays as it was: text drawn by a form that
// covers the page (also one with a curve under the mark, or in a font the
// cut in the content stream cannot place), text with
// horizontal scaling, the next line of solid-set text, letter-spaced or
// overlapping letters, and text in a second content stream, under
// half-transparent drawings or over an image, on a page whose content is
// written anew, keep their words as text, and no picture is made of them;
// so do text in a CID-keyed TrueType font and the text of knockout groups
// whose drawing under a mark is pictured, and the text of a form that
// draws itself. Also the time for one mark over 5,000 short strokes.
#include <chrono>
#include <cstdint>
#include <iostream>
#include <set>
#include <sstream>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

// A page in the manner of a test suite's box check: six lines of text and
// four stroked rectangles drawn by one form over the whole page, and a
// line "Rotate: 0" in the page's own content; `more` is drawn by the form
// after them. The form's font (`form_font`, Times by default) is another one
// than the page's under the same name. `pages` such pages share the form
// and their resources.
Bytes form_page(const std::string& more = "", int pages = 1,
                const std::string& form_font_dictionary =
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>") {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  QPDFObjectHandle form_font = pdf.makeIndirectObject(QPDFObjectHandle::parse(form_font_dictionary));
  QPDFObjectHandle form = pdf.newStream(
      "BT /F1 12 Tf 144 620 Td 1 0 0 rg (red rectangle at media [0 0 612 792]) Tj\n"
      "0 -15 Td 0 1 0 rg (green at crop [10 20 582 752]) Tj\n"
      "0 -15 Td 0 0 1 rg (blue at bleed [20 40 552 712]) Tj\n"
      "0 -15 Td 1 .5 0 rg (orange at trim [30 60 522 672]) Tj\n"
      "0 -15 Td 0 0 0 rg (page is cropped at crop) Tj\n"
      "0 -15 Td (red media rectangle is not visible) Tj ET\n"
      "5 w 1 0 0 RG 0 0 612 792 re s 0 1 0 RG 10 20 572 732 re s\n"
      "0 0 1 RG 20 40 532 672 re s 1 .5 0 RG 30 60 492 612 re s\n" +
      more);
  form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 612 792]"));
  form.getDict().replaceKey("/Resources", QPDFObjectHandle::parse("<< /Font << >> >>"));
  form.getDict().getKey("/Resources").getKey("/Font").replaceKey("/F1", form_font);
  QPDFObjectHandle resources = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Font << >> /XObject << >> >>"));
  resources.getKey("/Font").replaceKey("/F1", font);
  resources.getKey("/XObject").replaceKey("/Fx1", form);
  for (int i = 0; i < pages; ++i) {
    QPDFObjectHandle page = QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 612 792] /CropBox [10 20 582 752] /BleedBox [20 40 552 712]"
        " /TrimBox [30 60 522 672] >>");
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", pdf.newStream("q BT /F1 12 Tf 144 500 Td (Rotate: 0) Tj ET Q\n"
                                               "q 1 0 0 1 0 0 cm /Fx1 Do Q\n"));
    QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  }
  return write_memory(pdf);
}

// The form of form_page() also draws "Kees" below "Rotate:", a curve
// beside both that the cut cannot take apart, and a blue curve elsewhere.
Bytes form_curve_page(int pages = 1) {
  return form_page(
      "BT /F1 12 Tf 144 486 Td (Kees) Tj ET\n"
      "q 1 w 172 476 m 180 492 190 470 200 486 c S Q\n"
      "q 3 w 0 0 1 RG 300 300 m 350 400 400 200 450 300 c S Q\n",
      pages);
}

// form_page() whose form draws its text, and "Kees" under the mark, in a
// font that neither lists its widths nor embeds its program: the cut in the
// content stream cannot place its glyphs.
Bytes form_unknown_widths_page() {
  return form_page("BT /F1 12 Tf 144 486 Td (Kees) Tj ET\n", 1,
                   "<< /Type /Font /Subtype /TrueType /BaseFont /Onbekend /Encoding /WinAnsiEncoding"
                   " /FontDescriptor << /Type /FontDescriptor /FontName /Onbekend /Flags 32"
                   " /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700"
                   " /StemV 80 >> >>");
}

// The dark pixels of a 72 dpi render of form_page()'s page (cropped at
// [10 20 582 752]) within a box in points.
int dark_pixels(const std::string& path, int left, int bottom, int right, int top) {
  const Gray g = render(path);
  int dark = 0;
  for (int y = 752 - top; y < 752 - bottom; ++y) {
    for (int x = left - 10; x < right - 10; ++x) {
      if (x >= 0 && y >= 0 && x < g.w && y < g.h && static_cast<unsigned char>(g.pixels[y * g.w + x]) < 128) ++dark;
    }
  }
  return dark;
}

// Japanese text at half width (50 Tz) in a composite font the file does
// not embed, written downwards.
Bytes scaled_page() {
  return one_page(
      "<< /Type /Page /MediaBox [0 0 595 842] /Resources << /Font << /F0 << /Type /Font /Subtype /Type0"
      " /BaseFont /KozMinPro6N-Regular /Encoding /90ms-RKSJ-V /DescendantFonts [ << /Type /Font"
      " /Subtype /CIDFontType0 /BaseFont /KozMinPr6N-Regular"
      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >>"
      " /FontDescriptor << /Type /FontDescriptor /FontName /KozMinPr6N-Regular /Flags 4"
      " /FontBBox [-437 -340 1147 1317] /ItalicAngle 0 /Ascent 1317 /Descent -349 /CapHeight 742 /StemV 80 >>"
      " >> ] >> >> >> >>",
      "1. 0. 0. 1. 50. 770. cm\nBT\n/F0 36 Tf\n40 TL\n50 Tz\n"
      "<6162632082a082a282a4> Tj\n<6162632082a082a282a4> Tj\nET\n");
}

// Helvetica 24 pt on 24 pt lines: "Potato", below it "Salad", and "axe"
// beside that.
Bytes solid_page() {
  return one_page(helvetica_page(612, 792),
                  "BT /F1 24 Tf 28.8 TL ET\n"
                  "BT 1 0 0 1 72 720 Tm (Potato) Tj T* ET\n"
                  "BT 1 0 0 1 72 696 Tm (Salad) Tj T* ET\n"
                  "BT 1 0 0 1 300 696 Tm (axe) Tj T* ET\n");
}

// Letter-spaced text (negative Tc, and TJ kerning) above a curve: a mark
// over the curve makes the page's content be written anew.
Bytes spaced_page() {
  return one_page(helvetica_page(),
                  "BT /F1 14 Tf -0.6 Tc 72 760 Td (Dichte letters blijven tekst) Tj ET\n"
                  "BT /F1 14 Tf 72 730 Td [(Ker) 120 (ning) -300 (blijft)] TJ ET\n"
                  "q 2 w 100 500 m 150 600 250 400 300 500 c S Q\n");
}

// A line of text with a curve over its middle word, as a mark over that
// word makes the page's content be written anew.
constexpr const char* kLine = "BT /F1 12 Tf 72 700 Td (Eerste laag tekst) Tj ET\n";
constexpr const char* kCurve = "q 1 w 100 690 m 115 720 125 680 140 705 c S Q\n";

// Overlays: the line's page has a second content stream that draws a line
// below it over the curve.
Bytes two_streams_page() {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = QPDFObjectHandle::parse(helvetica_page());
  QPDFObjectHandle contents = QPDFObjectHandle::newArray();
  contents.appendItem(pdf.newStream(kLine));
  contents.appendItem(pdf.newStream(std::string("BT /F1 12 Tf 72 680 Td (Tweede stroom blijft) Tj ET\n") + kCurve));
  page.replaceKey("/Contents", contents);
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  return write_memory(pdf);
}

// The line under a half-transparent blue band and a half-transparent curve.
Bytes transparent_band_page() {
  std::string page = helvetica_page();
  page.insert(page.rfind(">> >>"), "/ExtGState << /GS1 << /ca 0.5 /CA 0.5 >> >> ");
  return one_page(page, std::string(kLine) + "q /GS1 gs 0 0 1 rg 60 690 200 30 re f\n" + kCurve + "Q\n");
}

// The line drawn over a gray image.
Bytes text_over_image_page() {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = QPDFObjectHandle::parse(helvetica_page());
  page.getKey("/Resources").replaceKey("/XObject", QPDFObjectHandle::newDictionary());
  page.getKey("/Resources").getKey("/XObject").replaceKey("/Im1", gray_image(pdf, 50, 10, 200));
  page.replaceKey("/Contents", pdf.newStream(std::string("q 200 0 0 30 60 690 cm /Im1 Do Q\n") + kLine));
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  return write_memory(pdf);
}

// Letters set closer than they are wide (-1.5 Tc), so that each one's ink
// reaches into the next, and the curve under the middle word.
Bytes overlapping_letters_page() {
  return one_page(helvetica_page(), "BT /F1 14 Tf -1.5 Tc 72 700 Td (Links Midden Rechts) Tj ET\n" +
                                        std::string(kCurve));
}

// A title and `count` short diagonal strokes scattered over 170 by 40 pt
// (a fixed sequence), as a plotting program draws a cloud of points.
Bytes strokes_page(int count) {
  std::string content = "BT /F1 12 Tf 72 800 Td (Paths page) Tj ET\n";
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
  };
  char buf[96];
  for (int i = 0; i < count; ++i) {
    const double x = 60 + 170 * next(), y = 718 + 40 * next();
    std::snprintf(buf, sizeof buf, "n %.3f %.3f m %.3f %.3f l S\n", x, y, x + 3, y + 2);
    content += buf;
  }
  return one_page(helvetica_page(), content);
}

// The line of text drawn by a form that also draws itself (a loop the
// format forbids; readers draw such a form once), and a line far below in
// the page's own content.
Bytes self_drawing_form_page() {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle form = pdf.newStream(std::string(kLine) + "q /Fx1 Do Q\n");
  form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 595 842]"));
  QPDFObjectHandle page = QPDFObjectHandle::parse(helvetica_page());
  QPDFObjectHandle resources = page.getKey("/Resources");
  resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
  resources.getKey("/XObject").replaceKey("/Fx1", form);
  form.getDict().replaceKey("/Resources", resources);
  page.replaceKey("/Contents", pdf.newStream("BT /F1 12 Tf 72 300 Td (Ver weg blijft) Tj ET\nq /Fx1 Do Q\n"));
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  return write_memory(pdf);
}

// The number of images pdfimages lists (their soft masks not counted).
int image_count(const std::string& path) {
  const std::string list = run_tool("pdfimages -list '" + path + "'").output;
  std::istringstream lines(list);
  int images = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string page, num, type;
    fields >> page >> num >> type;
    images += type == "image";
  }
  return images;
}

struct Case {
  const char* name;
  Bytes pdf;
  PdfNormRect mark;
  // Words under the mark (pdftotext places a cropped page's words
  // otherwise than the mark's fractions do), and words that must stay.
  std::vector<std::string> gone;
  std::vector<std::string> kept;
  int pictures = 0;  // the drawings under the mark that cannot be cut
};

// A rectangle in points of an A4 page as a mark's fractions.
PdfNormRect a4(float left, float bottom, float right, float top) { return a4_mark(left, bottom, right, top).rect; }

TEST(RedactionKeepsOutside, WordsOutsideTheMarkStayTextAndNothingIsPictured) {
  const Case cases[] = {
      {"form-page",
       form_page(),
       {0.234266f, 0.328771f, 0.067636f, 0.019164f},
       {"Rotate:"},
       {"red rectangle at media", "green at crop", "blue at bleed", "orange at trim", "page is cropped at crop",
        "red media rectangle is not visible"}},
      {"form-curve",
       form_curve_page(),
       {0.234266f, 0.328771f, 0.067636f, 0.03866f},
       {"Rotate:", "Kees"},
       {"red rectangle at media", "green at crop", "blue at bleed", "orange at trim", "page is cropped at crop",
        "red media rectangle is not visible", "0"},
       1},
      {"form-unknown-widths",
       form_unknown_widths_page(),
       {0.234266f, 0.328771f, 0.067636f, 0.03866f},
       {"Rotate:", "Kees"},
       {"red rectangle at media", "green at crop", "blue at bleed", "orange at trim", "page is cropped at crop",
        "red media rectangle is not visible", "0"}},
      {"two-streams", two_streams_page(), a4(109, 696, 133, 711), {"laag"}, {"Eerste", "tekst", "Tweede stroom blijft"}, 1},
      {"transparent-band", transparent_band_page(), a4(109, 696, 133, 711), {"laag"}, {"Eerste", "tekst"}, 1},
      {"text-over-image", text_over_image_page(), a4(109, 696, 133, 711), {"laag"}, {"Eerste", "tekst"}, 1},
      {"overlapping-letters", overlapping_letters_page(), a4(101, 696, 135, 712), {"Midden"}, {"Links", "Rechts"}, 1},
      {"scaled", scaled_page(), {0.1f, 0.1f, 0.3f, 0.05f}, {}, {}},
      {"solid-set", solid_page(), {0.117647f, 0.062273f, 0.113373f, 0.035424f}, {"Potato"}, {"Salad", "axe"}},
      {"self-drawing-form", self_drawing_form_page(), a4(109, 696, 133, 711), {"laag"},
       {"Eerste", "tekst", "Ver weg blijft"}},
      {"spaced", spaced_page(), {180.f / 595, 1 - 560.f / 842, 60.f / 595, 120.f / 842}, {}, {"Dichte", "blijft"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = write_scratch(std::string(c.name) + "-before.pdf", c.pdf);
    const u32 doc = open_pdf(c.pdf);
    const Reply done = redact(doc, {{0, c.mark}});
    ASSERT_EQ(done.action, 0) << done.text();
    const std::string after = saved_and_checked(doc, std::string(c.name) + "-after.pdf");

    const std::string text = run_tool("pdftotext -layout '" + after + "' -").output;
    for (const std::string& w : c.gone) EXPECT_EQ(text.find(w), std::string::npos) << w << " in " << text;
    for (const std::string& object : decoded_objects(after)) {
      for (const std::string& w : c.gone) EXPECT_EQ(object.find(w), std::string::npos) << w << " in " << object.substr(0, 300);
    }
    for (const std::string& w : c.kept) EXPECT_NE(text.find(w), std::string::npos) << w << " not in " << text;
    // Every word pdftotext reads outside the mark before, it reads after.
    std::multiset<std::string> kept;
    for (const PlacedWord& w : placed_words(after)) kept.insert(w.word);
    const PdfNormRect& m = c.mark;
    for (const PlacedWord& w : placed_words(before)) {
      const bool marked = w.x1 > m.x && w.x0 < m.x + m.w && w.y1 > m.y && w.y0 < m.y + m.h;
      if (marked || std::find(c.gone.begin(), c.gone.end(), w.word) != c.gone.end()) continue;
      const auto found = kept.find(w.word);
      EXPECT_NE(found, kept.end()) << "lost the unmarked word " << w.word;
      if (found != kept.end()) kept.erase(found);
    }
    EXPECT_EQ(image_count(after), c.pictures) << "something else was pictured";
  }
}

// The found word in a form that draws itself: PDFium nests the form as
// deep as it goes, and the find marks the word once, where the page shows
// it; the search panel lists it once too.
TEST(RedactionKeepsOutside, AFoundWordInAFormThatDrawsItselfGoesAndNothingIsPictured) {
  const u32 doc = open_pdf(self_drawing_form_page());
  const List<PdfRedaction> marks = marks_for(doc, "laag");
  ASSERT_EQ(marks.size(), 1u);
  const auto listed = answer<List<bridge::PdfSearchHit>>(call(kSearchPage, doc, u32{0}, Str("laag"), false));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].match, "laag");
  const Reply done = redact(doc, marks);
  ASSERT_EQ(done.action, 0) << done.text();
  const std::string after = saved_and_checked(doc, "self-drawing-found-after.pdf");
  const std::string text = run_tool("pdftotext '" + after + "' -").output;
  for (const char* kept : {"Eerste", "tekst", "Ver weg blijft"}) EXPECT_NE(text.find(kept), std::string::npos) << text;
  for (const std::string& object : decoded_objects(after)) EXPECT_EQ(object.find("laag"), std::string::npos) << object;
  EXPECT_EQ(image_count(after), 0);
}

// Text in the page's own content and in three knockout transparency groups
// (forms with /Group << /S /Transparency /K true >>, each of two
// overlapping half-transparent squares, a curved band and two lines of
// text), with the word Jansen in each of the page's lines and over each
// group's band.
Bytes knockout_groups_page() {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = QPDFObjectHandle::parse(helvetica_page());
  QPDFObjectHandle resources = page.getKey("/Resources");
  resources.replaceKey("/ExtGState", QPDFObjectHandle::parse("<< /GS1 << /ca 0.6 /CA 0.6 >> >>"));
  resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
  std::string content;
  for (int line = 0; line < 6; ++line) {
    content += "BT /F1 11 Tf 72 " + std::to_string(780 - 16 * line) + " Td (Regel " + std::to_string(line + 1) +
               " noemt Jansen en nog wat woorden erna) Tj ET\n";
  }
  for (int g = 0; g < 3; ++g) {
    QPDFObjectHandle form = pdf.newStream(
        "q /GS1 gs 1 0 0 rg 0 0 60 60 re f 0 0 1 rg 30 30 60 60 re f\n"
        "0 1 0 rg 0 95 m 60 125 120 85 240 105 c 240 98 l 120 80 60 115 0 90 c f Q\n"
        "BT /F1 11 Tf 0 100 Td (Groep " + std::to_string(g + 1) + " met Jansen erin) Tj ET\n"
        "BT /F1 11 Tf 100 40 Td (Tekst in de groep blijft) Tj ET\n");
    form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 250 120]"));
    form.getDict().replaceKey("/Group", QPDFObjectHandle::parse("<< /S /Transparency /K true >>"));
    form.getDict().replaceKey("/Resources", resources.shallowCopy());
    const std::string name = "/Kg" + std::to_string(g + 1);
    resources.getKey("/XObject").replaceKey(name, form);
    content += "q 1 0 0 1 " + std::to_string(72 + 160 * g % 320) + " " + std::to_string(500 - 150 * g) + " cm " +
               name + " Do Q\n";
  }
  page.replaceKey("/Contents", pdf.newStream(content));
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  return write_memory(pdf);
}

// Two lines in DejaVu Sans added by the program, which embeds the font as a
// CID-keyed TrueType subset (Identity-H), with a word on each to redact.
Bytes cid_truetype_page() {
  constexpr int kAddText = 12;
  const u32 doc = open_pdf(one_page(helvetica_page(), ""));
  const List<Str> lines{"Het dossier van meneer Jansen ligt nog bij de balie.",
                        "Mevrouw Jansen belt morgen terug over de afspraak."};
  answer<bridge::Unit>(call(kAddText, doc, u32{0}, 0.1f, 0.2f, lines, 12.0f, 12.0f, 16.0f, u32{0xFF000000u}, false,
                            false, false, Opt<Str>{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, Opt<Str>{},
                            Opt<Str>{}));
  return answer<Bytes>(call(kSaveBytes, doc));
}

// Pages marked by the hits of a word: every word pdftotext reads outside
// the marks stays text, and no picture is made but of a group's drawing
// under a mark (its band), without the group's text.
TEST(RedactionKeepsOutside, HitsOnCidTrueTypeTextAndInKnockoutGroupsKeepTheOtherWords) {
  const struct {
    const char* name;
    Bytes pdf;
    std::size_t hits;
    int pictures;
  } cases[] = {
      {"cid-truetype", cid_truetype_page(), 2, 0},
      {"knockout-groups", knockout_groups_page(), 9, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = write_scratch(std::string(c.name) + "-hits-before.pdf", c.pdf);
    const int images_before = image_count(before);
    const u32 doc = open_pdf(c.pdf);
    const List<PdfRedaction> marks = marks_for(doc, "Jansen");
    ASSERT_EQ(marks.size(), c.hits);
    const Reply done = redact(doc, marks);
    ASSERT_EQ(done.action, 0) << done.text();
    const std::string after = saved_and_checked(doc, std::string(c.name) + "-hits-after.pdf");
    EXPECT_EQ(run_tool("pdftotext '" + after + "' -").output.find("Jansen"), std::string::npos);
    for (const std::string& object : decoded_objects(after)) {
      EXPECT_EQ(object.find("Jansen"), std::string::npos) << object.substr(0, 400);
    }
    std::multiset<std::string> kept;
    for (const PlacedWord& w : placed_words(after)) kept.insert(w.word);
    std::size_t words = 0;
    for (const PlacedWord& w : placed_words(before)) {
      if (w.word == "Jansen") continue;
      ++words;
      const auto found = kept.find(w.word);
      EXPECT_NE(found, kept.end()) << "lost the unmarked word " << w.word;
      if (found != kept.end()) kept.erase(found);
    }
    EXPECT_GT(words, 10u);
    EXPECT_EQ(image_count(after), images_before + c.pictures) << "something else was pictured";
  }
}

// A form over the whole page with a curve under the mark: only the curve
// is pictured, the form's word under the mark leaves every stream, and
// what the form draws elsewhere is still drawn.
TEST(RedactionKeepsOutside, AFormWithACurveUnderTheMarkKeepsItsOtherObjects) {
  const Bytes pdf = form_curve_page();
  const std::string before = write_scratch("form-curve-before.pdf", pdf);
  const u32 doc = open_pdf(pdf);
  const Reply done = redact(doc, {{0, PdfNormRect{0.234266f, 0.328771f, 0.067636f, 0.03866f}}});
  ASSERT_EQ(done.action, 0) << done.text();
  const std::string after = saved_and_checked(doc, "form-curve-after.pdf");
  for (const std::string& object : decoded_objects(after)) {
    EXPECT_EQ(object.find("Kees"), std::string::npos) << object.substr(0, 400);
  }
  const int curve_before = dark_pixels(before, 295, 250, 455, 350);
  ASSERT_GT(curve_before, 50);
  EXPECT_GT(dark_pixels(after, 295, 250, 455, 350), curve_before * 9 / 10);
  // The stroked rectangles of the form are still drawn.
  EXPECT_GT(dark_pixels(after, 18, 100, 42, 600), 500);
}

// The second page draws the same form with the same resources: it keeps
// them, and its words, as they were.
TEST(RedactionKeepsOutside, AFormSharedWithAnotherPageStaysForThatPage) {
  const u32 doc = open_pdf(form_curve_page(2));
  const Reply done = redact(doc, {{0, PdfNormRect{0.234266f, 0.328771f, 0.067636f, 0.03866f}}});
  ASSERT_EQ(done.action, 0) << done.text();
  const std::string after = saved_and_checked(doc, "form-shared-after.pdf");
  const std::string first = run_tool("pdftotext -f 1 -l 1 '" + after + "' -").output;
  const std::string second = run_tool("pdftotext -f 2 -l 2 '" + after + "' -").output;
  EXPECT_EQ(first.find("Kees"), std::string::npos) << first;
  EXPECT_NE(first.find("orange at trim"), std::string::npos) << first;
  for (const char* word : {"Rotate: 0", "Kees", "orange at trim", "red media rectangle"}) {
    EXPECT_NE(second.find(word), std::string::npos) << word << " not on the second page: " << second;
  }
  QPDF pdf;
  pdf.processFile(after.c_str());
  // The form's text on the first page keeps the form's font.
  std::set<std::string> faces;
  QPDFObjectHandle fonts = QPDFPageDocumentHelper(pdf).getAllPages().at(0).getAttribute("/Resources", false).getKey("/Font");
  for (const std::string& key : fonts.getKeys()) faces.insert(fonts.getKey(key).getKey("/BaseFont").getName());
  EXPECT_TRUE(faces.count("/Times-Roman")) << "the form's font was lost on the first page";
  QPDFPageObjectHelper page = QPDFPageDocumentHelper(pdf).getAllPages().at(1);
  QPDFObjectHandle form = page.getAttribute("/Resources", false).getKey("/XObject").getKey("/Fx1");
  ASSERT_TRUE(form.isStream());
  const auto data = form.getStreamData(qpdf_dl_all);
  EXPECT_NE(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()).find("(Kees)"),
            std::string::npos);
}

// Text written downwards at half width stays in the stream only while no
// glyph of the page under a mark is left there: a mark over its first
// glyphs takes them out (the ink of "a" and "b" of the first "abc"; that of
// its "c" ends 14 pt below the mark), and the second "abc", 200 pt below
// the mark, stays.
TEST(RedactionKeepsOutside, UnplacedGlyphsUnderAMarkDoNotStay) {
  const u32 doc = open_pdf(scaled_page());
  const Reply done = redact(doc, {{0, PdfNormRect{35.f / 595, 32.f / 842, 25.f / 595, 110.f / 842}}});
  ASSERT_EQ(done.action, 0) << done.text();
  const std::string after = saved_and_checked(doc, "scaled-covered.pdf");
  const std::string text = run_tool("pdftotext '" + after + "' - 2>/dev/null").output;
  const std::size_t first_ab = text.find("ab");
  EXPECT_NE(first_ab, std::string::npos) << "the second line went:\n" << text;
  EXPECT_EQ(text.find("ab", first_ab + 1), std::string::npos) << "the first line's \"ab\" is still read:\n" << text;
  EXPECT_LT(text.find("c"), first_ab) << "the first line's \"c\" went:\n" << text;
}

TEST(RedactionKeepsOutside, FiveThousandStrokesUnderOneMarkTakeSeconds) {
  const Bytes pdf = strokes_page(5000);
  const u32 doc = open_pdf(pdf);
  const auto start = std::chrono::steady_clock::now();
  const Reply done = redact(doc, {{0, PdfNormRect{0.1f, 0.1f, 0.3f, 0.05f}}});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(done.action, 0) << done.text();
  const std::string after = saved_and_checked(doc, "strokes-after.pdf");
  const int images = image_count(after);
  std::cout << "5000 strokes under one mark: " << seconds << " s, " << images << " images\n";
  EXPECT_LT(seconds, 20.0);
  // The strokes cut by the mark's edge lie near one another: a few
  // pictures, not one each.
  EXPECT_LT(images, 100);
  EXPECT_NE(run_tool("pdftotext '" + after + "' -").output.find("Paths page"), std::string::npos);
}

}  // namespace
}  // namespace folvane::test
