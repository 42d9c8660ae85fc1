// Edits of a document another producer wrote (reportlab): "Hallo" in an
// embedded DejaVu subset and a two-line Helvetica paragraph, saved (id 46)
// and read back by poppler's tools.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace folvane::test
