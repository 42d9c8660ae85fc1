// A change to a few pages written as an update appended to the file: the
// file's own bytes stay first and untouched, the update is small, and every
// reader (PDFium, qpdf, poppler) reads the changed pages as changed, what
// they draw changed in place too, and the other pages as they were; a file
// whose update would have to be encrypted gets none.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <mutex>
#include <string>

#include "contentcut/appended_update.h"
#include "fixtures/pdfium_in_process.h"
#include "fixtures/tool_run.h"

namespace folvane::contentcut {
namespace {

// The layouts differ in what an update has to connect to: a classic table, a cross-reference
// stream, or a last line that is still open, where appended bytes would continue the %%EOF line
// unless a line end comes first.
enum class Layout { table, object_streams, table_without_last_newline };

// `pages` pages, page n showing "Pagina n" and 40 more lines, all in one
// shared (indirect) Helvetica.
bridge::Bytes document(int pages, Layout layout) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper helper(pdf);
  QPDFObjectHandle font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  for (int p = 0; p < pages; ++p) {
    // TL sets the line distance that the ' operator uses: each ' moves down 12 units and shows its
    // string, so the 40 further lines need no positioning of their own.
    std::string content = "BT /F1 10 Tf 50 800 Td 12 TL (Pagina " + std::to_string(p + 1) + ") Tj";
    for (int i = 0; i < 40; ++i) content += " (regel " + std::to_string(i) + ") '";
    content += " ET";
    QPDFObjectHandle page = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /Resources << >> >>"));
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    // Each page gets its own /Font dictionary, but the entry refers to the same font object, so
    // one change to that object shows on all pages.
    fonts.replaceKey("/F1", font);
    page.getKey("/Resources").replaceKey("/Font", fonts);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    // false appends the page at the end, which keeps the page order equal to the number in its
    // text.
    helper.addPage(page, false);
  }
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setCompressStreams(true);
  // Objects inside object streams can only be located through a cross-reference stream, so this
  // mode changes the kind of cross-reference section as well.
  if (layout == Layout::object_streams) writer.setObjectStreamMode(qpdf_o_generate);
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  bridge::Bytes bytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
  if (layout == Layout::table_without_last_newline) {
    while (bytes.back() == '\n' || bytes.back() == '\r') bytes.pop_back();
  }
  return bytes;
}

// The text PDFium reads on each page.
std::vector<std::string> pdfium_pages_text(const bridge::Bytes& bytes) {
  const pdfium::Pdfium& api = test::pdfium_api();
  // PDFium is not thread-safe, so the lock covers all calls. `doc` is declared after it and is
  // therefore closed before the lock is released.
  std::lock_guard lock(pdfium::pdfium_mutex());
  api.FPDF_InitLibrary();
  std::vector<std::string> texts;
  // PDFium reads from `bytes` without copying, so the buffer has to outlive `doc`. A file that
  // does not load gives an empty list, which the caller's page count check catches.
  pdfium::ScopedDocument doc(api, api.FPDF_LoadMemDocument64(bytes.data(), bytes.size(), nullptr));
  if (!doc) return texts;
  for (int p = 0; p < api.FPDF_GetPageCount(doc.get()); ++p) {
    pdfium::Scoped<pdfium::FPDF_PAGE, &pdfium::Pdfium::FPDF_ClosePage> page(api, api.FPDF_LoadPage(doc.get(), p));
    pdfium::ScopedTextPage text(api, api.FPDFText_LoadPage(page.get()));
    std::string s;
    for (int i = 0; i < api.FPDFText_CountChars(text.get()); ++i) {
      const unsigned c = api.FPDFText_GetUnicode(text.get(), i);
      // Characters outside ASCII are dropped; the text these tests look for is plain ASCII.
      if (c < 128) s += static_cast<char>(c);
    }
    texts.push_back(s);
  }
  return texts;
}

TEST(AppendedUpdate, ChangedPagesAndWhatTheyDrawAreReadAsChangedAndTheFileStaysFirst) {
  const struct {
    const char* what;
    Layout layout;
  } cases[] = {
      {"a cross-reference table", Layout::table},
      {"a cross-reference stream and object streams", Layout::object_streams},
      {"no line end after %%EOF", Layout::table_without_last_newline},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bridge::Bytes base = document(30, c.layout);
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // qpdf keeps reading from this memory as objects are needed, so `base` must outlive `pdf` and
    // stay unchanged.
    pdf.processMemoryFile("basis", reinterpret_cast<const char*>(base.data()), base.size());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    // Page 2 gets a new content stream; the font all pages share is
    // changed where it stands (what a page draws, reached through its
    // resources).
    QPDFObjectHandle page = pages.at(1).getObjectHandle();
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "BT /F1 10 Tf 50 800 Td (Vervangen) Tj ET"));
    page.getKey("/Resources").getKey("/Font").getKey("/F1").replaceKey("/BaseFont", QPDFObjectHandle::newName("/Courier"));

