// Edits of a document another producer wrote (reportlab): "Hallo" in an
// embedded DejaVu subset and a two-line Helvetica paragraph, saved (id 46)
// and read back by poppler's tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "textedit/textedit_fixtures.h"

namespace folvane::test {
namespace {

constexpr const char* kProducer = R"PY(
import sys
from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
pdfmetrics.registerFont(TTFont("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))
c.setFont("DejaVuSans", 24)
c.drawString(72, 760, "Hallo")
t = c.beginText(72, 700)
t.setFont("Helvetica", 12)
t.textLine("Eerste regel van de alinea")
t.textLine("tweede regel van de alinea")
c.drawText(t)
c.showPage()
c.save()
)PY";

struct Produced {
  u32 doc = 0;
  List<u32> hallo, paragraph;
};

Produced produced() {
  const std::string script = scratch_path("producer.py");
  std::ofstream(script) << kProducer;
  const std::string pdf = scratch_path("produced.pdf");
  const ToolResult r = run_tool("/usr/bin/python3 '" + script + "' '" + pdf + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  Produced p;
  p.doc = open_pdf(read_file(pdf));
  for (const PdfTextBlock& b : blocks(p.doc)) {
    if (b.lines.size() == 1 && b.lines[0] == "Hallo") p.hallo = b.objects;
    if (b.lines.size() == 2) p.paragraph = b.objects;
  }
  EXPECT_FALSE(p.hallo.empty());
  EXPECT_EQ(p.paragraph.size(), 2u);
  return p;
}

// The document saved through the bridge (id 46) and read back.
Bytes saved_through_46(u32 doc, const std::string& name) {
  const std::string path = scratch_path(name);
  answer<bridge::Unit>(call(kSave, doc, Str(path)));
  return read_file(path);
}

std::size_t rows_named(const std::vector<FontRow>& rows, const std::string& name, bool embedded) {
  std::size_t n = 0;
  for (const FontRow& r : rows) n += (r.name == name && r.embedded == embedded) ? 1 : 0;
  return n;
}

TEST(ProducedDocument, SubsetFontShowsOnlyItsOwnCharacters) {
  const Produced p = produced();
  EXPECT_EQ(error_of(edit_block(p.doc, 0, p.hallo, "Hello")), "MISSING_GLYPHS:DejaVuSans");
  const std::vector<FontRow> before = pdffonts(saved_through_46(p.doc, "unchanged.pdf"));
  ASSERT_EQ(before.size(), 2u);

  // The characters the subset already shows are covered.
  EXPECT_FALSE(answer<PdfBlockEditResult>(edit_block(p.doc, 0, p.hallo, "Hal lo")).flag);
  List<u32> hallo;
  for (const PdfTextBlock& b : blocks(p.doc)) {
    if (b.lines == List<Str>{"Hal lo"}) hallo = b.objects;
  }
  ASSERT_FALSE(hallo.empty());
  const auto edited = answer<PdfBlockEditResult>(edit_block(p.doc, 0, hallo, "Hello", builtin("helvetica")));
  EXPECT_TRUE(edited.flag);
  const Bytes bytes = saved_through_46(p.doc, "hello.pdf");
  EXPECT_NE(pdftotext(bytes).find("Hello"), std::string::npos) << pdftotext(bytes);
  const std::vector<FontRow> after = pdffonts(bytes);
  EXPECT_EQ(rows_named(after, "Helvetica", false), rows_named(before, "Helvetica", false) + 1);
}

TEST(ProducedDocument, SubsetCharactersShownOnAnyPageCount) {
  // One subset for the document: page 1 shows "o" in it, page 3 "Hallo".
  const std::string script = scratch_path("three.py");
  std::ofstream(script) << "import sys\n"
                           "from reportlab.pdfgen import canvas\n"
                           "from reportlab.pdfbase import pdfmetrics\n"
                           "from reportlab.pdfbase.ttfonts import TTFont\n"
                           "pdfmetrics.registerFont(TTFont('DejaVuSans', '" << kDejaVu << "'))\n"
                           "c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))\n"
                           "for text in ['o', '', 'Hallo']:\n"
                           "    c.setFont('DejaVuSans', 24)\n"
                           "    c.drawString(72, 760, text)\n"
                           "    c.showPage()\n"
                           "c.save()\n";
  const std::string pdf = scratch_path("three.pdf");
  ASSERT_EQ(run_tool("/usr/bin/python3 '" + script + "' '" + pdf + "'").status, 0);
  const u32 doc = open_pdf(read_file(pdf));
  EXPECT_EQ(error_of(edit_block(doc, 0, {0}, "Hello")), "MISSING_GLYPHS:DejaVuSans");
  EXPECT_EQ(answer<PdfBlockEditResult>(edit_block(doc, 0, {0}, "Hal\nlaH")).lines, (List<Str>{"Hal", "laH"}));
}

TEST(ProducedDocument, CoveredParagraphEditBringsNoNewFont) {
  const Produced p = produced();
  const std::size_t fonts = pdffonts(saved_through_46(p.doc, "before.pdf")).size();
  const auto edited =
      answer<PdfBlockEditResult>(edit_block(p.doc, 0, p.paragraph, "Nieuwe eerste regel\nen een tweede", kNoFallback));
  EXPECT_FALSE(edited.flag);
  const Bytes bytes = saved_through_46(p.doc, "paragraph.pdf");
  EXPECT_EQ(squeezed(pdftotext(bytes)), "HalloNieuweeersteregeleneentweede");
  EXPECT_EQ(pdffonts(bytes).size(), fonts);
  EXPECT_EQ(run_tool("qpdf --check '" + scratch_path("paragraph.pdf") + "'").status, 0);
}

TEST(ProducedDocument, LettersTheStandardFontCannotWriteNeedAReplacement) {
  const Produced p = produced();
  EXPECT_EQ(error_of(edit_block(p.doc, 0, p.paragraph, "Łódź")), "MISSING_GLYPHS:Helvetica");
  EXPECT_EQ(squeezed(pdftotext(saved_through_46(p.doc, "refused.pdf"))), "HalloEersteregelvandealineatweederegelvandealinea");

  EXPECT_TRUE(answer<PdfBlockEditResult>(edit_block(p.doc, 0, p.paragraph, "Łódź", font_file(kDejaVu))).flag);
  const Bytes bytes = saved_through_46(p.doc, "lodz.pdf");
  EXPECT_EQ(squeezed(pdftotext(bytes)), "HalloŁódź");
  bool cid = false;
  for (const FontRow& f : pdffonts(bytes)) cid = cid || (f.embedded && f.type.find("CID") != std::string::npos);
  EXPECT_TRUE(cid);
}

// A grey page as Ghostscript or poppler draws it: each pixel dark or not.
struct InkMap {
  int width = 0, height = 0;
  std::vector<bool> dark;
};

InkMap ink_map(const std::string& pgm_path) {
  const Bytes pgm = read_file(pgm_path);
  // The header: "P5", width, height and the largest value, comments between.
  std::vector<std::string> header;
  std::size_t at = 0;
  while (header.size() < 4 && at < pgm.size()) {
    if (pgm[at] == '#') {
      while (at < pgm.size() && pgm[at] != '\n') ++at;
    } else if (std::isspace(pgm[at])) {
      ++at;
    } else {
      std::string token;
      while (at < pgm.size() && !std::isspace(pgm[at])) token += static_cast<char>(pgm[at++]);
      header.push_back(token);
    }
  }
  InkMap map;
  if (header.size() < 4 || header[0] != "P5") return map;
  map.width = std::stoi(header[1]);
  map.height = std::stoi(header[2]);
  const std::size_t pixels = static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height);
  const std::size_t start = at + 1;  // one white-space octet after the largest value
  if (pgm.size() < start + pixels) return {};
  for (std::size_t i = 0; i < pixels; ++i) map.dark.push_back(pgm[start + i] < 128);
  return map;
}

// Ghostscript's and poppler's drawings of a page at 100 dpi: of the pixels
// either draws dark, the share that has no dark pixel of the other drawing
// within one pixel (the two round the page size apart by one pixel).
double drawings_differ(const std::string& pdf) {
  const std::string gs = scratch_path("gs.pgm");
  const ToolResult ghostscript =
      run_tool("gs -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pgmraw -r100 -o '" + gs + "' '" + pdf + "'");
  EXPECT_EQ(ghostscript.status, 0);
  // Helvetica, which the page's resources keep after an edit took its
  // text, is not embedded: Ghostscript draws it with its own face.
  std::string substitutes = ghostscript.output;
  for (std::size_t at; (at = substitutes.find("Loading font Helvetica (or substitute)")) != std::string::npos;) {
    substitutes.erase(at, std::string("Loading font Helvetica (or substitute)").size());
  }
  EXPECT_EQ(substitutes.find("substitute"), std::string::npos) << "Ghostscript used the embedded fonts";
  EXPECT_EQ(run_tool("pdftoppm -gray -r 100 -singlefile '" + pdf + "' '" + scratch_path("poppler") + "'").status, 0);
  const InkMap a = ink_map(gs), b = ink_map(scratch_path("poppler.pgm"));
  const int width = std::min(a.width, b.width), height = std::min(a.height, b.height);
  const auto dark = [](const InkMap& m, int x, int y) {
    return x >= 0 && y >= 0 && x < m.width && y < m.height && m.dark[static_cast<std::size_t>(y * m.width + x)];
  };
  std::size_t inked = 0, unmatched = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (const auto& [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if (!dark(*one, x, y)) continue;
        ++inked;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy) {
          for (int dx = -1; dx <= 1 && !near; ++dx) near = dark(*other, x + dx, y + dy);
        }
        unmatched += near ? 0 : 1;
      }
    }
  }
  return inked == 0 ? 1.0 : static_cast<double>(unmatched) / static_cast<double>(inked);
}

// An OpenType font with CFF outlines (P052 from the URW set) is embedded as
// one, by an in-place edit and a new text box alike: poppler finds the font
// file it expects, and Ghostscript draws the lines in it as poppler does.
TEST(ProducedDocument, OpenTypeCffFontIsStoredAsCff) {
  const std::string p052 = "/usr/share/fonts/opentype/urw-base35/P052-Roman.otf";
  const Produced p = produced();
  EXPECT_TRUE(answer<PdfBlockEditResult>(edit_block(p.doc, 0, p.paragraph, "Łódź aan de Wisła\nen Kraków", font_file(p052))).flag);
  answer<bridge::Unit>(call(kAddText, p.doc, u32{0}, 0.1f, 0.5f, List<Str>{"Een nieuwe regel in P052"}, 24.0f, 24.0f,
                            28.0f, u32{0xFF000000u}, false, false, false, Opt<Str>{p052}, Opt<Str>{}, Opt<Str>{}));
  const Bytes bytes = saved_through_46(p.doc, "p052.pdf");
  const std::string path = scratch_path("p052.pdf");
  EXPECT_EQ(squeezed(pdftotext(bytes)), "HalloŁódźaandeWisłaenKrakówEennieuweregelinP052");

  const ToolResult fonts = run_tool("pdffonts '" + path + "'");
  EXPECT_EQ(fonts.output.find("Syntax"), std::string::npos) << fonts.output;
  std::size_t p052_rows = 0;
  for (const FontRow& f : pdffonts(bytes)) {
    if (f.name.find("P052-Roman") == std::string::npos) continue;
    ++p052_rows;
    EXPECT_EQ(f.type, "CID Type 0C (OT)");
    EXPECT_TRUE(f.embedded);
  }
  EXPECT_EQ(p052_rows, 2u);
  const ToolResult text = run_tool("pdftotext '" + path + "' /dev/null");
  EXPECT_EQ(text.output, "");
  EXPECT_EQ(run_tool("qpdf --check '" + path + "'").status, 0);
  EXPECT_LT(drawings_differ(path), 0.01);
}

}  // namespace
}  // namespace folvane::test
