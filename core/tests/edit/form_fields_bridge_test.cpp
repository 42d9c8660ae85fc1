// Form fields added through the core's boundary (bridge id 8): the saved
// file passes qpdf's check, and qpdf and PDFium's form interface read the
// fields, names, values and appearances that were asked for.
#include <gtest/gtest.h>
#include <qpdf/QPDFWriter.hh>

#include "edit/edit_fixtures.h"
#include "forms/forms_fixtures.h"
#include "edit/pdfium_form_report.h"

namespace folvane::test {
namespace {

using bridge::PdfFieldKind;
using bridge::PdfNewField;
using forms::FieldFacts;
using forms::PdfiumWidget;

Reply add_fields(u32 doc, const List<PdfNewField>& fields) {
  return core().call_async(kAddFormFields, CoreHarness::args(doc, fields));
}

PdfNewField text_field(float x, float y, float w, float h, u32 page = 0) {
  return PdfNewField{page, PdfNormRect{x, y, w, h}, PdfFieldKind::text, true};
}
PdfNewField check_box(float x, float y, bool checked) {
  return PdfNewField{0, PdfNormRect{x, y, 0.03f, 0.025f}, PdfFieldKind::checkbox, checked};
}

std::vector<std::string> names_of(const std::vector<FieldFacts>& fields) {
  std::vector<std::string> names;
  for (const FieldFacts& f : fields) names.push_back(f.name);
  return names;
}

bool dark(Rgba p) { return p.r < 110 && p.g < 110 && p.b < 110; }

TEST(AddFormFields, TextFieldsAndCheckBoxesAreWrittenAsAsked) {
  const u32 doc = open_document(blank_pdf());
  ASSERT_EQ(add_fields(doc, {text_field(0.1f, 0.1f, 0.3f, 0.03f), check_box(0.5f, 0.1f, true),
                             check_box(0.6f, 0.1f, false), text_field(0.1f, 0.3f, 0.4f, 0.1f)})
                .raw,
            (Bytes{0}));
  const Bytes bytes = saved(doc);
  EXPECT_TRUE(forms::qpdf_check(bytes)) << forms::qpdf_check_output(bytes);

  const std::vector<FieldFacts> fields = forms::read_fields(bytes);
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(names_of(fields),
            (std::vector<std::string>{"Tekstveld 1", "Selectievakje 1", "Selectievakje 2", "Tekstveld 2"}));
  EXPECT_EQ(fields[0].type, "/Tx");
  EXPECT_EQ(fields[0].flags, 0);
  EXPECT_EQ(fields[0].default_appearance, "/Helv 12 Tf 0 g");  // 23.76 high
  EXPECT_EQ(fields[3].flags, 4096);                           // 79.2 high: multi-line
  EXPECT_EQ(fields[3].default_appearance, "/Helv 10 Tf 0 g");
  EXPECT_EQ(fields[1].value, "/Yes");
  EXPECT_EQ(fields[1].appearance_state, "/Yes");
  EXPECT_NE(fields[1].on_appearance.find(" l S Q"), std::string::npos);
  EXPECT_EQ(fields[2].value, "/Off");
  EXPECT_EQ(fields[2].appearance_state, "/Off");
  EXPECT_EQ(forms::form_fonts(bytes), "/Helv /ZaDb");

  const std::vector<PdfiumWidget> widgets = forms::pdfium_widgets(bytes, 0);
  ASSERT_EQ(widgets.size(), 4u);
  EXPECT_EQ(widgets[0].name, "Tekstveld 1");
  EXPECT_EQ(widgets[0].type, forms::kPdfiumTextField);
  EXPECT_NEAR(widgets[0].left, 61.2, 0.01);
  EXPECT_NEAR(widgets[0].top, 712.8, 0.01);
  EXPECT_EQ(widgets[1].type, forms::kPdfiumCheckBox);
  EXPECT_TRUE(widgets[1].checked);
  EXPECT_FALSE(widgets[2].checked);

  // The boxes show where they were placed: a black border, a white inside,
  // and the tick of the box that is on.
  const PdfRendered page = render_page(open_document(bytes), 0, 612, 792);
  EXPECT_TRUE(dark(pixel(page, 61, 90)));
  EXPECT_EQ(pixel(page, 100, 90), (Rgba{255, 255, 255, 255}));
  EXPECT_TRUE(dark(pixel(page, 314, 93))) << "the tick's low point";
  EXPECT_FALSE(dark(pixel(page, 375, 93))) << "no tick in the box that is off";
}

TEST(AddFormFields, NumberingContinuesAcrossBatches) {
  const u32 doc = open_document(blank_pdf());
  ASSERT_EQ(add_fields(doc, {text_field(0.1f, 0.1f, 0.3f, 0.03f), text_field(0.1f, 0.2f, 0.3f, 0.03f)}).raw, (Bytes{0}));
  ASSERT_EQ(add_fields(doc, {text_field(0.1f, 0.3f, 0.3f, 0.03f), check_box(0.5f, 0.3f, false)}).raw, (Bytes{0}));
  const Bytes bytes = saved(doc);
  EXPECT_TRUE(forms::qpdf_check(bytes)) << forms::qpdf_check_output(bytes);
  EXPECT_EQ(names_of(forms::read_fields(bytes)),
            (std::vector<std::string>{"Tekstveld 1", "Tekstveld 2", "Tekstveld 3", "Selectievakje 1"}));
}

// Placeholders "…-1" and "…-10" share a beginning: each field must land in
// its own placeholder, at its own place.
TEST(AddFormFields, BatchOfTwelveKeepsEveryFieldAtItsPlace) {
  const u32 doc = open_document(blank_pdf());
  List<PdfNewField> fields;
  for (int i = 0; i < 12; ++i) fields.push_back(text_field(0.1f, 0.05f + 0.07f * static_cast<float>(i), 0.3f, 0.03f));
  ASSERT_EQ(add_fields(doc, fields).raw, (Bytes{0}));
  const Bytes bytes = saved(doc);
  EXPECT_TRUE(forms::qpdf_check(bytes)) << forms::qpdf_check_output(bytes);
  const std::vector<PdfiumWidget> widgets = forms::pdfium_widgets(bytes, 0);
  ASSERT_EQ(widgets.size(), 12u);
  for (const PdfiumWidget& w : widgets) {
    const int n = std::stoi(w.name.substr(w.name.rfind(' ') + 1));
    ASSERT_GE(n, 1);
    EXPECT_NEAR(w.top, 792 * (1 - (0.05f + 0.07f * static_cast<float>(n - 1))), 0.05) << w.name;
  }
}

TEST(AddFormFields, FieldsOnATurnedPageAreTurnedBackAndShowUpright) {
  const u32 doc = open_document(blank_pdf(1, 90));
  // As shown the page is 792 wide and 612 high.
  ASSERT_EQ(add_fields(doc, {text_field(0.1f, 0.1f, 0.3f, 0.05f),
                             PdfNewField{0, PdfNormRect{0.5f, 0.1f, 0.05f, 0.06f}, PdfFieldKind::checkbox, true}})
                .raw,
            (Bytes{0}));
  const Bytes bytes = saved(doc);
  EXPECT_TRUE(forms::qpdf_check(bytes)) << forms::qpdf_check_output(bytes);
  const std::vector<FieldFacts> fields = forms::read_fields(bytes);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].rotation, 90);
  // 0.05 of 612 shown high: 30.6, above 30, so multi-line.
  EXPECT_EQ(fields[0].flags, 4096);
  const PdfRendered page = render_page(open_document(bytes), 0, 792, 612);
  // The text field's border along its shown left edge; white inside.
  EXPECT_TRUE(dark(pixel(page, 79, 75)));
  EXPECT_EQ(pixel(page, 150, 75), (Rgba{255, 255, 255, 255}));
  // The tick's low point as shown: 0.42 across and 0.28 up from the bottom
  // of the box (39.6 × 36.72 shown).
  const u32 tick_x = static_cast<u32>(396 + 0.42f * 39.6f), tick_y = static_cast<u32>(61.2f + 0.72f * 36.72f);
  EXPECT_TRUE(dark(pixel(page, tick_x, tick_y))) << tick_x << "," << tick_y;
}

