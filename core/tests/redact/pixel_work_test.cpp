// The pixel work of redaction on documents made here, with PDFium in the
// test process: which image pixels turn black, and the picture that takes
// an object's place.
#include <gtest/gtest.h>

#include <mutex>

#include "engine/engine_doc.h"
#include "fixtures/pdfium_in_process.h"
#include "redact/redact_fixtures.h"
#include "redact/redact_page.h"
#include "redact/redact_pixels.h"

namespace folvane::test {
namespace {

using redact::RedactArea;

// One page (A4, turned by `rotate`) showing a 10 x 10 grey image (value
// 200) with the matrix `cm`, and a diagonal stroked line.
Bytes image_page(const std::string& cm, int rotate = 0) {
  QPDF pdf;
  pdf.emptyPDF();
  // The page draws two objects in a fixed order, and the tests address them by index: the image is
  // object 0 and the stroked line is object 1. Swapping them in the content stream would break
  // every test below.
  QPDFObjectHandle image = gray_image(pdf, 10, 10, 200);
  QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>");
  page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
  page.replaceKey("/Resources", QPDFObjectHandle::parse("<< /XObject << >> >>"));
  page.getKey("/Resources").getKey("/XObject").replaceKey("/Im0", image);
  page.replaceKey("/Contents", pdf.newStream("q " + cm + " cm /Im0 Do Q q 2 w 300 300 m 400 400 l S Q"));
  QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
  return write_memory(pdf);
}

// Holds the PDFium lock for as long as it lives. The lock is declared before the document, so the
// document is closed first and the lock released after it. The mutex is not recursive, so a test
// may have only one of these alive at a time.
struct Loaded {
  const pdfium::Pdfium& api = pdfium_api();
  std::unique_lock<std::mutex> lock{pdfium::pdfium_mutex()};
  std::unique_ptr<engine::EngineDoc> doc;
  // A load that fails leaves `doc` null and records a failure; ASSERT cannot be used in a
  // constructor, so each test asserts `doc` before using it.
  explicit Loaded(const Bytes& bytes) {
    api.FPDF_InitLibrary();
    auto loaded = engine::load_document(api, bytes, std::nullopt);
    EXPECT_TRUE(loaded) << loaded.error().message();
    if (loaded) doc = std::move(loaded.value());
  }
  // The grey (blue channel) of every pixel of the image object at the index, row by row.
  std::vector<int> pixels(int index) {
    // The page must stay open while its object handle is in use, so it is kept in a local until
    // the pixels have been copied out.
    auto page = engine::doc_page(api, static_cast<const engine::EngineDoc&>(*doc), 0);
    pdfium::FPDF_PAGEOBJECT image = api.FPDFPage_GetObject(page.value().get(), index);
    EXPECT_EQ(api.FPDFPageObj_GetType(image), pdfium::FPDF_PAGEOBJ_IMAGE);
    pdfium::ScopedBitmap bitmap(api, api.FPDFImageObj_GetBitmap(image));
    std::vector<int> out;
    // An empty result can never equal the 100 values a test expects, so an unreadable bitmap still
    // fails the comparison.
    if (!bitmap) return out;
    const int w = api.FPDFBitmap_GetWidth(bitmap.get()), h = api.FPDFBitmap_GetHeight(bitmap.get());
    const int format = api.FPDFBitmap_GetFormat(bitmap.get());
    // One channel is enough because the image is grey: the first byte of a pixel is its grey, or
    // its blue, which has the same value.
    const int bpp = format == pdfium::FPDFBitmap_Gray ? 1 : format == pdfium::FPDFBitmap_BGR ? 3 : 4;
    const auto* buffer = static_cast<const unsigned char*>(api.FPDFBitmap_GetBuffer(bitmap.get()));
    for (int y = 0; y < h; ++y) {
      // Rows may be padded, so a row starts at a multiple of the stride, not of the width: with 3
      // bytes a pixel and a stride of 32, pixel (2, 1) is at 32 + 6 = 38.
      for (int x = 0; x < w; ++x) out.push_back(buffer[y * api.FPDFBitmap_GetStride(bitmap.get()) + x * bpp]);
    }
    return out;
  }
};

// The columns and rows (from the top) that must be black, as [from, to).
std::vector<int> expected(int c0, int c1, int r0, int r1) {
  // An empty range such as (0, 0, 0, 0) blackens nothing and gives 100 times 200, the untouched
  // image.
  std::vector<int> out;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) out.push_back(x >= c0 && x < c1 && y >= r0 && y < r1 ? 0 : 200);
  }
  return out;
}

