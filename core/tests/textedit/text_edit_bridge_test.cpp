// The in-place text edits through the bridge (ids 18, 19 and 41): their
// refusals in order, block and object edits, undo with the previous layout,
// and the replacement font when a font cannot show the new text.
#include <gtest/gtest.h>

#include <cmath>

#include "textedit/textedit_fixtures.h"

namespace folvane::test {
namespace {

// A two-line Helvetica paragraph (objects 0 and 1), an image (2) and a
// heading in Helvetica-Bold (3).
const char* kParagraphPage =
    "BT /F1 12 Tf 72 700 Td (Eerste regel van de alinea) Tj ET\n"
    "BT /F1 12 Tf 72 686 Td (tweede regel van de alinea) Tj ET\n"
    "q 20 0 0 20 300 300 cm /Im1 Do Q\n"
    "BT /F2 18 Tf 72 760 Td (Kop) Tj ET\n";

void raise(u32 doc, PdfLock level) {
  EXPECT_EQ(core().call_sync(kRaiseLock, CoreHarness::args(doc, level)).raw, (Bytes{0}));
}

TEST(TextEditBridge, LockRefusalsComeFirstThenTheFallbackRecord) {
  const PdfFallbackFont empty{};
  const struct {
    PdfLock level;
    const char* text;
  } locks[] = {
      {PdfLock::sealed, "dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd"},
      {PdfLock::signOnly, "dit document is vergrendeld: je kunt alleen nog een handtekening zetten"},
  };
  for (const auto& l : locks) {
    const u32 doc = open_pdf(text_pdf({kParagraphPage}));
    raise(doc, l.level);
    EXPECT_EQ(error_of(edit_block(doc, 0, {0}, "x", empty)), std::string("PDF-fout: ") + l.text);
    EXPECT_EQ(error_of(edit_object(doc, 0, 0, "x", empty)), std::string("PDF-fout: ") + l.text);
    EXPECT_EQ(error_of(remove_objects(doc, 0, {0})), std::string("PDF-fout: ") + l.text);
    EXPECT_EQ(item_texts(doc).size(), 3u);
  }
  const u32 doc = open_pdf(text_pdf({kParagraphPage}));
  EXPECT_EQ(error_of(edit_block(doc, 0, {0}, "x", empty)), "geen vervangend lettertype opgegeven");
  EXPECT_EQ(error_of(edit_object(doc, 0, 0, "x", empty)), "geen vervangend lettertype opgegeven");
  // A record that names a family is a replacement, unused while the
  // block's own font shows the text.
  EXPECT_FALSE(answer<PdfBlockEditResult>(edit_block(doc, 0, {0}, "x", builtin("helvetica"))).flag);
}

TEST(TextEditBridge, RefusalsOfTheJobs) {
  const u32 doc = open_pdf(text_pdf({kParagraphPage}));
  const struct {
    const char* what;
    Reply reply;
    std::string text;
  } cases[] = {
      {"block: no objects", edit_block(doc, 0, {}, "x"), "PDF-fout: geen tekst om te wijzigen"},
      {"block: an image", edit_block(doc, 0, {0, 2}, "x"), "PDF-fout: tekstobjecten niet (meer) gevonden"},
      {"block: past the objects", edit_block(doc, 0, {9}, "x"), "PDF-fout: tekstobjecten niet (meer) gevonden"},
      {"block: missing page", edit_block(doc, 4, {0}, "x"), "pagina 4 bestaat niet"},
      {"block: unknown document", edit_block(9999, 0, {0}, "x"), "onbekend document (9999)"},
      {"object: an image", edit_object(doc, 0, 2, "x"), "PDF-fout: object 2 is geen tekst"},
      {"object: missing page", edit_object(doc, 1, 0, "x"), "pagina 1 bestaat niet"},
      {"object: beyond WinAnsi", edit_object(doc, 0, 0, "Ωmega"), "MISSING_GLYPHS:Helvetica"},
      {"block: beyond WinAnsi", edit_block(doc, 0, {0, 1}, "Ωmega"), "MISSING_GLYPHS:Helvetica"},
      {"block: replacement file missing", edit_block(doc, 0, {0}, "Ωmega", font_file("/bestaat/niet.ttf")),
       "bestandsfout: /bestaat/niet.ttf: No such file or directory (os error 2)"},
      {"remove: past the objects", remove_objects(doc, 0, {1, 4}), "PDF-fout: object 4 bestaat niet"},
      {"remove: missing page", remove_objects(doc, 3, {}), "pagina 3 bestaat niet"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.reply), c.text) << c.what;
  EXPECT_EQ(item_texts(doc), (std::vector<std::string>{"Eerste regel van de alinea", "tweede regel van de alinea", "Kop"}));
  EXPECT_EQ(tool_on("qpdf --check {}", saved_bytes(doc)).find("No syntax or stream encoding errors") != std::string::npos,
            true);
}

TEST(TextEditBridge, BlockEditReplacesTheLinesAndUndoPutsThemBack) {
  // Upright and on a page stored turned by 90 degrees that reads upright:
  // the previous layout is in the page's own (user) space either way.
  for (int rotate : {0, 90}) {
    SCOPED_TRACE(rotate);
    const TextPage page = rotate == 0 ? TextPage(kParagraphPage) : turned_copy(TextPage(kParagraphPage), rotate);
    const Bytes original = text_pdf({page});
    const u32 doc = open_pdf(original);
    const auto edited = answer<PdfBlockEditResult>(edit_block(doc, 0, {1, 0, 0}, "Nieuw\n\nderde regel", kNoFallback));
    // Four objects, two removed: the new ones take their place, 0 and 1, in
    // line order.
    EXPECT_EQ(edited.objects, (List<u32>{0, 1}));
    EXPECT_EQ(edited.lines, (List<Str>{"Nieuw", "derde regel"}));
    EXPECT_FALSE(edited.flag);
    ASSERT_EQ(edited.previous.lefts.size(), 2u);
    if (rotate == 0) {
      EXPECT_NEAR(edited.previous.lefts[0], 72, 0.01);
      EXPECT_NEAR(edited.previous.baselines[0], 700, 0.01);
      EXPECT_NEAR(edited.previous.baselines[1], 686, 0.01);
    } else {  // (x, y) shown is (842 - y, x) stored
      EXPECT_NEAR(edited.previous.lefts[0], 842 - 700, 0.01);
      EXPECT_NEAR(edited.previous.baselines[0], 72, 0.01);
      EXPECT_NEAR(edited.previous.lefts[1], 842 - 686, 0.01);
    }
    EXPECT_NEAR(edited.previous.lineHeight, 14, 0.01);
    const List<PdfTextItem> now = items(doc);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0].text, "Nieuw");
    EXPECT_EQ(now[1].text, "derde regel");
    // The empty middle line keeps its place: the third line is two steps down.
    EXPECT_NEAR((now[1].rect.y - now[0].rect.y) * 842, 28, 0.5);

