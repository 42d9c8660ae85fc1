// Importing a picture of a signature: size limit, background removal, crop
// and margin, and a stored picture read again.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "core/signatures/signature_image.h"
#include "vault_fixture.h"

namespace folvane::app::test {
namespace {

// Feeds small drawn pictures, encoded in memory, through the import and measures what comes out.
// The import decodes and limits the size, makes a light background clear unless the picture brings
// its own transparency, and crops to what is left plus a margin. Sizes and alpha are therefore
// linked: a pixel that turns clear no longer counts as ink for the crop.
QByteArray encoded(const QImage& image, const char* format = "PNG") {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QImage filled(int w, int h, QColor color) {
  QImage image(w, h, QImage::Format_RGBA8888);
  image.fill(color);
  return image;
}

// The cast to uchar is needed because char may be signed, which would turn an alpha of 255 into
// -1.
int alphaAt(const PickedImage& p, int x, int y) { return uchar(p.rgba[(qsizetype(y) * p.width + x) * 4 + 3]); }

TEST(SignatureImageTest, LargePhotoIsTakenAtSixteenHundredPixels) {
  // The longer side goes from 4000 to 1600 and the other follows in proportion, 1000 to 400. The
  // dark fill keeps the crop from taking anything off.
  const PickedImage p = resultOf(SignatureImage::process(encoded(filled(4000, 1000, QColor(20, 20, 20))), true));
  EXPECT_EQ(p.width, 1600);
  EXPECT_EQ(p.height, 400);
  EXPECT_EQ(p.rgba.size(), 1600 * 400 * 4);
  EXPECT_EQ(p.image.size(), QSize(1600, 400));
}

TEST(SignatureImageTest, LuminanceBandsSetAlpha) {
  QImage image(3, 1, QImage::Format_RGBA8888);
  image.setPixelColor(0, 0, QColor(150, 150, 150));
  // 186 lies halfway between 150, which is still opaque, and 222, which is clear: 255 / 2 = 127.5,
  // rounded to 128.
  image.setPixelColor(1, 0, QColor(186, 186, 186));
  image.setPixelColor(2, 0, QColor(222, 222, 222));
  const PickedImage p = resultOf(SignatureImage::process(encoded(image), true));
  ASSERT_EQ(p.width, 3);
  EXPECT_EQ(alphaAt(p, 0, 0), 255);
  EXPECT_EQ(alphaAt(p, 1, 0), 128);
  EXPECT_EQ(alphaAt(p, 2, 0), 0);
  // Colour channels stay; the display image is premultiplied.
  EXPECT_EQ(uchar(p.rgba[4]), 186);
  EXPECT_EQ(p.image.pixelColor(1, 0).alpha(), 128);

  // Switched off, light pixels stay opaque.
  const PickedImage kept = resultOf(SignatureImage::process(encoded(image), false));
  EXPECT_EQ(alphaAt(kept, 2, 0), 255);
}

TEST(SignatureImageTest, OwnTransparencyIsKept) {
  QImage image = filled(30, 10, QColor(255, 255, 255, 255));
  // One pixel that is not opaque is enough to mark the picture as having its own transparency;
  // otherwise this white would be removed as background.
  image.setPixelColor(5, 5, QColor(255, 255, 255, 100));
  const PickedImage p = resultOf(SignatureImage::process(encoded(image), true));
  ASSERT_EQ(p.width, 30);
  EXPECT_EQ(alphaAt(p, 0, 0), 255);
  EXPECT_EQ(alphaAt(p, 5, 5), 100);
}

TEST(SignatureImageTest, CropMarginFollowsInkWidth) {
  // The margins fit two percent of the ink width with a minimum of 2: 1000 gives 20, while 50
  // gives 2 and not 1. The ink is 20 rows high, hence 20 + 2 × 2 = 24 and 20 + 2 × 20 = 60.
  struct Case {
    int inkLeft, inkWidth, pictureWidth, wantWidth, wantHeight;
  } cases[] = {
      {100, 50, 1200, 54, 24},      // margin 2
      {100, 1000, 1400, 1040, 60},  // margin 20
      {0, 50, 1200, 52, 24},        // touches the left edge: no margin there
      {1150, 50, 1200, 52, 24},     // touches the right edge
  };
  for (const Case& c : cases) {
    // The widest picture is 1400, below the 1600 limit, so no scaling disturbs these sizes.
    QImage image = filled(c.pictureWidth, 100, Qt::transparent);
    for (int x = c.inkLeft; x < c.inkLeft + c.inkWidth; ++x)
      for (int y = 40; y < 60; ++y) image.setPixelColor(x, y, Qt::black);
    const PickedImage p = resultOf(SignatureImage::process(encoded(image), true));
    EXPECT_EQ(p.width, c.wantWidth) << c.inkLeft << " " << c.inkWidth;
    EXPECT_EQ(p.height, c.wantHeight) << c.inkLeft << " " << c.inkWidth;
  }
}

TEST(SignatureImageTest, StoredPictureReadAgainKeepsItsSize) {
  QImage image = filled(400, 200, Qt::white);
  for (int x = 50; x < 300; ++x) image.setPixelColor(x, 100 + (x % 7), QColor(10, 10, 60));
  const PickedImage first = resultOf(SignatureImage::process(encoded(image, "JPEG"), true));
  const QByteArray png = resultOf(SignatureImage::encodePng(first));
  EXPECT_TRUE(png.startsWith("\x89PNG"));
  // Removal is off because the PNG already carries the alpha. The crop must find the margin in
  // place and neither trim it nor add another.
  const PickedImage again = resultOf(SignatureImage::process(png, false));
  EXPECT_EQ(again.width, first.width);
  EXPECT_EQ(again.height, first.height);
}

TEST(SignatureImageTest, ReadsWebpPictures) {
  QImage image = filled(200, 80, Qt::white);
  for (int x = 20; x < 180; ++x)
    for (int y = 38; y < 42; ++y) image.setPixelColor(x, y, Qt::black);
  const QByteArray webp = encoded(image, "WEBP");
  ASSERT_FALSE(webp.isEmpty()) << "no WebP image plugin";
  const PickedImage p = resultOf(SignatureImage::process(webp, true));
  // The ink is 160 by 4; WebP may blur its edges, so these are bounds and not exact sizes.
  EXPECT_GT(p.width, 160);
  EXPECT_LT(p.height, 20);
}

TEST(SignatureImageTest, NoInkAndNoPictureFail) {
  // A grey of 240 is lighter than 222, so the whole picture turns clear and no ink remains.
  EXPECT_EQ(errorOf(SignatureImage::process(encoded(filled(50, 50, QColor(240, 240, 240))), true)),
            QStringLiteral("Geen handtekening gevonden in de afbeelding."));
  EXPECT_EQ(errorOf(SignatureImage::process("geen plaatje", true)), QStringLiteral("geen leesbare afbeelding"));
}

}  // namespace
}  // namespace folvane::app::test
