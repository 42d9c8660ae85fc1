// Marks made from search hits cover whole glyphs: the full height of the
// line, and over a scanned image a margin of at least one of its pixels.
#include <qpdf/QPDFObjectHandle.hh>

#include "redact/redact_fixtures.h"

namespace folvane::test {
namespace {

// Courier 10 "Jansen" drawn at (100, 700); an image of 50 × 10 pixels drawn
// 200 × 40 pt at (100, 600), one pixel 4 pt, with the same word over it as
// invisible recognised text at (105, 610).
Bytes scan_and_text() {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle image = gray_image(pdf, 50, 10, 0xff);
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
  page.replaceKey("/Resources",
                  QPDFObjectHandle::parse("<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> "
                                          "/XObject << >> >>"));
  page.getKey("/Resources").getKey("/XObject").replaceKey("/Im1", image);
  page.replaceKey("/Contents", pdf.newStream("BT /F1 10 Tf 100 700 Td (Jansen) Tj ET\n"
                                             "q 200 0 0 40 100 600 cm /Im1 Do Q\n"
                                             "BT 3 Tr /F1 10 Tf 105 610 Td (Jansen) Tj ET\n"));
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  return write_memory(pdf);
}

struct Points {
  float left, bottom, right, top;
};

Points points(const PdfNormRect& r) { return {r.x * 595, (1 - r.y - r.h) * 842, (r.x + r.w) * 595, (1 - r.y) * 842}; }

TEST(HitMarks, CoverTheLineAndAPixelOfTheScan) {
  const u32 doc = open_pdf(scan_and_text());
  const List<PdfRedaction> marks = marks_for(doc, "Jansen");
  ASSERT_EQ(marks.size(), 2u);
  const Points text = points(marks[0].rect), scan = points(marks[1].rect);
  // Courier reaches about 1.6 pt below the baseline and 6.3 pt above it;
  // the ink of "Jansen" hardly goes below the baseline.
  EXPECT_LE(text.bottom, 700 - 1.5f);
  EXPECT_GE(text.top, 700 + 6.0f);
  // The same word over the scan: grown by at least a pixel (4 pt) on every side.
  EXPECT_LE(scan.left, text.left + 5 - 4);
  EXPECT_GE(scan.right, text.right + 5 + 4);
  EXPECT_GE((scan.right - scan.left) - (text.right - text.left), 2 * 4.f);
  EXPECT_GE((scan.top - scan.bottom) - (text.top - text.bottom), 2 * 4.f);
  EXPECT_LE(scan.bottom, 610 - 1.5f - 4);
  EXPECT_GE(scan.top, 610 + 6.0f + 4);
}

}  // namespace
}  // namespace folvane::test
