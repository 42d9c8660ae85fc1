// What a merge keeps of each document's form and attached files: a
// ReportLab form merged with itself holds one form with both documents'
// fields, the second's under new names, each with its own value, and
// /NeedAppearances when a document asked for it; a document with three
// attached files merged with itself holds all six, under names of their
// own, each with its data. qpdf --check passes on both.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "text_fixtures/bridge_calls.h"

namespace folvane::test {
namespace {

constexpr int kMerge = 29, kSaveBytes = 47;

std::string source_dir() { return std::string(FOLVANE_CORE_TESTS_DIR) + "/merge"; }

// The document merged with itself, written to the scratch file `name` and
// checked by qpdf; its path.
std::string merged_with_itself(const Bytes& document, const std::string& name) {
  const u32 doc = open_pdf(document);
  const u32 merged = answer<bridge::PdfDocumentInfo>(call(kMerge, List<u32>{doc, doc})).handle;
  const std::string out = write_scratch(name, answer<Bytes>(call(kSaveBytes, merged)));
  const ToolResult check = run_tool("qpdf --check '" + out + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  return out;
}

// Every terminal field of the file's form by its full name: its value.
std::multimap<std::string, std::string> field_values(QPDF& pdf) {
  std::multimap<std::string, std::string> values;
  for (QPDFFormFieldObjectHelper& field : QPDFAcroFormDocumentHelper(pdf).getFormFields()) {
    values.emplace(field.getFullyQualifiedName(), field.getValueAsString());
  }
  return values;
}

TEST(MergeForm, BothDocumentsKeepTheirFieldsAndValues) {
  const std::string made = scratch_path("formulier.pdf");
  const ToolResult r = run_tool("/usr/bin/python3 '" + source_dir() + "/make_form.py' '" + made + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  for (const bool need_appearances : {false, true}) {
    QPDF source;
    source.processFile(made.c_str());
    source.getRoot().getKey("/AcroForm").replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(need_appearances));
    const std::multimap<std::string, std::string> before = field_values(source);
    ASSERT_EQ(before.size(), 5u);  // the radio group has two widgets

    const std::string out = merged_with_itself(fixture_detail::write_memory(source), "samen.pdf");
    QPDF merged;
    merged.processFile(out.c_str());
    QPDFObjectHandle form = merged.getRoot().getKey("/AcroForm");
    ASSERT_TRUE(form.isDictionary());
    EXPECT_EQ(form.getKey("/Fields").getArrayNItems(), 8);  // four top-level fields per document
    EXPECT_EQ(form.getKey("/NeedAppearances").isBool() && form.getKey("/NeedAppearances").getBoolValue(),
              need_appearances);
    EXPECT_TRUE(form.getKey("/DR").getKey("/Font").isDictionary());
    EXPECT_TRUE(form.getKey("/DA").isString());

    std::multimap<std::string, std::string> expected = before;
    for (const auto& [name, value] : before) expected.emplace(name + "-2", value);
    EXPECT_EQ(field_values(merged), expected);

    // Every widget on the pages belongs to a field of the one form.
    QPDFAcroFormDocumentHelper fields(merged);
    int widgets = 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(merged).getAllPages()) {
      for (QPDFAnnotationObjectHelper& widget : fields.getWidgetAnnotationsForPage(page)) {
        EXPECT_TRUE(fields.getFieldForAnnotation(widget).getObjectHandle().isDictionary());
        ++widgets;
      }
    }
    EXPECT_EQ(widgets, 10);
  }
}

TEST(MergeAttachments, EveryAttachedFileIsKeptUnderItsOwnName) {
  QPDF source;
  source.emptyPDF();
  fixture_detail::add_text_page(source, "Bijlagen");
  QPDFEmbeddedFileDocumentHelper attached(source);
  const std::map<std::string, std::string> files = {
      {"notitie.txt", "Eerste notitie"}, {"tabel.csv", "a;b\n1;2\n"}, {"leesmij", "Zonder extensie"}};
  for (const auto& [name, data] : files) {
    attached.replaceEmbeddedFile(
        name, QPDFFileSpecObjectHelper::createFileSpec(source, name, QPDFEFStreamObjectHelper::createEFStream(source, data)));
  }

  const std::string out = merged_with_itself(fixture_detail::write_memory(source), "bijlagen.pdf");
  QPDF merged;
  merged.processFile(out.c_str());
  std::map<std::string, std::string> found;
  for (const auto& [name, spec] : QPDFEmbeddedFileDocumentHelper(merged).getEmbeddedFiles()) {
    const auto data = spec->getEmbeddedFileStream().getStreamData(qpdf_dl_all);
    found.emplace(name, std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
  }
  std::map<std::string, std::string> expected = files;
  expected.emplace("notitie-2.txt", files.at("notitie.txt"));
  expected.emplace("tabel-2.csv", files.at("tabel.csv"));
  expected.emplace("leesmij-2", files.at("leesmij"));
  EXPECT_EQ(found, expected);

  // qpdf's own listing agrees.
  const ToolResult listed = run_tool("qpdf --list-attachments '" + out + "'");
  EXPECT_EQ(listed.status, 0) << listed.output;
  for (const auto& [name, data] : expected) EXPECT_NE(listed.output.find(name + " -> "), std::string::npos) << name;
}

}  // namespace
}  // namespace folvane::test