TEST(PixelWork, ImagePixelsUnderAnAreaTurnBlackWithOneMore) {
  // The image covers (100, 100) to (200, 200), so a pixel is 10 pt wide. For the corner, x up to
  // 111 reaches columns 0 and 1, and one more makes [0, 3); y from 186 gives the same rows,
  // counted from the top. An area starting at x = 200 shares only an edge, so nothing is grown.
  // The singular matrix flattens the image to a line and has no inverse; the call must still
  // succeed and change nothing.
  const struct {
    const char* what;
    std::string cm;
    std::vector<RedactArea> areas;
    std::vector<int> pixels;
  } cases[] = {
      // u and v from 0.31 to 0.69: columns 3..7 grown to 2..8, rows likewise.
      {"the middle", "100 0 0 100 100 100", {{131, 131, 169, 169}}, expected(2, 8, 2, 8)},
      {"touching the right edge only", "100 0 0 100 100 100", {{200, 130, 250, 170}}, expected(0, 0, 0, 0)},
      {"the top-left corner", "100 0 0 100 100 100", {{50, 186, 111, 250}}, expected(0, 3, 0, 3)},
      {"a singular matrix", "100 0 100 0 100 100", {{0, 0, 595, 842}}, expected(0, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    Loaded loaded(image_page(c.cm));
    ASSERT_TRUE(loaded.doc);
    const auto done = redact::blacken_image_object(loaded.api, *loaded.doc, 0, 0, c.areas);
    ASSERT_TRUE(done) << c.what << ": " << done.error().message();
    EXPECT_EQ(loaded.pixels(0), c.pixels) << c.what;
  }
  // Object 1 is the line, so the call has to be refused with an error instead of treating a path
  // as an image.
  Loaded path(image_page("100 0 0 100 100 100"));
  const auto wrong = redact::blacken_image_object(path.api, *path.doc, 0, 1, {{0, 0, 10, 10}});
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message(), "PDF-fout: geen afbeelding");
}

TEST(PixelWork, PictureOfAPathOnATurnedPage) {
  Loaded loaded(image_page("100 0 0 100 100 100", 90));
  ASSERT_TRUE(loaded.doc);
  const engine::PageBox box{0, 0, 595, 842};
  float pl = 0, pb = 0, pr = 0, pt = 0;
  {
    // The bounds are read now because the line is gone after the call; the block closes this page
    // before the document is changed.
    auto page = engine::doc_page(loaded.api, static_cast<const engine::EngineDoc&>(*loaded.doc), 0);
    ASSERT_TRUE(loaded.api.FPDFPageObj_GetBounds(loaded.api.FPDFPage_GetObject(page.value().get(), 1), &pl, &pb, &pr, &pt));
  }
  // The area is centred on (350, 350), the middle of the line from (300, 300) to (400, 400), so
  // the centre of the picture must come out black.
  const auto done = redact::rasterise_object(loaded.api, *loaded.doc, 0, 1, {{340, 340, 360, 360}}, box);
  ASSERT_TRUE(done) << done.error().message();
  auto page = engine::doc_page(loaded.api, static_cast<const engine::EngineDoc&>(*loaded.doc), 0);
  // Rotation is counted in quarter turns, so 1 is the 90 degrees the page was made with.
  EXPECT_EQ(loaded.api.FPDFPage_GetRotation(page.value().get()), 1) << "the turn is put back";
  // The count is unchanged and the picture sits at index 1, so it took the line's place in the
  // drawing order.
  ASSERT_EQ(loaded.api.FPDFPage_CountObjects(page.value().get()), 2);
  pdfium::FPDF_PAGEOBJECT picture = loaded.api.FPDFPage_GetObject(page.value().get(), 1);
  ASSERT_EQ(loaded.api.FPDFPageObj_GetType(picture), pdfium::FPDF_PAGEOBJ_IMAGE);
  float l = 0, b = 0, r = 0, t = 0;
  ASSERT_TRUE(loaded.api.FPDFPageObj_GetBounds(picture, &l, &b, &r, &t));
  // The line's bounds rounded out to whole pixels of 0.36 pt.
  EXPECT_TRUE(l <= pl && l > pl - 0.73f) << l << " " << pl;
  // Each side may lie outside the line's bounds by just over two pixels (2 x 0.36 = 0.72), but
  // never inside them, which would cut off part of the line.
  EXPECT_TRUE(b <= pb && b > pb - 0.73f) << b << " " << pb;
  EXPECT_TRUE(r >= pr && r < pr + 0.73f) << r << " " << pr;
  EXPECT_TRUE(t >= pt && t < pt + 0.73f) << t << " " << pt;
  // Black where the area is, transparent far from the line, the line's
  // grey elsewhere on it.
  pdfium::ScopedBitmap bitmap(loaded.api, loaded.api.FPDFImageObj_GetRenderedBitmap(loaded.doc->document(),
                                                                                      page.value().get(), picture));
  ASSERT_TRUE(bitmap);
  const int w = loaded.api.FPDFBitmap_GetWidth(bitmap.get()), h = loaded.api.FPDFBitmap_GetHeight(bitmap.get());
  const int stride = loaded.api.FPDFBitmap_GetStride(bitmap.get());
  const auto* px = static_cast<const unsigned char*>(loaded.api.FPDFBitmap_GetBuffer(bitmap.get()));
  // Takes fractions of the width and of the height from the top; the factors w - 1 and h - 1 keep
  // 1.0 on the last pixel. A pixel is read as four bytes, blue first and alpha last.
  const auto at = [&](double fx, double fy) { return px + static_cast<int>(fy * (h - 1)) * stride + static_cast<int>(fx * (w - 1)) * 4; };
  EXPECT_EQ(at(0.5, 0.5)[3], 255);
  EXPECT_LT(at(0.5, 0.5)[0], 20) << "black under the area";
  // This point is at the bottom right, while the line runs from bottom left to top right. In a
  // picture left turned by 90 degrees the line would pass through it, so the check also catches
  // that.
  EXPECT_EQ(at(0.9, 0.9)[3], 0) << "transparent where the line did not paint";
}

TEST(PixelWork, ObjectWhollyOffThePageGoesWithoutAPicture) {
  Loaded loaded(image_page("100 0 0 100 -500 -500"));
  ASSERT_TRUE(loaded.doc);
  // The image lies at (-500, -500) to (-400, -400), clear of the page box, so there is nothing to
  // picture: the call succeeds and only the line is left, now at index 0.
  const auto done = redact::rasterise_object(loaded.api, *loaded.doc, 0, 0, {{-500, -500, -400, -400}}, {0, 0, 595, 842});
  ASSERT_TRUE(done) << done.error().message();
  auto page = engine::doc_page(loaded.api, static_cast<const engine::EngineDoc&>(*loaded.doc), 0);
  ASSERT_EQ(loaded.api.FPDFPage_CountObjects(page.value().get()), 1);
  EXPECT_NE(loaded.api.FPDFPageObj_GetType(loaded.api.FPDFPage_GetObject(page.value().get(), 0)),
            pdfium::FPDF_PAGEOBJ_IMAGE);
}

}  // namespace
}  // namespace folvane::test