    // Only page 2 is passed. The changed font is an object of its own, so the update has to find
    // it by following that page's resources.
    const std::optional<bridge::Bytes> updated = appended_update(pdf, base, {pages.at(1)});
    ASSERT_TRUE(updated);
    ASSERT_GT(updated->size(), base.size());
    EXPECT_TRUE(std::equal(base.begin(), base.end(), updated->begin())) << "the file's own bytes come first, unchanged";
    EXPECT_LT(updated->size() - base.size(), 2000u) << "only the change is written";

    const std::vector<std::string> texts = pdfium_pages_text(*updated);
    ASSERT_EQ(texts.size(), 30u);
    // Page 2 must match in full, which shows that none of its 40 old lines remain. For the others,
    // rfind with position 0 tests only whether the text starts with the page number line.
    EXPECT_EQ(texts[1], "Vervangen");
    EXPECT_EQ(texts[0].rfind("Pagina 1", 0), 0u) << texts[0];
    EXPECT_EQ(texts[29].rfind("Pagina 30", 0), 0u) << texts[29];

    const std::string file = test::write_scratch("bijgewerkt.pdf", *updated);
    const test::ToolResult check = test::run_tool("qpdf --check " + file);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    EXPECT_EQ(test::run_tool("pdftotext -f 2 -l 2 " + file + " -").output.find("Vervangen"), 0u);
    EXPECT_NE(test::run_tool("pdftotext -f 3 -l 3 " + file + " -").output.find("Pagina 3"), std::string::npos);
    const test::ToolResult fonts = test::run_tool("pdffonts " + file);
    EXPECT_NE(fonts.output.find("Courier"), std::string::npos) << fonts.output;
    // The old font object is still among the file's first bytes. Its absence from the list shows
    // that poppler takes the appended version for all pages, not only for page 2.
    EXPECT_EQ(fonts.output.find("Helvetica"), std::string::npos) << fonts.output;
  }
}

TEST(AppendedUpdate, AnEncryptedFileOrOneWithoutItsLastSectionGetsNone) {
  const bridge::Bytes plain = document(2, Layout::table);
  QPDF source;
  source.processMemoryFile("basis", reinterpret_cast<const char*>(plain.data()), plain.size());
  QPDFWriter writer(source);
  writer.setOutputMemory();
  writer.setR6EncryptionParameters("", "eigenaar", true, true, true, true, true, true, qpdf_r3p_full, true);
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  const bridge::Bytes encrypted(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
  QPDF pdf;
  pdf.processMemoryFile("versleuteld", reinterpret_cast<const char*>(encrypted.data()), encrypted.size());
  // All pages are passed, so the refusal cannot come from an empty list.
  EXPECT_FALSE(appended_update(pdf, encrypted, QPDFPageDocumentHelper(pdf).getAllPages()));

  // startxref pointing past the file, and no startxref at all.
  QPDF read;
  // This document is parsed from the intact bytes; in the two calls below only the bytes handed
  // over as the file are damaged.
  read.processMemoryFile("basis", reinterpret_cast<const char*>(plain.data()), plain.size());
  const std::string text(plain.begin(), plain.end());
  const std::size_t at = text.rfind("startxref");
  // The cut falls just before the last startxref, so the table and trailer remain. The offset
  // 99999999 lies far beyond the end of a two-page file.
  std::string wrong = text.substr(0, at) + "startxref\n99999999\n%%EOF\n";
  EXPECT_FALSE(appended_update(read, bridge::Bytes(wrong.begin(), wrong.end()), {}));
  std::string none = text.substr(0, at);
  EXPECT_FALSE(appended_update(read, bridge::Bytes(none.begin(), none.end()), {}));
}

}  // namespace
}  // namespace folvane::contentcut