// This PDFium writes the fields' placeholders inside the page's annotation
// list, after the comments already there: words in a comment's text such as
// "stream" or "object", or text that reads like an object header, must not
// hide the page object they stand in.
TEST(AddFormFields, PageWithACommentMentioningKeywordsTakesFields) {
  for (const char* comment : {"mainstream", "Dit object klopt niet", "zie obj. 3", "zie 1 0 obj", "zie 3 0 obj"}) {
    SCOPED_TRACE(comment);
    PdfBuilder b;
    b.page({"", "[0 0 612 792]", std::nullopt, 0,
            std::string("/Annots [<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (") + comment + ") >>]"});
    const u32 doc = open_document(b.build());
    ASSERT_EQ(add_fields(doc, {text_field(0.1f, 0.1f, 0.3f, 0.03f)}).raw, (Bytes{0}));
    const Bytes bytes = saved(doc);
    EXPECT_TRUE(forms::qpdf_check(bytes)) << forms::qpdf_check_output(bytes);
    EXPECT_EQ(names_of(forms::read_fields(bytes)), (std::vector<std::string>{"Tekstveld 1"}));
    EXPECT_EQ(forms::page_annotations(bytes).size(), 2u) << "the comment and the field";
  }
}

TEST(AddFormFields, EmptyBatchStillGivesTheDocumentItsForm) {
  const u32 doc = open_document(blank_pdf());
  ASSERT_EQ(add_fields(doc, {}).raw, (Bytes{0}));
  const Bytes bytes = saved(doc);
  EXPECT_TRUE(forms::qpdf_check(bytes)) << forms::qpdf_check_output(bytes);
  EXPECT_TRUE(forms::read_fields(bytes).empty());
  EXPECT_EQ(forms::form_fonts(bytes), "/Helv /ZaDb");
}

