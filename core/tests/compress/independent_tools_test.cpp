// Every written file checked with tools that are not ours: qpdf --check,
// pdfinfo's page count, and at lossless poppler's rendering of every page.
#include "compress/pdf_probe.h"  // first: it sets up the qpdf headers

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace folvane::test {
namespace {

using Level = PdfCompressLevel;

// Text pages, a shared logo copied onto each page, an image with a soft
// mask, a large photo, a CMYK image and an object nothing refers to.
Bytes mixed_document(const std::string& version) {
  FixturePdf f(version);
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle page = f.add_page(i == 3 ? kLetter : kA4);
    f.append_content(page, page_text(30));
    f.show(page, f.image(image_of(120, 60).seeded(42)));
  }
  const auto pages = [&](int i) { return f.pdf().getAllPages()[static_cast<std::size_t>(i)]; };
  QPDFObjectHandle masked = f.image(image_of(300, 200).seeded(4));
  masked.getDict().replaceKey("/SMask", f.image(image_of(300, 200).space("/DeviceGray", 1).seeded(5)));
  f.show(pages(1), masked);
  f.show(pages(2), f.image(image_of(2400, 1600).seeded(6)));
  f.show(pages(3), f.image(image_of(400, 300).space("/DeviceCMYK", 4).seeded(7)));
  f.object("<< /Verweesd true >>");
  return f.bytes();
}

// An image whose soft mask hides nothing, which the rewrite drops.
Bytes opaque_mask_document() {
  FixturePdf f;
  QPDFObjectHandle opaque = f.image(image_of(300, 200).seeded(3));
  opaque.getDict().replaceKey("/SMask", f.image(image_of(300, 200).space("/DeviceGray", 1).filled(255)));
  f.show(f.add_page(), opaque);
  return f.bytes();
}

Bytes text_document() {
  FixturePdf f("1.3");
  for (int i = 0; i < 12; ++i) f.append_content(f.add_page(), page_text(60));
  return f.bytes();
}

// The largest difference between two renderings, sample by sample; 256
// when their sizes differ.
int largest_difference(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return 256;
  int largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    largest = std::max(largest, std::abs(static_cast<int>(static_cast<unsigned char>(a[i])) -
                                         static_cast<int>(static_cast<unsigned char>(b[i]))));
  }
  return largest;
}

struct Document {
  const char* what;
  Bytes input;
  int tolerance;  // largest sample difference allowed at lossless
};

TEST(IndependentTools, AcceptEveryWrittenFileAndSeeNoChangeAtLossless) {
  const std::vector<Document> documents = {
      {"mixed", mixed_document("1.4"), 0},
      {"mixed 1.7", mixed_document("1.7"), 0},
      {"text 1.3", text_document(), 0},
      // Poppler composites through a soft mask, even an opaque one, with
      // its own rounding: without the mask a sample may differ by one.
      {"opaque soft mask", opaque_mask_document(), 1},
  };
  for (const Document& d : documents) {
    const Bytes& input = d.input;
    const char* what = d.what;
    const int pages = pdfinfo_pages(input);
    ASSERT_GT(pages, 0);
    for (Level level : {Level::lossless, Level::standard, Level::strong}) {
      SCOPED_TRACE(std::string(what) + " at level " + std::to_string(static_cast<int>(level)));
      const CompressAnswer a = compress_via_bridge(input, level);
      ASSERT_TRUE(a.ok) << a.error;
      ASSERT_LT(a.value.newSize, a.value.originalSize);
      const ToolRun check = run_tool("qpdf --check {}", a.value.bytes);
      EXPECT_EQ(check.status, 0) << check.out;
      EXPECT_EQ(pdfinfo_pages(a.value.bytes), pages);
      if (level == Level::lossless) {
        const std::string render = "pdftoppm -r 24 {}";
        const ToolRun before = run_tool(render, input), after = run_tool(render, a.value.bytes);
        ASSERT_EQ(before.status, 0);
        ASSERT_EQ(after.status, 0);
        EXPECT_LE(largest_difference(before.out, after.out), d.tolerance) << "the lossless rewrite renders differently";
      }
    }
  }
}

}  // namespace
}  // namespace folvane::test
