// Redaction keeps the document's form. A form whose fields have no
// appearance of their own (/NeedAppearances) is drawn from its values: the
// fields outside the mark keep their texts (pdftotext), /NeedAppearances,
// /DR and /DA stay, and the field whose widget lay under the mark goes
// from /Fields with its widget. The same holds for a field of two widgets
// of which one lay under the mark, and the form of ReportLab with
// appearances written by its producer.
#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

struct Field {
  const char* name;
  const char* value;
  float left, bottom;  // of a 200 × 20 widget
};

// The page of add_text_page (300 × 200) with the form over it.
Bytes form_document() {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = fixture_detail::add_text_page(pdf, "Formulier");
  page.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 595 842]"));
  QPDFObjectHandle helv = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  QPDFObjectHandle fields = QPDFObjectHandle::newArray();
  QPDFObjectHandle annots = QPDFObjectHandle::newArray();
  const Field list[] = {{"naam", "Pieter Bakker", 50, 700}, {"plaats", "Amersfoort", 50, 600},
                        {"kenmerk", "Geheimkenmerk", 50, 500}};
  for (const Field& f : list) {
    QPDFObjectHandle w = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Widget /FT /Tx /F 4 /DA (/Helv 12 Tf 0 g) /Rect [" + std::to_string(f.left) + " " +
        std::to_string(f.bottom) + " " + std::to_string(f.left + 200) + " " + std::to_string(f.bottom + 20) + "] >>"));
    w.replaceKey("/T", QPDFObjectHandle::newString(f.name));
    w.replaceKey("/V", QPDFObjectHandle::newString(f.value));
    w.replaceKey("/P", page);
    fields.appendItem(w);
    annots.appendItem(w);
  }
  // One field shown twice: once beside the mark, once under it.
  QPDFObjectHandle twice = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /FT /Tx /T (code) /V (Tweeling) >>"));
  QPDFObjectHandle kids = QPDFObjectHandle::newArray();
  for (const char* rect : {"[300 700 500 720]", "[300 500 500 520]"}) {
    QPDFObjectHandle w = pdf.makeIndirectObject(
        QPDFObjectHandle::parse(std::string("<< /Type /Annot /Subtype /Widget /F 4 /Rect ") + rect + " >>"));
    w.replaceKey("/Parent", twice);
    w.replaceKey("/P", page);
    kids.appendItem(w);
    annots.appendItem(w);
  }
  twice.replaceKey("/Kids", kids);
  fields.appendItem(twice);
  page.replaceKey("/Annots", annots);
  QPDFObjectHandle form = QPDFObjectHandle::parse("<< /NeedAppearances true /DA (/Helv 0 Tf 0 g) >>");
  form.replaceKey("/Fields", fields);
  form.replaceKey("/DR", QPDFObjectHandle::newDictionary());
  form.getKey("/DR").replaceKey("/Font", QPDFObjectHandle::newDictionary());
  form.getKey("/DR").getKey("/Font").replaceKey("/Helv", helv);
  pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(form));
  return write_memory(pdf);
}

TEST(RedactionForm, FieldsOutsideTheMarksKeepTheirTexts) {
  start_engine();
  const std::string before = write_scratch("formulier-voor.pdf", form_document());
  const std::string shown_before = run_tool("pdftotext '" + before + "' -").output;
  for (const char* word : {"Pieter", "Amersfoort", "Geheimkenmerk", "Tweeling"}) {
    ASSERT_NE(shown_before.find(word), std::string::npos) << word << "\n" << shown_before;
  }

  const u32 doc = open_pdf(read_file(before));
  // Over the widgets at the height of 500 to 520 points.
  ASSERT_EQ(redact(doc, {a4_mark(40, 495, 520, 525)}).action, 0);
  const std::string after = saved_and_checked(doc, "formulier-na.pdf");
  const std::string shown = run_tool("pdftotext '" + after + "' -").output;
  for (const char* word : {"Pieter", "Bakker", "Amersfoort", "Tweeling"}) {
    EXPECT_NE(shown.find(word), std::string::npos) << word << "\n" << shown;
  }
  EXPECT_EQ(shown.find("Geheimkenmerk"), std::string::npos) << shown;

  QPDF pdf;
  pdf.processFile(after.c_str());
  QPDFObjectHandle form = pdf.getRoot().getKey("/AcroForm");
  ASSERT_TRUE(form.isDictionary());
  EXPECT_TRUE(form.getKey("/NeedAppearances").isBool() && form.getKey("/NeedAppearances").getBoolValue());
  EXPECT_TRUE(form.getKey("/DR").getKey("/Font").getKey("/Helv").isDictionary());
  EXPECT_EQ(form.getKey("/DA").getStringValue(), "/Helv 0 Tf 0 g");
  std::set<std::string> names;
  for (QPDFObjectHandle field : form.getKey("/Fields").aitems()) names.insert(field.getKey("/T").getUTF8Value());
  EXPECT_EQ(names, (std::set<std::string>{"naam", "plaats", "code"}));
  for (QPDFObjectHandle field : form.getKey("/Fields").aitems()) {
    if (field.getKey("/T").getUTF8Value() != "code") continue;
    ASSERT_EQ(field.getKey("/Kids").getArrayNItems(), 1);
    EXPECT_TRUE(field.getKey("/Kids").getArrayItem(0).getKey("/Parent").isSameObjectAs(field));
  }
  for (const std::string& object : decoded_objects(after)) EXPECT_EQ(object.find("Geheimkenmerk"), std::string::npos);
}

TEST(RedactionForm, AProducersFormStaysWhole) {
  start_engine();
  const std::string made = scratch_path("reportlab-formulier.pdf");
  const ToolResult r =
      run_tool("/usr/bin/python3 '" + std::string(FOLVANE_CORE_TESTS_DIR) + "/merge/make_form.py' '" + made + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  const u32 doc = open_pdf(read_file(made));
  // Over "Aanvraag" only.
  ASSERT_EQ(redact(doc, {a4_mark(70, 795, 130, 812)}).action, 0);
  const std::string after = saved_and_checked(doc, "reportlab-formulier-na.pdf");
  const std::string fields = run_tool("qpdf --json --json-key=acroform '" + after + "'").output;
  for (const char* name : {"\"name\"", "\"agree\"", "\"colour\"", "\"pick\""}) {
    EXPECT_NE(fields.find(name), std::string::npos) << name << "\n" << fields.substr(0, 2000);
  }
  EXPECT_NE(run_tool("pdftotext '" + after + "' -").output.find("green"), std::string::npos);
}

}  // namespace
}  // namespace folvane::test
