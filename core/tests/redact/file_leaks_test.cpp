// Redaction and what a file holds beside its pages. A trailer key that
// names the page's old content stream writes nothing of it. Attached files
// are read as what they are: a PDF by its text and its objects, UTF-16
// text with or without a byte order mark, the XML of office and ODF
// archives (a word split over runs too), files packed by gzip, bzip2 or xz,
// RTF with its escapes; one that holds the redacted word, claims a form it
// does not have, unpacks to too much or is no text at all goes, and the
// others stay. After the redaction no object decoded by qpdf, no attached
// PDF read by pdftotext and no attachment read as UTF-16 or unpacked holds
// the word.
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>

#include <set>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

bool holds_word(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("jansen") != std::string::npos;
}

// Every object decoded; nothing of it may hold the word.
void expect_no_word_in_objects(const std::string& path) {
  for (const std::string& object : decoded_objects(path)) EXPECT_FALSE(holds_word(object)) << object.substr(0, 300);
}

TEST(RedactionFileLeaks, ATrailerKeyKeepsNoOldContent) {
  start_engine();
  // A repair tool's extra trailer key naming the page's content stream.
  const std::string file =
      "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>\nendobj\n"
      "4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n"
      "5 0 obj\n<< /Length 50 >>\nstream\nBT /F1 24 Tf 72 720 Td (Jansen Utrecht 4711) Tj ET\nendstream\nendobj\n"
      "trailer\n<< /Size 6 /Root 1 0 R /Extra 5 0 R >>\n";
  // qpdf mends the missing cross-reference table as it reads.
  const std::string raw = write_scratch("trailer-ruw.pdf", Bytes(file.begin(), file.end()));
  const std::string made = scratch_path("trailer-sleutel.pdf");
  run_tool("qpdf '" + raw + "' '" + made + "'");
  ASSERT_NE(run_tool("qpdf --show-object=trailer '" + made + "'").output.find("/Extra"), std::string::npos);

  const u32 doc = open_pdf(read_file(made));
  const List<PdfRedaction> marks = marks_for(doc, "Jansen");
  ASSERT_EQ(marks.size(), 1u);
  ASSERT_EQ(redact(doc, marks).action, 0);
  const std::string after = saved_and_checked(doc, "trailer-na.pdf");
  expect_no_word_in_objects(after);
  EXPECT_EQ(run_tool("qpdf --show-object=trailer '" + after + "'").output.find("/Extra"), std::string::npos);
  EXPECT_NE(run_tool("pdftotext '" + after + "' -").output.find("Utrecht 4711"), std::string::npos);
}

struct Attached {
  const char* name;
  bool goes;
};

// Made by make_attachments.py, and one CSV of plain bytes.
constexpr Attached kAttached[] = {
    {"intern.pdf", true},     {"auteur.pdf", true},  {"notitie.txt", true}, {"notitie-be.txt", true},
    {"brief.docx", true},     {"kapot.docx", true},  {"schoon.pdf", false}, {"tabel.ods", false},
    {"tabel.csv", false},     {"notes.txt.gz", true}, {"notes.txt.bz2", true}, {"notes.txt.xz", true},
    {"schoon.txt.gz", false}, {"bom.txt.gz", true},  {"notes.rtf", true},    {"groepen.rtf", true},
    {"schoon.rtf", false},    {"foto.bin", true},
};

Bytes document_with_attachments(const std::string& folder) {
  QPDF pdf;
  pdf.emptyPDF();
  fixture_detail::add_text_page(pdf, "Jansen woont in Utrecht");
  QPDFEmbeddedFileDocumentHelper attached(pdf);
  for (const Attached& a : kAttached) {
    const std::string name = a.name;
    const Bytes data = name == "tabel.csv" ? Bytes{'a', ';', 'b', '\n'} : read_file(folder + "/" + name);
    const std::string text(data.begin(), data.end());
    attached.replaceEmbeddedFile(
        name, QPDFFileSpecObjectHelper::createFileSpec(pdf, name, QPDFEFStreamObjectHelper::createEFStream(pdf, text)));
  }
  return write_memory(pdf);
}

TEST(RedactionFileLeaks, AttachmentsAreReadAsWhatTheyAre) {
  start_engine();
  const std::string folder = scratch_path("bijlagen");
  run_tool("mkdir -p '" + folder + "'");
  const ToolResult made = run_tool("/usr/bin/python3 '" + source_dir() + "/make_attachments.py' '" + folder + "'");
  ASSERT_EQ(made.status, 0) << made.output;

  const u32 doc = open_pdf(document_with_attachments(folder));
  const List<PdfRedaction> marks = marks_for(doc, "Jansen");
  ASSERT_EQ(marks.size(), 1u);
  const Reply done = redact(doc, marks);
  ASSERT_EQ(done.action, 0) << done.text();
  // The redaction answers how many attached files went.
  EXPECT_EQ(answer<u32>(done), 13u);
  const std::string after = saved_and_checked(doc, "bijlagen-na.pdf");
  expect_no_word_in_objects(after);

  const std::string listed = run_tool("qpdf --list-attachments '" + after + "'").output;
  for (const Attached& a : kAttached) {
    const std::string name = a.name;
    EXPECT_EQ(listed.find(name + " -> ") == std::string::npos, a.goes) << name << "\n" << listed;
    if (a.goes) continue;
    const std::string shown = "qpdf --show-attachment='" + name + "' '" + after + "'";
    EXPECT_FALSE(holds_word(run_tool(shown + " | pdftotext - -").output)) << name;
    EXPECT_FALSE(holds_word(run_tool(shown + " | iconv -f utf-16le -t utf-8").output)) << name;
    EXPECT_FALSE(holds_word(run_tool(shown + " | iconv -f utf-16be -t utf-8").output)) << name;
    EXPECT_FALSE(holds_word(run_tool(shown + " | zcat -f").output)) << name;
  }
  EXPECT_NE(listed.find("schoon.pdf -> "), std::string::npos);
  EXPECT_NE(run_tool("qpdf --show-attachment=schoon.pdf '" + after + "' | pdftotext - -").output.find("Verslag zonder"),
            std::string::npos);
}

}  // namespace
}  // namespace folvane::test
