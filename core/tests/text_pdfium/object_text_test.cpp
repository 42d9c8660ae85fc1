// The text of each text object, read in one pass over the page's
// characters, is what PDFium gives object by object.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <variant>

#include "fixtures/pdfium_in_process.h"
#include "text/page_text_reader.h"
#include "util/utf16le_text.h"
#include "text_fixtures/text_pdf.h"

namespace folvane::test {
namespace {

using pdfium::Pdfium;

// PDFium's own text of one object, the hyphen mark given back as a hyphen.
std::string reference_text(const Pdfium& api, pdfium::FPDF_PAGEOBJECT object, pdfium::FPDF_TEXTPAGE text_page) {
  // Asked with no buffer, PDFium returns the size in bytes, terminating zero included, so the text
  // takes two calls.
  const unsigned long length = api.FPDFTextObj_GetText(object, text_page, nullptr, 0);
  // A code unit is two bytes. The spare unit keeps the buffer non-empty even for a length of 0.
  std::vector<pdfium::FPDF_WCHAR> buffer(length / 2 + 1);
  api.FPDFTextObj_GetText(object, text_page, buffer.data(), length);
  // This count still includes the terminator, so trailing zero units are dropped before
  // converting.
  std::size_t units = length / 2;
  while (units > 0 && buffer[units - 1] == 0) --units;
  std::string text = util::utf16le_to_utf8(buffer.data(), 2 * units);
  // U+0002 is a single byte in UTF-8, so replacing bytes cannot damage a longer sequence.
  std::replace(text.begin(), text.end(), '\x02', '-');
  return text;
}

TEST(ObjectText, OnePassEqualsPdfiumObjectByObject) {
  const Pdfium& api = pdfium_api();
  // Declared before the document, the lock is released after it, so closing the document is
  // covered too.
  std::lock_guard<std::mutex> lock(pdfium::pdfium_mutex());
  const std::vector<TextPage> pages = {
      {"BT /F1 12 Tf 72 700 Td (Plain line) Tj ET\n"
       "BT /F1 12 Tf 72 686 Td (ending in exam-) Tj ET\n"
       "BT /F1 12 Tf 72 672 Td (ple and more) Tj ET\n"
       "BT /F1 12 Tf 72 658 Td [(Kerned)-300(words)-2000(far apart)] TJ ET\n"
       "BT /F1 12 Tf 72 640 Td (Two) Tj 0 -14 Td (lines) Tj ET\n"
       "BT /F1 12 Tf 72 600 Td (Same) Tj ET BT /F1 12 Tf 72.2 600 Td (Same) Tj ET\n"
       "BT /F1 12 Tf 300 600 Td (left ) Tj ET BT /F1 12 Tf 330 600 Td (right) Tj ET\n"
       "q 1 0 0 1 72 500 cm /Fm1 Do Q BT /F1 12 Tf 200 500 Td (beside the form) Tj ET\n"
       "BT /F1 12 Tf 0 1 -1 0 400 300 Tm (Turned text) Tj ET\n"
       "BT /F6 12 Tf 72 400 Td (o\\200ce e\\201mail infor\\202mation) Tj ET\n"
       "BT /F1 12 Tf 72 380 Td (   ) Tj ET BT /F1 12 Tf 72 370 Td (a\\240b) Tj ET\n"},
      {"BT /F4 10 Tf 100 700 Td (Interleaved) Tj 200 0 Td (columns) Tj -200 -12 Td (second) Tj 200 0 Td (row) Tj ET\n"},
  };
  // PDFium reads from this memory without copying it, so the bytes must outlive the document.
  const auto bytes = text_pdf(pages);
  pdfium::ScopedDocument doc(api, api.FPDF_LoadMemDocument64(bytes.data(), bytes.size(), nullptr));
  ASSERT_TRUE(doc);
  std::size_t compared = 0;
  for (int p = 0; p < static_cast<int>(pages.size()); ++p) {
    pdfium::FPDF_PAGE page = api.FPDF_LoadPage(doc.get(), p);
    ASSERT_TRUE(page);
    {
      // The inner braces end the text page before FPDF_ClosePage closes the page it was made from.
      pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page));
      const auto objects = text::read_text_objects(api, page, text_page.get());
      for (const auto& o : objects) {
        // The index counts all the page's objects, not just text. The page owns the returned
        // object, so nothing is freed here.
        pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, static_cast<int>(o.object_index));
        EXPECT_EQ(o.text, reference_text(api, object, text_page.get())) << "page " << p << " object " << o.object_index;
        ++compared;
      }
    }
    api.FPDF_ClosePage(page);
  }
  // The first page has 15 and the second 4; the text inside the form is not counted. Without this
  // check an empty result would pass the loop.
  EXPECT_EQ(compared, 19u) << "every text object of both pages";
}

}  // namespace
}  // namespace folvane::test