    // Undo: the old text at the old positions.
    const auto undone = answer<PdfBlockEditResult>(edit_block(
        doc, 0, edited.objects, "Eerste regel van de alinea\ntweede regel van de alinea", kNoFallback, false,
        PdfLineLayout{edited.previous.lefts, edited.previous.baselines, edited.previous.lineHeight}));
    // The page as it was: its own objects again.
    EXPECT_EQ(undone.objects, (List<u32>{0, 1}));
    const std::vector<WordBox> words = word_boxes(saved_bytes(doc));
    const std::vector<WordBox> before = word_boxes(original);
    ASSERT_GE(before.size(), 6u);
    ASSERT_EQ(words.size(), before.size());
    for (const WordBox& w : before) {
      bool found = false;
      for (const WordBox& n : words) {
        found = found || (n.word == w.word && std::fabs(n.x0 - w.x0) <= 0.5 && std::fabs(n.y0 - w.y0) <= 0.5 &&
                          std::fabs(n.x1 - w.x1) <= 0.5 && std::fabs(n.y1 - w.y1) <= 0.5);
      }
      EXPECT_TRUE(found) << w.word << " at " << w.x0 << "," << w.y0;
    }
  }
}

TEST(TextEditBridge, RewrapFillsTheBlockLinesAndGoesOnBelow) {
  const u32 doc = open_pdf(text_pdf({kParagraphPage}));
  // Courier-like widths are not needed: each line holds what fits its width.
  const std::string text = "een twee drie vier vijf zes zeven acht negen tien elf twaalf dertien veertien vijftien";
  const auto edited = answer<PdfBlockEditResult>(edit_block(doc, 0, {0, 1}, text, kNoFallback, true));
  ASSERT_GE(edited.lines.size(), 3u);
  std::string joined;
  for (const Str& l : edited.lines) joined += (joined.empty() ? "" : " ") + l;
  EXPECT_EQ(joined, text);
  const List<PdfTextItem> now = items(doc);
  ASSERT_EQ(now.size(), 2 + edited.lines.size() - 1);
  // Lines beyond the block's two follow at its line height; the lines stand
  // where the block stood, before the heading.
  const std::size_t last = edited.lines.size() - 1;
  EXPECT_NEAR((now[last].rect.y - now[last - 1].rect.y) * 842, 14, 0.5);
}

