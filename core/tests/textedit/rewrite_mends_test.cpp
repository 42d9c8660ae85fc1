// What the page rewrite guards: on a page whose content PDFium cannot write
// back (a shading, an inline image, Type3 text), edits and removals cut in
// the content stream leave all of it as it was, while text that cannot be
// cut (a font whose widths are not known) goes through the rewrite and is
// refused with nothing changed; and a heading drawn twice to look bold is
// edited as one.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "textedit/textedit_fixtures.h"

namespace folvane::test {
namespace {

// One content stream: Helvetica text (object 0), a clipped axial shading,
// an inline image and a line of Type3 text, its glyphs upright or turned a
// quarter by the font's matrix.
Bytes page_with_unwritable_content(const std::string& type3_matrix = "[0.001 0 0 0.001 0 0]") {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle helvetica = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  QPDFObjectHandle glyph = pdf.newStream("1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f");
  QPDFObjectHandle type3 = QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix " + type3_matrix +
      " /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1000] >>");
  QPDFObjectHandle procs = QPDFObjectHandle::newDictionary();
  procs.replaceKey("/a", glyph);
  type3.replaceKey("/CharProcs", procs);
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", helvetica);
  fonts.replaceKey("/T3", pdf.makeIndirectObject(type3));
  QPDFObjectHandle shadings = QPDFObjectHandle::parse(
      "<< /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 300 0] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>");
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/Font", fonts);
  resources.replaceKey("/Shading", shadings);
  const std::string content = std::string(
                                  "BT /F1 12 Tf 72 700 Td (Te wijzigen tekst) Tj ET\n"
                                  "q 100 100 200 100 re W n /Sh1 sh Q\n"
                                  "q 50 0 0 50 300 400 cm BI /W 2 /H 2 /CS /G /BPC 8 ID ") +
                              std::string("\x40\x80\xC0\xFF", 4) +
                              " EI Q\nBT /T3 20 Tf 72 500 Td (aaa) Tj ET\n";
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", pdf.newStream(content));
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setStaticID(true);
  writer.write();
  const auto buffer = writer.getBufferSharedPointer();
  return Bytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
}

TEST(RewriteMends, ContentPdfiumCannotWriteIsKeptByEveryEdit) {
  const Bytes original = page_with_unwritable_content();
  const u32 doc = open_pdf(original);
  const auto before = answer<bridge::PdfRendered>(call(kRender, doc, u32{0}, u32{298}, u32{421}));
  // The shading, the inline image and the Type3 text render as before.
  const auto drawn_as_before = [&](const bridge::PdfRendered& now) {
    for (const auto& [x, y] : {std::pair{100u, 345u}, std::pair{160u, 210u}, std::pair{45u, 166u}}) {
      const std::size_t at = (static_cast<std::size_t>(y) * now.width + x) * 4;
      for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(now.pixels[at + k], before.pixels[at + k]) << x << "," << y;
    }
  };

  // Text in a Type3 font turned by its matrix cannot be measured glyph by
  // glyph: chosen by its operator, it goes whole, and the new line stands
  // where it stood; the shading and the inline image are drawn as before.
  const Bytes turned_page = page_with_unwritable_content("[0 0.001 -0.001 0 0 0]");
  const u32 uncut = open_pdf(turned_page);
  u32 turned = 0;
  for (const PdfTextItem& i : items(uncut)) {
    if (i.text == "aaa") turned = i.index;
  }
  ASSERT_GT(turned, 0u);
  const auto uncut_before = answer<bridge::PdfRendered>(call(kRender, uncut, u32{0}, u32{298}, u32{421}));
  EXPECT_TRUE(answer<PdfObjectEditResult>(edit_object(uncut, 0, turned, "Ω", font_file(kDejaVu))).flag);
  std::vector<std::string> texts_after;
  for (const PdfTextItem& i : items(uncut)) texts_after.push_back(std::string(i.text));
  EXPECT_EQ(texts_after, (std::vector<std::string>{"Te wijzigen tekst", "Ω"}));
  const auto uncut_after = answer<bridge::PdfRendered>(call(kRender, uncut, u32{0}, u32{298}, u32{421}));
  for (const auto& [x, y] : {std::pair{100u, 345u}, std::pair{160u, 210u}}) {
    const std::size_t at = (static_cast<std::size_t>(y) * uncut_after.width + x) * 4;
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(uncut_after.pixels[at + k], uncut_before.pixels[at + k]) << x << "," << y;
  }
  EXPECT_EQ(run_tool("qpdf --check '" + write_scratch("turned-after.pdf", saved_bytes(uncut)) + "'").status, 0);

  // Added text goes into a stream of its own: the page's own stream is not
  // rewritten, the rehearsal finds everything in place, and the text is added.
  answer<bridge::Unit>(call(kAddText, doc, u32{0}, 0.1f, 0.9f, List<Str>{"Nieuw"}, 12.0f, 12.0f, 14.0f,
                            u32{0xFF000000u}, false, false, false, Opt<Str>{}, Opt<Str>{}, Opt<Str>{"helvetica"}));
  const Bytes added = saved_bytes(doc);
  EXPECT_EQ(squeezed(pdftotext(added)).find("Tewijzigentekst"), 0u) << pdftotext(added);
  EXPECT_NE(squeezed(pdftotext(added)).find("Nieuw"), std::string::npos);
  drawn_as_before(answer<bridge::PdfRendered>(call(kRender, open_pdf(added), u32{0}, u32{298}, u32{421})));

  // Edits of a block and of one object, and a removal, cut the text out
  // where it stands: the rest of the stream is not written anew.
  const u32 cut = open_pdf(original);
  const auto edited = answer<PdfBlockEditResult>(edit_block(cut, 0, {0}, "Gewijzigd"));
  EXPECT_EQ(squeezed(pdftotext(saved_bytes(cut))), "Gewijzigdaaa");
  drawn_as_before(answer<bridge::PdfRendered>(call(kRender, cut, u32{0}, u32{298}, u32{421})));
  answer<bridge::Unit>(remove_objects(cut, 0, edited.objects));
  EXPECT_EQ(squeezed(pdftotext(saved_bytes(cut))), "aaa");
  drawn_as_before(answer<bridge::PdfRendered>(call(kRender, cut, u32{0}, u32{298}, u32{421})));
  const struct {
    const char* what;
    std::string text;
    Opt<PdfFallbackFont> fallback;
  } objects[] = {
      {"object edit", "Gewijzigd", kNoFallback},
      {"object edit in a replacement", "Ω", font_file(kDejaVu)},
  };
  for (const auto& c : objects) {
    const u32 one = open_pdf(original);
    const auto result = answer<PdfObjectEditResult>(edit_object(one, 0, 0, c.text, c.fallback));
    EXPECT_EQ(result.flag, c.fallback.has_value()) << c.what;
    EXPECT_EQ(squeezed(pdftotext(saved_bytes(one))), c.text + "aaa") << c.what;
    drawn_as_before(answer<bridge::PdfRendered>(call(kRender, one, u32{0}, u32{298}, u32{421})));
  }
}

TEST(RewriteMends, TextDrawnTwiceToLookBoldIsEditedAsOne) {
  // The heading twice 0.3 pt apart: the text page keeps the characters of
  // the first only, so the block holds only that one.
  const u32 doc = open_pdf(text_pdf({{"BT /F2 18 Tf 72 760 Td (Koptekst) Tj ET\n"
                                      "BT /F2 18 Tf 72.3 760 Td (Koptekst) Tj ET\n"
                                      "BT /F1 12 Tf 72 600 Td (Alinea) Tj ET\n"}}));
  List<u32> heading;
  for (const PdfTextBlock& b : blocks(doc)) {
    if (b.first.size > 15) heading = b.objects;
  }
  ASSERT_EQ(heading, (List<u32>{0}));
  const auto edited = answer<PdfBlockEditResult>(edit_block(doc, 0, heading, "Nieuwe kop"));
  // Objects 0 and 1 removed: the new line takes their place, the first of
  // two.
  EXPECT_EQ(edited.objects, (List<u32>{0}));
  EXPECT_EQ(squeezed(pdftotext(saved_bytes(doc))), "NieuwekopAlinea");

  // Removing a text object takes its copy along too.
  const u32 again = open_pdf(text_pdf({{"BT /F2 18 Tf 72 760 Td (Koptekst) Tj ET\n"
                                        "BT /F2 18 Tf 72.3 760 Td (Koptekst) Tj ET\n"
                                        "BT /F1 12 Tf 72 600 Td (Alinea) Tj ET\n"}}));
  answer<bridge::Unit>(remove_objects(again, 0, {0}));
  EXPECT_EQ(squeezed(pdftotext(saved_bytes(again))), "Alinea");
}

}  // namespace
}  // namespace folvane::test