Bytes encrypted_copy(const Bytes& plain) {
  QPDF pdf;
  pdf.processMemoryFile("plain", reinterpret_cast<const char*>(plain.data()), plain.size());
  QPDFWriter w(pdf);
  w.setOutputMemory();
  w.setR6EncryptionParameters("", "eigenaar", true, true, true, true, true, true, qpdf_r3p_full, true);
  w.write();
  auto buffer = w.getBufferSharedPointer();
  return Bytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
}

TEST(AddFormFields, RefusalsLeaveTheDocumentAsItWas) {
  const u32 plain = open_document(blank_pdf());
  const u32 encrypted = open_document(encrypted_copy(blank_pdf()));
  const struct {
    const char* what;
    u32 doc;
    List<PdfNewField> fields;
    const char* error;
  } cases[] = {
      {"encrypted", encrypted, {text_field(0.1f, 0.1f, 0.3f, 0.03f)},
       "PDF-fout: in een beveiligd document kunnen geen formuliervelden worden gezet"},
      {"page missing", plain, {text_field(0.1f, 0.1f, 0.3f, 0.03f), text_field(0.1f, 0.1f, 0.3f, 0.03f, 3)},
       "pagina 3 bestaat niet"},
      {"unknown document", 99, {}, "onbekend document (99)"},
      {"position no number", plain, {text_field(std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.3f, 0.03f)},
       "PDF-fout: ongeldige positie of maat"},
      // Finite, but an infinity in points: the widget would have no /Rect.
      {"position beyond the file's numbers", plain,
       {text_field(0.1f, 0.1f, 0.3f, 0.03f), text_field(1e37f, 0.1f, 1e37f, 0.05f)},
       "PDF-fout: ongeldige positie of maat"},
  };
  for (const auto& c : cases) EXPECT_EQ(add_fields(c.doc, c.fields).text(), c.error) << c.what;
  EXPECT_TRUE(forms::read_fields(saved(plain)).empty());
}

}  // namespace
}  // namespace folvane::test