TEST(TextEditBridge, TextOutsideTheFontIsRefusedUnlessAReplacementShowsIt) {
  // Łódź and the ij ligature lie below U+0250: the rule trusts Helvetica with
  // them, but the standard font cannot write them.
  const u32 doc = open_pdf(text_pdf({kParagraphPage}));
  EXPECT_EQ(error_of(edit_block(doc, 0, {0, 1}, "Łódź ĳ")), "MISSING_GLYPHS:Helvetica");
  EXPECT_EQ(error_of(edit_object(doc, 0, 0, "Łódź ĳ")), "MISSING_GLYPHS:Helvetica");
  EXPECT_EQ(error_of(edit_block(doc, 0, {0, 1}, "Łódź", builtin("times"))),
            "PDF-fout: het vervangende lettertype kan deze tekens niet tonen");
  EXPECT_EQ(item_texts(doc).size(), 3u);
  EXPECT_EQ(squeezed(pdftotext(saved_bytes(doc))).find("ÿ"), std::string::npos);

  const std::size_t before = saved_bytes(doc).size();
  const auto edited = answer<PdfBlockEditResult>(edit_block(doc, 0, {0, 1}, "Łódź ĳ", font_file(kDejaVu)));
  EXPECT_TRUE(edited.flag);
  const Bytes bytes = saved_bytes(doc);
  EXPECT_NE(squeezed(pdftotext(bytes)).find("Łódźĳ"), std::string::npos) << pdftotext(bytes);
  // The replacement goes in as a tagged subset of the glyphs written, not
  // the whole font of 740 kB.
  bool cid = false;
  for (const FontRow& f : pdffonts(bytes)) {
    if (!f.embedded || f.type.find("CID") == std::string::npos) continue;
    cid = true;
    EXPECT_TRUE(f.name.size() > 7 && f.name[6] == '+' && f.name.find("DejaVuSans") == 7) << f.name;
  }
  EXPECT_TRUE(cid);
  EXPECT_LT(bytes.size(), before + 20 * 1024);
}

TEST(TextEditBridge, ObjectEditCutsTheObjectAndWritesItsLinesInItsPlace) {
  const u32 doc = open_pdf(text_pdf({kParagraphPage}));
  // Object 0 is cut out and its lines written where it stood, nothing for
  // the blank ones; the three after it move down by the further line.
  const auto kept = answer<PdfObjectEditResult>(edit_object(doc, 0, 0, "Een\n \ndrie\n"));
  EXPECT_EQ(kept.value, 0u);
  EXPECT_FALSE(kept.flag);
  EXPECT_EQ(kept.objects, (List<u32>{1}));
  EXPECT_EQ(item_texts(doc), (std::vector<std::string>{"Een", "drie", "tweede regel van de alinea", "Kop"}));

  const auto single = answer<PdfObjectEditResult>(edit_object(doc, 0, 4, "Kop twee"));
  EXPECT_EQ(single.value, 4u);
  EXPECT_TRUE(single.objects.empty());

  // A blank first line has no object: the first line that shows text is
  // the answer's object.
  const auto replaced = answer<PdfObjectEditResult>(edit_object(doc, 0, 0, " \nΩ", font_file(kDejaVu)));
  EXPECT_TRUE(replaced.flag);
  EXPECT_EQ(replaced.value, 0u);
  EXPECT_TRUE(replaced.objects.empty());
  EXPECT_EQ(item_texts(doc), (std::vector<std::string>{"Ω", "drie", "tweede regel van de alinea", "Kop twee"}));
}

TEST(TextEditBridge, RemovalTakesIndicesFromTheTop) {
  const u32 doc = open_pdf(text_pdf({kParagraphPage}));
  answer<bridge::Unit>(remove_objects(doc, 0, {}));
  EXPECT_EQ(item_texts(doc).size(), 3u);
  answer<bridge::Unit>(remove_objects(doc, 0, {1, 3, 1}));
  EXPECT_EQ(item_texts(doc), (std::vector<std::string>{"Eerste regel van de alinea"}));
  EXPECT_EQ(squeezed(pdftotext(saved_bytes(doc))), "Eersteregelvandealinea");
}

}  // namespace
}  // namespace folvane::test
