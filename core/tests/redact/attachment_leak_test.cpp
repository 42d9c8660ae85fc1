// Redaction and attached files: a file whose data holds the redacted word
// is referred to twice by its file dictionary (/EF /F and /EF /UF, as qpdf
// --add-attachment writes it) and once more by a file attachment
// annotation; after every hit is redacted, nothing of the file holds the
// word (read by qpdf with every stream decoded), the attachment is gone,
// and an attached file without the word stays.
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

Bytes attachments_document() {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = fixture_detail::add_text_page(pdf, "Jansen woont in Utrecht");
  QPDFEmbeddedFileDocumentHelper attached(pdf);
  QPDFFileSpecObjectHelper note = QPDFFileSpecObjectHelper::createFileSpec(
      pdf, "note.txt", QPDFEFStreamObjectHelper::createEFStream(pdf, "Attachment mentions Jansen of Utrecht\n"));
  attached.replaceEmbeddedFile("note.txt", note);
  attached.replaceEmbeddedFile("tabel.csv", QPDFFileSpecObjectHelper::createFileSpec(
                                                pdf, "tabel.csv", QPDFEFStreamObjectHelper::createEFStream(pdf, "a;b\n")));
  QPDFObjectHandle annotation = QPDFObjectHandle::parse(
      "<< /Type /Annot /Subtype /FileAttachment /Rect [200 20 220 40] /Name /PushPin >>");
  annotation.replaceKey("/FS", note.getObjectHandle());
  annotation.replaceKey("/P", page);
  page.replaceKey("/Annots", QPDFObjectHandle::newArray({pdf.makeIndirectObject(annotation)}));
  return write_memory(pdf);
}

TEST(RedactionAttachments, AFileHoldingTheWordLeavesNothingBehind) {
  start_engine();
  const Bytes original = attachments_document();
  const std::string before = write_scratch("bijlage-voor.pdf", original);
  ASSERT_NE(run_tool("qpdf --show-attachment=note.txt '" + before + "'").output.find("Jansen"), std::string::npos);

  const u32 doc = open_pdf(original);
  const List<PdfRedaction> marks = marks_for(doc, "Jansen");
  ASSERT_EQ(marks.size(), 1u);
  ASSERT_EQ(redact(doc, marks).action, 0);
  const std::string after = saved_and_checked(doc, "bijlage-na.pdf");

  const ToolResult whole = run_tool("qpdf --qdf --object-streams=disable --decode-level=all '" + after + "' -");
  EXPECT_EQ(whole.output.find("Jansen"), std::string::npos);
  const ToolResult listed = run_tool("qpdf --list-attachments '" + after + "'");
  EXPECT_EQ(listed.output.find("note.txt"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("tabel.csv -> "), std::string::npos) << listed.output;
  EXPECT_EQ(whole.output.find("/FileAttachment"), std::string::npos);
}

}  // namespace
}  // namespace folvane::test
