// The text layer and recognition run on the core's engine directly: the
// objects the layer writes, the document's changed mark, and the image
// check against the engine's largest side.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine_requests.h"
#include "ocr/page_recognition.h"
#include "ocr/text_layer.h"
#include "text_fixtures/text_pdf.h"

namespace folvane::ocr {
namespace {

using bridge::u32;

u32 opened(const bridge::Bytes& pdf) {
  EXPECT_TRUE(engine::start_engine(std::string(FOLVANE_DIST_DIR)));
  auto r = engine::request_open_bytes(pdf, std::nullopt);
  EXPECT_TRUE(r) << r.error().message();
  return r ? r->handle : 0;
}

struct WrittenWord {
  double a, b, c, d, e, f;
  float size;
  int render_mode;
  bool changed;
};

// The last object of page 0, as the layer left it.
WrittenWord last_object(u32 doc) {
  auto r = engine::with_page(doc, 0, [](engine::EngineDoc& d, engine::LoadedPage& page, const pdfium::Pdfium& api)
                                         -> engine::Result<WrittenWord> {
    const int n = api.FPDFPage_CountObjects(page.get());
    if (n <= 0) return engine::EngineError::pdf("geen objecten");
    pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page.get(), n - 1);
    pdfium::FS_MATRIX m{};
    api.FPDFPageObj_GetMatrix(object, &m);
    float size = 0;
    api.FPDFTextObj_GetFontSize(object, &size);
    return WrittenWord{m.a, m.b, m.c, m.d, m.e, m.f, size, api.FPDFTextObj_GetTextRenderMode(object), d.changed()};
  });
  EXPECT_TRUE(r) << r.error().message();
  return r ? r.value() : WrittenWord{};
}

TEST(TextLayerEngine, WorkedExamplesAsWritten) {
  struct Case {
    int rotate;
    float size, e, f;
    double b;  // the object's matrix: 0 upright, the stretch factor at a quarter turn
  } cases[] = {{0, 44.0f, 61.2f, 682.0f, 0}, {90, 34.0f, 85.0f, 79.2f, 1}};
  for (const Case& c : cases) {
    test::TextPage page("", "[0 0 612 792]");
    page.rotate = c.rotate;
    const u32 doc = opened(test::text_pdf({page}));
    auto placed = write_text_layer_job(doc, 0, {{"Woord", 0.1f, 0.1f, 0.2f, 0.05f}});
    ASSERT_TRUE(placed) << placed.error().message();
    EXPECT_EQ(placed.value(), 1u);
    const WrittenWord w = last_object(doc);
    EXPECT_NEAR(w.size, c.size, 0.01) << c.rotate;
    EXPECT_NEAR(w.e, c.e, 0.01) << c.rotate;
    EXPECT_NEAR(w.f, c.f, 0.01) << c.rotate;
    EXPECT_EQ(w.render_mode, 3);
    EXPECT_TRUE(w.changed) << "placing words marks the document changed";
    if (c.rotate == 0) {
      EXPECT_NEAR(w.b, 0, 1e-6);
      EXPECT_GT(w.a, 0);
    } else {
      EXPECT_NEAR(w.a, 0, 1e-5) << "turned a quarter counter-clockwise";
      EXPECT_GT(w.b, 0);
      EXPECT_LT(w.c, 0);
    }
  }
}

TEST(TextLayerEngine, CropBoxOffTheOriginPlacesFromItsCorner) {
  test::TextPage page("", "[0 0 612 792]");
  page.crop_box = "[100 50 512 742]";
  const u32 doc = opened(test::text_pdf({page}));
  ASSERT_TRUE(write_text_layer_job(doc, 0, {{"Woord", 0.0f, 0.9f, 0.2f, 0.1f}}));
  const WrittenWord w = last_object(doc);
  // 692 points high: box height 69.2, size 76.89, baseline 15.378 above the
  // bottom of the box, which is the crop box's bottom at 50.
  EXPECT_NEAR(w.e, 100.0, 0.01);
  EXPECT_NEAR(w.f, 50.0 + 0.2 * 69.2 / 0.9, 0.01);
}

TEST(TextLayerEngine, NoWordsLeaveTheDocumentUnchanged) {
  const u32 doc = opened(test::text_pdf({{""}}));
  auto placed = write_text_layer_job(doc, 0, {{"\xCE\xB1", 0.1f, 0.1f, 0.2f, 0.05f}, {"x", 0.1f, 0.1f, 0.0f, 0.05f}});
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed.value(), 0u);
  auto changed = engine::with_document(
      doc, [](engine::EngineDoc& d, const pdfium::Pdfium&) -> engine::Result<bool> { return d.changed(); });
  ASSERT_TRUE(changed);
  EXPECT_FALSE(changed.value());
}

// The render is checked against the engine's largest side once more after
// rendering; an engine that allows less than the render fails with its
// maximum in the text.
TEST(PageRecognitionEngine, ImageLargerThanTheEngineAllows) {
  const u32 doc = opened(test::text_pdf({{""}}));
  int reads = 0;
  auto r = ocr_page(doc, 0, std::string("nl"), [&reads]() -> u32 { return ++reads == 1 ? 5000 : 100; });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "PDF-fout: beeld te groot voor tekstherkenning (max. 100 pixels)");
  EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace folvane::ocr
